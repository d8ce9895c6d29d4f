#pragma once
// What the updater remembers across the restart that follows an install, in
// the per-user data folder: the version it installed, the version that
// installed it and the installed package's size and content hash. The next
// start compares them with the program it runs: a program that still reports
// the old version although it is that very package got a package that is not
// what its signature said, and installing it again would only restart the
// program again, without end.
//
// The record is written before the executable is replaced (a restart after
// the replacement must find it), so a process that ends in between leaves a
// record of an install that never happened. Only the hash tells the two
// apart: when the running executable is not the recorded package, the old
// build still runs, the record is dropped and the version may be offered
// again. A record without a hash (written by an older build) proves nothing
// and is dropped too.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane::infrastructure::updater {

// The file's name in the per-user data folder.
inline constexpr std::string_view kInstallRecordFile = "updater.json";

struct InstallRecord {
    std::string installed_version;
    std::string from_version;
    bool reported = false;  // the failure was logged already
    std::string package_hash;      // hash_text of the package; empty in an older record
    std::uint64_t package_size = 0;

    bool operator==(const InstallRecord&) const = default;
};

// None when there is no record or it cannot be read.
std::optional<InstallRecord> read_install_record(const std::filesystem::path& file);
// Written whole (a temporary file renamed over the old one).
std::expected<void, std::string> write_install_record(const std::filesystem::path& file, const InstallRecord& record);

// The outcome of the last install, as seen by the version now running.
struct InstallOutcome {
    // Installed by this very version without changing it: not to be offered
    // again.
    std::optional<std::string> ineffective_version;
    // The failure is new: it must be reported once (the record now says it
    // was).
    bool report = false;
    // The record named an install of this version that never replaced the
    // running program (the process ended before it did): offered again.
    std::optional<std::string> unfinished_version;
};
// Reads the record and keeps it only while it describes an install that did
// not change the running version although `running_executable` (the running
// program's file, "/proc/self/exe") is the installed package; any other
// record is removed.
InstallOutcome assess_last_install(const std::filesystem::path& file, std::string_view running_version,
                                   const std::filesystem::path& running_executable);

} // namespace quorvane::infrastructure::updater
