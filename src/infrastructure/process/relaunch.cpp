#include "infrastructure/process/relaunch.hpp"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <linux/close_range.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quorvane::infrastructure::process {

namespace {

// The executable of a process by its /proc link, empty when it cannot be
// read (no such process, a zombie, another user's).
std::filesystem::path executable_of(const std::string& proc_link) {
    std::error_code ec;
    std::string path = std::filesystem::read_symlink(proc_link, ec).string();
    if (ec) return {};
    // A replaced file reads as "<path> (deleted)"; the path is what counts.
    constexpr std::string_view kDeleted = " (deleted)";
    if (path.size() > kDeleted.size() && path.ends_with(kDeleted)) path.resize(path.size() - kDeleted.size());
    return path;
}

std::filesystem::path read_executable() { return executable_of("/proc/self/exe"); }

// A decimal process id other than ours and init's.
std::optional<long> process_id(std::string_view text) {
    long pid = 0;
    if (text.empty() || text.size() > 10 || text.front() == '0') return std::nullopt;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), pid);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (pid <= 1 || pid > 0x7fffffffL || pid == static_cast<long>(::getpid())) return std::nullopt;
    return pid;
}

} // namespace

const std::filesystem::path& own_executable() {
    static const std::filesystem::path path = read_executable();
    return path;
}

std::vector<std::string> own_arguments() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos < all.size()) {
        auto end = all.find('\0', pos);
        if (end == std::string::npos) end = all.size();
        out.push_back(all.substr(pos, end - pos));
        pos = end + 1;
    }
    return out;
}

std::optional<PreviousCopy> wait_for_previous_copy(std::chrono::milliseconds limit) {
    const char* raw = std::getenv(kReplacesVariable);
    if (!raw) return std::nullopt;
    PreviousCopy out;
    out.value = raw;
    ::unsetenv(kReplacesVariable);
    const auto pid = process_id(out.value);
    if (!pid) {
        out.outcome = PreviousCopy::Outcome::Invalid;
        return out;
    }
    out.pid = *pid;
    const std::string link = "/proc/" + std::to_string(*pid) + "/exe";
    const std::filesystem::path& self = own_executable();
    const auto begin = std::chrono::steady_clock::now();
    for (;;) {
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin);
        out.waited = waited;
        if (self.empty() || executable_of(link) != self) return out;
        if (waited >= limit) {
            out.outcome = PreviousCopy::Outcome::StillRuns;
            return out;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::expected<void, std::string> launch(const std::filesystem::path& executable,
                                        const std::vector<std::string>& arguments,
                                        const std::vector<std::pair<std::string, std::string>>& environment) {
    if (executable.empty()) return std::unexpected(std::string("the program's executable is unknown"));
    // Everything the child needs is prepared before fork(): after it, only
    // calls that are safe in a copy of a threaded process.
    std::vector<std::string> args = arguments;
    if (args.empty()) args.push_back(executable.string());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string exe = executable.string();
    // Our environment, with the given variables set or replaced.
    std::vector<std::string> env_entries;
    for (char** e = environ; e && *e; ++e) {
        const std::string_view entry = *e;
        const std::string_view name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const auto& [key, value] : environment) replaced = replaced || name == key;
        if (!replaced) env_entries.emplace_back(entry);
    }
    for (const auto& [key, value] : environment) env_entries.push_back(key + "=" + value);
    std::vector<char*> envp;
    for (auto& e : env_entries) envp.push_back(e.data());
    envp.push_back(nullptr);

    // The child reports a failed exec through this pipe; a successful exec
    // closes it.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return std::unexpected(std::string("pipe: ") + std::strerror(errno));

    const pid_t pid = ::fork();
    if (pid < 0) {
        const int err = errno;
        ::close(report[0]);
        ::close(report[1]);
        return std::unexpected(std::string("fork: ") + std::strerror(err));
    }
    if (pid == 0) {
        // A second fork detaches the program from us: it is never our zombie.
        const pid_t grandchild = ::fork();
        if (grandchild < 0) {
            const int err = errno;
            (void)!::write(report[1], &err, sizeof err);
            ::_exit(127);
        }
        if (grandchild > 0) ::_exit(0);
        // Nothing but the standard streams (and the report pipe until exec).
        ::syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC);
        ::execve(exe.c_str(), argv.data(), envp.data());
        const int err = errno;
        (void)!::write(report[1], &err, sizeof err);
        ::_exit(127);
    }
    ::close(report[1]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    int child_errno = 0;
    ssize_t n;
    do {
        n = ::read(report[0], &child_errno, sizeof child_errno);
    } while (n < 0 && errno == EINTR);
    ::close(report[0]);
    if (n == static_cast<ssize_t>(sizeof child_errno))
        return std::unexpected("cannot start " + exe + ": " + std::strerror(child_errno));
    return {};
}

} // namespace quorvane::infrastructure::process
