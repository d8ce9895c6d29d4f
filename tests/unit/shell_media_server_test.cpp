/*
 * Drives a real MediaServer over loopback sockets and checks its answers as raw HTTP text. The
 * fixture writes a 20-byte file below a scratch root; path_of builds its request path from the
 * server's base URL, get wraps that in a request, and exchange sends it and collects the reply.
 * The tests cover many idle connections, a request head that never completes, and the host and
 * path checks. Each test creates its own server, so ports and limits are not shared between them.
 */
#include "base/runtime.hpp"
#include "shell/core/media_server.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
namespace shell = quorvane::shell;
using namespace std::chrono_literals;

namespace {

// Linux lists one directory per thread of the process under /proc/self/task, so counting the
// entries counts the threads.
std::size_t thread_count() {
    std::size_t n = 0;
    for (const auto& e : fs::directory_iterator("/proc/self/task")) {
        (void)e;
        ++n;
    }
    return n;
}

// Returns a connected descriptor that the caller must close, or -1 after closing a socket that
// failed to connect.
int connect_to(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        if (fd >= 0) ::close(fd);
        return -1;
    }
    return fd;
}

// Sends `request` and reads until the server closes or `timeout` passes.
std::string exchange(std::uint16_t port, const std::string& request, std::chrono::milliseconds timeout = 5s) {
    const int fd = connect_to(port);
    if (fd < 0) return "connect failed";
    (void)!::write(fd, request.data(), request.size());
    std::string out;
    const auto until = std::chrono::steady_clock::now() + timeout;
    char buf[4096];
    while (std::chrono::steady_clock::now() < until) {
        pollfd p{fd, POLLIN, 0};
        // Polling in 50 ms slices lets the loop look at the time limit even when the server stays
        // silent.
        if (::poll(&p, 1, 50) <= 0) continue;
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return out;
}

// True when the server closed `fd` (end of file) within `timeout`.
bool closed_by_server(int fd, std::chrono::milliseconds timeout) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return false;
    char c;
    // A read of 0 is end of file and a negative one an error such as a reset; both count as
    // closed. If the server sent data instead, one byte of it is consumed and the answer is false.
    return ::read(fd, &c, 1) <= 0;
}

// Slashes are encoded too, so a whole file path becomes one segment: "/tmp/a.b" turns into
// "%2Ftmp%2Fa.b". The unsigned loop variable keeps bytes above 127 valid for isalnum and two
// digits long in %02X.
std::string encode(const std::string& path) {
    std::string out;
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
            out += static_cast<char>(c);
        } else {
            char b[4];
            std::snprintf(b, sizeof b, "%%%02X", c);
            out += b;
        }
    }
    return out;
}

class MediaServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = scratch_.path() / ".quorvane";
        fs::create_directories(root_ / "clips" / "EUW1_1");
        video_ = root_ / "clips" / "EUW1_1" / "full.mp4";
        // The temporary stream closes at the end of the statement, so all 20 bytes are in the file
        // before a server reads it.
        std::ofstream(video_) << "0123456789abcdefghij";
        (void)quorvane::base::io(); // the runtime's threads exist before anything is counted
    }

    std::string path_of(const shell::MediaServer& server) const {
        const std::string base = server.base_url();
        return base.substr(base.find('/', 7)) + encode(video_.string());
    }
    // Each header in extra must bring its own line ending. "Connection: close" asks the server to
    // hang up after the answer, which lets exchange stop at end of file instead of waiting out its
    // timeout.
    std::string get(const shell::MediaServer& server, const std::string& path, const std::string& host,
                    const std::string& extra = {}) {
        return exchange(server.port(), "GET " + path + " HTTP/1.1\r\nHost: " + host + "\r\n" + extra +
                                           "Connection: close\r\n\r\n");
    }

    quorvane::testing::TempDir scratch_{"quorvane-media-"};
    fs::path root_, video_;
};

} // namespace

