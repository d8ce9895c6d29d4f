#pragma once
// Content types of the files the shell serves (embedded interface files and
// local files of the asset protocol), chosen by file extension.

#include <string_view>

namespace quorvane::shell {

// The extension is compared without regard to case; an unknown or missing
// extension gives "application/octet-stream".
std::string_view mime_for_path(std::string_view path);

} // namespace quorvane::shell
