#pragma once
// A scratch folder for one test.

#include <filesystem>
#include <string_view>

namespace quorvane::testing {

// A fresh folder under the system's temporary folder, removed with all it
// holds when the helper goes.
class TempDir {
public:
    explicit TempDir(std::string_view prefix = "quorvane-test-");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace quorvane::testing
