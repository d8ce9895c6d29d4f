#include "infrastructure/updater/install_record.hpp"

#include "json/json.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace quorvane::infrastructure::updater {

namespace {

struct InstallRecordDto {
    std::string installed_version;
    std::string from_version;
    bool reported = false;
};

} // namespace

} // namespace quorvane::infrastructure::updater

namespace quorvane::json {
using namespace quorvane::infrastructure::updater;
template <>
struct Record<InstallRecordDto> {
    using T = InstallRecordDto;
    static constexpr std::string_view name = "InstallRecordDto";
    static constexpr auto fields = std::make_tuple(
        required("installedVersion", &T::installed_version),
        required("fromVersion", &T::from_version),
        defaulted("reported", &T::reported));
};
} // namespace quorvane::json

namespace quorvane::infrastructure::updater {

std::optional<InstallRecord> read_install_record(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto dto = json::from_text<InstallRecordDto>(text);
    if (!dto) return std::nullopt;
    return InstallRecord{std::move(dto->installed_version), std::move(dto->from_version), dto->reported};
}

std::expected<void, std::string> write_install_record(const std::filesystem::path& file, const InstallRecord& record) {
    auto failure = [](std::string_view what, const std::filesystem::path& p) {
        return std::unexpected(std::string(what) + " " + p.string() + ": " + std::strerror(errno));
    };
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    const std::string text =
        json::to_text(InstallRecordDto{record.installed_version, record.from_version, record.reported});
    std::string temp = file.string() + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return failure("cannot create a file beside", file);
    std::string_view rest = text;
    while (!rest.empty()) {
        const ssize_t n = ::write(fd, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            auto why = failure("cannot write", temp);
            ::close(fd);
            ::unlink(temp.c_str());
            return why;
        }
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    // The descriptor is closed whether or not the flush worked.
    const bool flushed = ::fsync(fd) == 0;
    const int flush_errno = errno;
    const bool closed = ::close(fd) == 0;
    if (!flushed || !closed) {
        if (!flushed) errno = flush_errno;
        auto why = failure("cannot flush", temp);
        ::unlink(temp.c_str());
        return why;
    }
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        auto why = failure("cannot replace", file);
        ::unlink(temp.c_str());
        return why;
    }
    return {};
}

InstallOutcome assess_last_install(const std::filesystem::path& file, std::string_view running_version) {
    auto record = read_install_record(file);
    if (!record) return {};
    if (record->from_version != running_version || record->installed_version == running_version) {
        // It took, or the program was changed by other means since.
        std::error_code ec;
        std::filesystem::remove(file, ec);
        return {};
    }
    InstallOutcome out{record->installed_version, !record->reported};
    if (out.report) {
        record->reported = true;
        // Unwritable: reported again at the next start, which is harmless.
        (void)write_install_record(file, *record);
    }
    return out;
}

} // namespace quorvane::infrastructure::updater
