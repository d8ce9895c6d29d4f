/*
 * Stores the facts of an install as a small JSON file and, at the next start, decides from them
 * whether that install took effect. Reading and writing both pass through a private struct whose
 * Record specialization ties its members to JSON keys. The assessment compares versions first and
 * hashes the running executable only when they leave the question open. It then removes the file
 * or keeps it, marked as reported.
 */
#include "infrastructure/updater/install_record.hpp"

#include "infrastructure/updater/minisign.hpp"

#include "base/files.hpp"
#include "json/json.hpp"

#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace quorvane::infrastructure::updater {

namespace {

struct InstallRecordDto {
    std::string installed_version;
    std::string from_version;
    bool reported = false;
    std::string package_hash;
    std::uint64_t package_size = 0;
};

} // namespace

} // namespace quorvane::infrastructure::updater

namespace quorvane::json {
using namespace quorvane::infrastructure::updater;
template <>
struct Record<InstallRecordDto> {
    using T = InstallRecordDto;
    static constexpr std::string_view name = "InstallRecordDto";
    // These key strings are the format of records already on disk, so a renamed key would no
    // longer match what an earlier run wrote.
    static constexpr auto fields = std::make_tuple(
        required("installedVersion", &T::installed_version),
        required("fromVersion", &T::from_version),
        defaulted("reported", &T::reported),
        // Absent from the records of older builds.
        defaulted("packageHash", &T::package_hash),
        defaulted("packageSize", &T::package_size));
};
} // namespace quorvane::json

namespace quorvane::infrastructure::updater {

std::optional<InstallRecord> read_install_record(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto dto = json::from_text<InstallRecordDto>(text);
    if (!dto) return std::nullopt;
    return InstallRecord{std::move(dto->installed_version), std::move(dto->from_version), dto->reported,
                         std::move(dto->package_hash), dto->package_size};
}

std::expected<void, std::string> write_install_record(const std::filesystem::path& file, const InstallRecord& record) {
    std::error_code ec;
    // The error code is not examined here: if the folder is still missing, the write below fails
    // and its message reaches the caller.
    std::filesystem::create_directories(file.parent_path(), ec);
    const std::string text =
        json::to_text(InstallRecordDto{record.installed_version, record.from_version, record.reported,
                                       record.package_hash, record.package_size});
    if (auto written = base::write_file_atomically(file, text); !written)
        return std::unexpected("cannot write " + file.string() + ": " + written.error().message());
    return {};
}

namespace {

// Whether `executable` is the package the record describes: its size first
// (cheap, and enough for an old build that still runs), then its hash.
bool is_recorded_package(const std::filesystem::path& executable, const InstallRecord& record) {
    if (record.package_hash.empty()) return false;
    const base::Fd fd(::open(executable.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st{};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || static_cast<std::uint64_t>(st.st_size) != record.package_size)
        return false;
    auto hash = hash_content(fd.get());
    // A hash that cannot be computed counts as no match, just like a file that cannot be opened.
    return hash && hash_text(*hash) == record.package_hash;
}

} // namespace

InstallOutcome assess_last_install(const std::filesystem::path& file, std::string_view running_version,
                                   const std::filesystem::path& running_executable) {
    auto record = read_install_record(file);
    if (!record) return {};
    auto drop = [&file] {
        std::error_code ec;
        std::filesystem::remove(file, ec);
    };
    // It took, or the program was changed by other means since.
    if (record->from_version != running_version || record->installed_version == running_version) {
        // With a record from 1.4.0 to 1.5.0, a running 1.5.0 or 1.6.0 ends here, while a running
        // 1.4.0 goes on to the package check.
        drop();
        return {};
    }
    if (!is_recorded_package(running_executable, *record)) {
        drop();
        return {std::nullopt, false, record->installed_version};
    }
    // The report flag is taken from the record before the record is marked below, so this start
    // still reports the failure and later starts, reading the saved mark, return the same version
    // with report false.
    InstallOutcome out{record->installed_version, !record->reported, std::nullopt};
    if (out.report) {
        record->reported = true;
        // Unwritable: reported again at the next start, which is harmless.
        (void)write_install_record(file, *record);
    }
    return out;
}

} // namespace quorvane::infrastructure::updater
