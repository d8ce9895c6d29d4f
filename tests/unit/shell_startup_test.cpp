// The program's start-up failures, seen from outside: exit status 101 with a
// line on standard error, before any window is shown.

#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int exit_status = -1; // -1: killed or timed out
    std::string output;   // standard output and standard error
};

// Runs the built program with the environment changed by `set` (a value of
// nullopt removes the variable) and a time limit.
Outcome run_program(const std::map<std::string, std::optional<std::string>>& set) {
    const fs::path program = fs::path(QUORVANE_BINARY_DIR) / "quorvane";
    EXPECT_TRUE(fs::exists(program)) << program;
    const quorvane::testing::TempDir scratch("quorvane-startup-");
    const fs::path& dir = scratch.path();
    const fs::path out_file = dir / "out.txt";

    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string kv(*e);
        if (auto eq = kv.find('='); eq != std::string::npos) env[kv.substr(0, eq)] = kv.substr(eq + 1);
    }
    // Its own folders, so no real settings or browser data are touched.
    env["HOME"] = (dir / "home").string();
    env["XDG_DATA_HOME"] = (dir / "data").string();
    env["XDG_CACHE_HOME"] = (dir / "cache").string();
    for (const auto& [k, v] : set) {
        if (v) {
            env[k] = *v;
        } else {
            env.erase(k);
        }
    }
    std::vector<std::string> strings;
    for (const auto& [k, v] : env) strings.push_back(k + "=" + v);
    std::vector<char*> envp;
    for (auto& s : strings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string path = program.string();
    char* argv[] = {path.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    Outcome outcome;
    if (rc != 0) {
        ADD_FAILURE() << "cannot start " << path;
        return outcome;
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            ADD_FAILURE() << "the program did not end within 30 s";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (WIFEXITED(status)) outcome.exit_status = WEXITSTATUS(status);
    std::ifstream in(out_file);
    std::stringstream ss;
    ss << in.rdbuf();
    outcome.output = ss.str();
    return outcome;
}

} // namespace

TEST(ShellStartup, ExitsWith101WhenThereIsNoDisplay) {
    auto r = run_program({{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}});
    EXPECT_EQ(r.exit_status, 101) << r.output;
    EXPECT_NE(r.output.find("cannot open display"), std::string::npos) << r.output;
}

TEST(ShellStartup, ExitsWith101WhenTheContextCannotBeBuilt) {
    // Under test automation the context builder can be told to fail; it
    // fails before the display is even looked at.
    auto r = run_program({{"QUORVANE_AUTOMATION", "1"}, {"QUORVANE_TEST_FAIL_CONTEXT", "1"},
                          {"DISPLAY", ":12345"}});
    EXPECT_EQ(r.exit_status, 101) << r.output;
    EXPECT_NE(r.output.find("application context"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("cannot open display"), std::string::npos) << r.output;
}

TEST(ShellStartup, TheFailureSwitchIsIgnoredOutsideTestAutomation) {
    auto r = run_program({{"QUORVANE_AUTOMATION", std::nullopt}, {"QUORVANE_TEST_FAIL_CONTEXT", "1"},
                          {"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}});
    EXPECT_EQ(r.exit_status, 101) << r.output;
    // It got past the context and stopped at the missing display.
    EXPECT_NE(r.output.find("cannot open display"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("QUORVANE_TEST_FAIL_CONTEXT"), std::string::npos) << r.output;
}
