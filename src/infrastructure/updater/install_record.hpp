#pragma once
// What the updater remembers across the restart that follows an install, in
// the per-user data folder: the version it installed and the version that
// installed it. The next start compares them with the version it runs: a
// program that still reports the old version got a package that is not what
// its signature said (or the install did not take), and installing it again
// would only restart the program again, without end.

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
};
// Reads the record and keeps it only while it describes an install that did
// not change the running version; any other record is removed.
InstallOutcome assess_last_install(const std::filesystem::path& file, std::string_view running_version);

} // namespace quorvane::infrastructure::updater
