#pragma once
// Replacing a file (the program's own executable) so that at every moment
// the path holds either the whole old file or the whole new one: the new
// content is written to a temporary file in the same folder, flushed to disk,
// given the old file's permission bits, renamed over the old one, and the
// folder is flushed so that the rename itself survives a crash.
//
// What is installed is bound to what was verified: the content is hashed
// back through the descriptor the download wrote with (seal), and the rename
// happens only while the temporary name still holds that very file, with the
// size and modification time it had then. A file put in its place, or
// written to by another hand, between the check and the install is refused.
//
// The temporary file is ".<name>.update-XXXXXX" beside the executable. It
// stays open, under an exclusive flock, until it is renamed or removed: a
// program that died during a download leaves one behind unlocked, and the
// next start removes it (remove_leftover_packages) without touching the
// file of a download that another running copy still holds.

#include "infrastructure/updater/minisign.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::infrastructure::updater {

// A temporary file beside `target`, open for writing; removed when dropped
// unless it was committed.
class StagedFile {
public:
    static std::expected<StagedFile, std::string> create_beside(const std::filesystem::path& target);

    StagedFile(StagedFile&& other) noexcept;
    StagedFile& operator=(StagedFile&& other) noexcept;
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    ~StagedFile();

    const std::filesystem::path& path() const { return path_; }
    const std::filesystem::path& target() const { return target_; }
    std::uint64_t size() const { return size_; }

    std::expected<void, std::string> write(std::string_view bytes);
    // Flushes the content to disk; nothing more can be written.
    std::expected<void, std::string> finish();
    // Finishes the file, hashes its content through the descriptor held and
    // keeps the file's identity: what commit() will install.
    std::expected<ContentHash, std::string> seal();
    // The hash seal() found; none before.
    std::optional<ContentHash> content_hash() const;
    // Renames the sealed file over the target, keeping the target's mode;
    // refused when the temporary name no longer holds the sealed file or the
    // file changed since it was sealed.
    std::expected<void, std::string> commit();

private:
    StagedFile(std::filesystem::path path, std::filesystem::path target, int fd)
        : path_(std::move(path)), target_(std::move(target)), fd_(fd) {}
    void discard();

    // The content as seal() saw it (the descriptor holds the inode).
    struct Seal {
        ContentHash hash{};
        std::uint64_t size = 0;
        std::int64_t mtime_s = 0, mtime_ns = 0;
    };

    std::filesystem::path path_;
    std::filesystem::path target_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
    bool finished_ = false;
    bool committed_ = false;
    std::optional<Seal> seal_;
};

// Removes the temporary files that an interrupted update left beside
// `executable`: regular files named ".<name>.update-" + anything, directly
// in its folder, that no running download holds. A link or a folder of that
// name is left alone, and nothing is followed. The names removed, for the log.
std::vector<std::string> remove_leftover_packages(const std::filesystem::path& executable);

} // namespace quorvane::infrastructure::updater
