#include "infrastructure/updater/install_record.hpp"

#include "base/files.hpp"
#include "json/json.hpp"

#include <fstream>
#include <iterator>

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
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    const std::string text =
        json::to_text(InstallRecordDto{record.installed_version, record.from_version, record.reported});
    if (auto written = base::write_file_atomically(file, text); !written)
        return std::unexpected("cannot write " + file.string() + ": " + written.error().message());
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