TEST_F(MediaServerTest, IdleConnectionsCostNoThreadAndDoNotStopARangeRequest) {
    shell::MediaServer server(root_, {.idle_deadline = 1500ms, .max_connections = 128});
    const std::string host = "127.0.0.1:" + std::to_string(server.port());
    // Taken after the server has started, so the threads it begins with belong to the baseline.
    const std::size_t threads_before = thread_count();

    std::vector<int> idle;
    for (int i = 0; i < 300; ++i) {
        const int fd = connect_to(server.port());
        // The kernel can complete a connection before the server accepts it, so success here does
        // not yet mean the server has counted it.
        ASSERT_GE(fd, 0) << i;
        idle.push_back(fd);
    }
    // Let the server take them all in.
    for (int i = 0; i < 50 && server.open_connections() < 128; ++i) std::this_thread::sleep_for(20ms);
    EXPECT_LE(server.open_connections(), 129u);
    EXPECT_EQ(thread_count(), threads_before);

    const std::string answer = get(server, path_of(server), host, "Range: bytes=2-5\r\n");
    EXPECT_EQ(answer.rfind("HTTP/1.1 206", 0), 0u) << answer;
    // Both ends of a range are inclusive: bytes 2 to 5 are four bytes, "2345", out of 20.
    EXPECT_NE(answer.find("Content-Range: bytes 2-5/20"), std::string::npos) << answer;
    EXPECT_EQ(answer.substr(answer.size() - 4), "2345");

    // Every idle connection is closed after the deadline, the evicted ones
    // earlier.
    for (int fd : idle) {
        // The check must come before our own close, or it would say nothing about the server.
        EXPECT_TRUE(closed_by_server(fd, 5s));
        ::close(fd);
    }
    for (int i = 0; i < 100 && server.open_connections() > 0; ++i) std::this_thread::sleep_for(20ms);
    EXPECT_EQ(server.open_connections(), 0u);
}

TEST_F(MediaServerTest, ATricklingHeadIsClosedAtTheDeadline) {
    shell::MediaServer server(root_, {.idle_deadline = 300ms});
    const int fd = connect_to(server.port());
    ASSERT_GE(fd, 0);
    const auto start = std::chrono::steady_clock::now();
    // One byte every 100 ms never completes the head.
    bool closed = false;
    for (int i = 0; i < 30 && !closed; ++i) {
        (void)!::write(fd, "G", 1);
        // The 100 ms wait for a close also sets the pace of the writes. Thirty rounds give about 3
        // s, ten times the deadline.
        closed = closed_by_server(fd, 100ms);
    }
    EXPECT_TRUE(closed);
    // Arriving bytes must not extend the deadline. If each one restarted the 300 ms, a byte every
    // 100 ms would keep the connection open through all the rounds.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    ::close(fd);
}

TEST_F(MediaServerTest, ServesOnlyItsOwnHostAndToken) {
    shell::MediaServer server(root_);
    const std::string port = std::to_string(server.port());
    const std::string good = path_of(server);
    std::string wrong_token = good;
    // Index 0 is the slash, so this changes the first character after it, and the choice between
    // 'a' and 'b' guarantees a real difference.
    wrong_token[1] = wrong_token[1] == 'a' ? 'b' : 'a';
    struct Case {
        std::string path, host, status;
    };
    const Case cases[] = {
        {good, "127.0.0.1:" + port, "HTTP/1.1 200"},
        {good, "localhost:" + port, "HTTP/1.1 200"},
        {good, "LocalHost:" + port, "HTTP/1.1 200"},
        {good, "evil.example:" + port, "HTTP/1.1 403"},
        {good, "127.0.0.1", "HTTP/1.1 403"},
        {good, "127.0.0.1:1" + port, "HTTP/1.1 403"},
        {good, "", "HTTP/1.1 403"},
        {wrong_token, "127.0.0.1:" + port, "HTTP/1.1 404"},
        {good.substr(0, 10), "127.0.0.1:" + port, "HTTP/1.1 404"},
    };
    for (const auto& c : cases) {
        const std::string answer = get(server, c.path, c.host);
        // rfind with position 0 tests only the start of the answer, so it yields 0 for a matching
        // status line and npos otherwise.
        EXPECT_EQ(answer.rfind(c.status, 0), 0u) << c.host << " " << c.path << "\n" << answer;
    }
}
