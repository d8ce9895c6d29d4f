#pragma once
// Runs the standalone fake_peer program over a folder of canned answers, for
// tests that check those answers against the real adapters. The program is
// stopped (SIGTERM) and reaped when the helper goes.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quorvane::testing {

class StandalonePeer {
public:
    // `extra`: more arguments after "--dir <folder>".
    StandalonePeer(const std::filesystem::path& folder, std::vector<std::string> extra = {}) {
        const std::string program = std::string(QUORVANE_BINARY_DIR) + "/fake_peer";
        std::vector<std::string> args{program, "--dir", folder.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);

        int fds[2];
        if (::pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        const int rc = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (rc != 0) {
            ::close(fds[0]);
            pid_ = -1;
            return;
        }
        // "listening on https://127.0.0.1:<port>" once the port is bound.
        out_ = ::fdopen(fds[0], "r");
        char line[256];
        if (out_ && std::fgets(line, sizeof line, out_)) {
            const std::string text(line);
            const auto colon = text.rfind(':');
            if (text.rfind("listening on ", 0) == 0 && colon != std::string::npos)
                port_ = static_cast<std::uint16_t>(std::stoul(text.substr(colon + 1)));
        }
    }
    ~StandalonePeer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        if (out_) std::fclose(out_);
    }
    StandalonePeer(const StandalonePeer&) = delete;
    StandalonePeer& operator=(const StandalonePeer&) = delete;

    // None when the program did not start or did not report its port.
    std::optional<std::uint16_t> port() const { return port_; }

private:
    pid_t pid_ = -1;
    std::FILE* out_ = nullptr;
    std::optional<std::uint16_t> port_;
};

} // namespace quorvane::testing
