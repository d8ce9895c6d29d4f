#include "infrastructure/installation/installation_file.hpp"

#include "json/json.hpp"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace quorvane::infrastructure::installation {
namespace {
struct InstallationDto {
    std::optional<std::string> update_endpoint;
};
} // namespace
} // namespace quorvane::infrastructure::installation

template <>
struct quorvane::json::Record<quorvane::infrastructure::installation::InstallationDto> {
    using T = quorvane::infrastructure::installation::InstallationDto;
    static constexpr std::string_view name = "InstallationDto";
    static constexpr auto fields = std::make_tuple(optional("updateEndpoint", &T::update_endpoint));
};

namespace quorvane::infrastructure::installation {

std::optional<std::filesystem::path> installation_file_path(std::string_view identifier) {
    std::filesystem::path base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::filesystem::path(home) / ".config";
    } else {
        return std::nullopt;
    }
    return base / std::string(identifier) / "installation.json";
}

std::optional<std::string> read_update_endpoint(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto dto = json::from_text<InstallationDto>(text);
    if (!dto || !dto->update_endpoint || dto->update_endpoint->empty()) return std::nullopt;
    return dto->update_endpoint;
}

} // namespace quorvane::infrastructure::installation
