// Canned peers of the interface's window tests: the statistics service and
// the static-data hosts as fake_peer folders over plain http with CORS, the
// installation settings that point the page at them, and a page-side wait.
#pragma once

#include "e2e_support.hpp"

namespace e2e {

// A 1×1 PNG, for every image the static-data hosts serve.
inline const std::string kOnePixelPng = [] {
    const unsigned char png[] = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
        0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00,
        0x0d, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0x60, 0xd8, 0xf0, 0xff, 0x3f, 0x00, 0x05, 0x7f, 0x02, 0x7e,
        0x3c, 0xc5, 0x1e, 0x58, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    return std::string(reinterpret_cast<const char*>(png), sizeof png);
}();

inline void write_text(const fs::path& p, std::string_view text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// installation.json (owner-only) with the service and all four static hosts.
inline void write_installation(const TempHome& home, unsigned short stats_port, unsigned short static_port,
                               const std::string& token) {
    const std::string stats = "http://127.0.0.1:" + std::to_string(stats_port);
    const std::string st = "http://127.0.0.1:" + std::to_string(static_port);
    json::object settings{{"serviceBaseUrl", stats},
                          {"writeToken", token},
                          {"staticData", {{"dataDragon", st}, {"communityDragon", st}, {"medals", st}, {"wiki", st}}}};
    write_installation_file(home, settings);
}

// fake_peer serving `dir` on a free port, up before the constructor returns.
struct FolderPeer {
    unsigned short port;
    std::unique_ptr<Process> process;
    FolderPeer(const fs::path& dir, const std::string& name) : port(free_port()) {
        fs::create_directories(kOutputDir);
        process = std::make_unique<Process>(
            std::vector<std::string>{QUORVANE_FAKE_PEER, "--dir", dir.string(), "--http", "--cors", "--port",
                                     std::to_string(port)},
            std::map<std::string, std::string>{}, kOutputDir / (name + ".log"));
        for (int i = 0; i < 100; ++i) {
            try {
                if (http(port, boost::beast::http::verb::get, "/", std::nullopt, 1s).status > 0) return;
            } catch (...) {
            }
            std::this_thread::sleep_for(50ms);
        }
        throw std::runtime_error("fake peer did not start");
    }
};

} // namespace e2e
