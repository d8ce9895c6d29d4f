#pragma once
// Test doubles shared by the watcher, timeline and overlay tests: studio
// settings held in memory, and a clip library in a temporary folder behind
// the real clip store adapter.

#include "domain/ports.hpp"
#include "fixtures/lockfile_env.hpp"
#include "infrastructure/clip_store/adapter.hpp"
#include "json/json.hpp"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace quorvane::testing {

class MemorySettings final : public domain::StudioSettingsPort {
public:
    domain::Result<domain::StudioSettings> load_settings() override {
        ++loads;
        return result;
    }
    domain::Result<domain::Unit> save_settings(const domain::StudioSettings& s) override {
        result = s;
        return domain::Unit{};
    }
    domain::Result<domain::StudioSettings> result = domain::default_studio_settings();
    std::atomic<int> loads{0};
};

// The real clip store over a fresh folder (the settings' outputDir).
struct TempClipLibrary {
    TempDir dir{"quorvane-clips-"};
    std::shared_ptr<MemorySettings> settings = std::make_shared<MemorySettings>();
    std::shared_ptr<infrastructure::clip_store::ClipStoreAdapter> store;

    TempClipLibrary() {
        domain::StudioSettings s = domain::default_studio_settings();
        s.output_dir = dir.path().string();
        s.encoder = domain::EncoderPreference::X264;
        settings->result = s;
        store = std::make_shared<infrastructure::clip_store::ClipStoreAdapter>(settings);
    }
    std::filesystem::path clip_json(const std::string& id) const { return dir.path() / id / "clip.json"; }
    std::string read(const std::filesystem::path& p) const {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    void write(const std::filesystem::path& p, const std::string& text) const {
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
};

} // namespace quorvane::testing
