#pragma once
// Support for the end-to-end tests: a temporary home with its own XDG
// folders, child processes in their own process group, a small WebDriver
// client (HTTP on 127.0.0.1 through Boost.Beast) and the program started by
// WebKitWebDriver with test automation on.

#include "support/temp_dir.hpp"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/json.hpp>

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace e2e {

namespace fs = std::filesystem;
namespace json = boost::json;
using namespace std::chrono_literals;

inline const char* kProgram = QUORVANE_PROGRAM;
inline const char* kWebDriver = QUORVANE_WEBDRIVER;
inline const fs::path kOutputDir = QUORVANE_E2E_OUTPUT;

// Skips the test (GTEST_SKIP) when there is no X display to run on.
#define E2E_REQUIRE_DISPLAY()                                                                  \
    do {                                                                                       \
        const char* d = std::getenv("DISPLAY");                                                \
        if (!d || !*d) GTEST_SKIP() << "no DISPLAY: the end-to-end tests need an X server";    \
        ASSERT_TRUE(fs::exists(e2e::kWebDriver)) << "WebKitWebDriver not found: " << e2e::kWebDriver; \
    } while (0)

// A fresh home folder with its own XDG folders, removed at the end.
struct TempHome {
    quorvane::testing::TempDir scratch{"quorvane-e2e-"};
    fs::path root, home, data, cache, config, runtime;
    TempHome() {
        root = scratch.path();
        home = root / "home";
        data = root / "xdg-data";
        cache = root / "xdg-cache";
        config = root / "xdg-config";
        runtime = root / "xdg-runtime";
        for (const auto& p : {home, data, cache, config, runtime}) fs::create_directories(p);
        fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    }
    std::map<std::string, std::string> env() const {
        return {{"HOME", home.string()},          {"XDG_DATA_HOME", data.string()},
                {"XDG_CACHE_HOME", cache.string()}, {"XDG_CONFIG_HOME", config.string()},
                {"XDG_RUNTIME_DIR", runtime.string()}};
    }
};

// The installation's settings file, readable by its owner only, as an
// installer leaves it.
inline void write_installation_file(const TempHome& home, const json::object& settings) {
    const fs::path file = home.config / "gg.quorvane.app" / "installation.json";
    fs::create_directories(file.parent_path());
    std::ofstream(file) << json::serialize(settings);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
}

// The desktop's handler for web, mail and ftp addresses, in the test's own
// home: a script that appends each address it is given to `log`. The program
// opens addresses through GIO, which finds it through mimeapps.list.
inline void install_url_recorder(const TempHome& home, const fs::path& log) {
    const fs::path script = home.root / "url-recorder.sh";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << log.string() << "'\n";
    fs::permissions(script, fs::perms::owner_all);
    fs::create_directories(home.data / "applications");
    std::ofstream(home.data / "applications" / "e2e-url-recorder.desktop")
        << "[Desktop Entry]\nType=Application\nName=URL recorder\nNoDisplay=true\nExec=" << script.string()
        << " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;"
           "x-scheme-handler/ftp;\n";
    std::ofstream(home.config / "mimeapps.list")
        << "[Default Applications]\n"
        << "x-scheme-handler/http=e2e-url-recorder.desktop\nx-scheme-handler/https=e2e-url-recorder.desktop\n"
        << "x-scheme-handler/mailto=e2e-url-recorder.desktop\nx-scheme-handler/ftp=e2e-url-recorder.desktop\n";
}

// A child process in a process group of its own; the group is ended when the
// object goes away.
class Process {
public:
    Process(const std::vector<std::string>& argv, const std::map<std::string, std::string>& extra_env,
            const fs::path& output) {
        std::map<std::string, std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string kv(*e);
            const auto eq = kv.find('=');
            if (eq != std::string::npos) env[kv.substr(0, eq)] = kv.substr(eq + 1);
        }
        for (const auto& [k, v] : extra_env) env[k] = v;
        std::vector<std::string> env_strings;
        for (const auto& [k, v] : env) env_strings.push_back(k + "=" + v);
        std::vector<char*> envp;
        for (auto& s : env_strings) envp.push_back(s.data());
        envp.push_back(nullptr);
        std::vector<std::string> args = argv;
        std::vector<char*> cargv;
        for (auto& a : args) cargv.push_back(a.data());
        cargv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attr, 0);
        const int rc = posix_spawn(&pid_, cargv[0], &actions, &attr, cargv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
        if (rc != 0) throw std::runtime_error("cannot start " + argv[0]);
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process() { stop(); }

    // Ends the whole process group (the driver and the program it started).
    void stop() {
        if (pid_ <= 0) return;
        ::kill(-pid_, SIGTERM);
        for (int i = 0; i < 50; ++i) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) break;
            std::this_thread::sleep_for(100ms);
            if (i == 49) {
                ::kill(-pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
            }
        }
        // Whatever else is left of the group.
        ::kill(-pid_, SIGKILL);
        pid_ = -1;
    }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

inline unsigned short free_port() {
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor acceptor(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    return acceptor.local_endpoint().port();
}

struct HttpResult {
    unsigned status = 0;
    json::value body;
};

// One request to 127.0.0.1:port with a time limit.
inline HttpResult http(unsigned short port, boost::beast::http::verb method, const std::string& target,
                       const std::optional<json::value>& body, std::chrono::seconds limit) {
    namespace beast = boost::beast;
    namespace http = beast::http;
    boost::asio::io_context io;
    beast::tcp_stream stream(io);
    stream.expires_after(limit);
    stream.connect(boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port));
    http::request<http::string_body> req{method, target, 11};
    req.set(http::field::host, "127.0.0.1");
    req.set(http::field::content_type, "application/json; charset=utf-8");
    if (body) req.body() = json::serialize(*body);
    req.prepare_payload();
    http::write(stream, req);
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    parser.body_limit(64 * 1024 * 1024);
    http::read(stream, buffer, parser);
    auto& res = parser.get();
    HttpResult out;
    out.status = res.result_int();
    boost::system::error_code ec;
    out.body = res.body().empty() ? json::value(nullptr) : json::parse(res.body(), ec);
    if (ec) out.body = json::value(res.body());
    beast::error_code ignored;
    stream.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
    return out;
}

inline std::string base64_decode(std::string_view in) {
    auto val = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    std::string out;
    int bits = 0, acc = 0;
    for (char c : in) {
        const int v = val(c);
        if (v < 0) continue;
        acc = (acc << 6) | v;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((acc >> bits) & 0xFF));
        }
    }
    return out;
}

// Percent-encodes every byte but letters, digits and -_.!~*'() (what
// encodeURIComponent leaves), as the interface writes a path into an address.
inline std::string percent_encode_component(std::string_view s) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (std::isalnum(c) || std::string_view("-_.!~*'()").find(static_cast<char>(c)) != std::string_view::npos) {
            out.push_back(static_cast<char>(c));
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// The value of `key` in a query string ("a=1&b=x%20y"), decoded as a form
// field ('+' is a space); none when the key is absent.
inline std::optional<std::string> query_value(std::string_view query, std::string_view key) {
    const std::string q = "&" + std::string(query);
    const std::string needle = "&" + std::string(key) + "=";
    const auto at = q.find(needle);
    if (at == std::string::npos) return std::nullopt;
    const auto start = at + needle.size();
    const std::string raw = q.substr(start, q.find('&', start) - start);
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '%' && i + 2 < raw.size()) {
            out += static_cast<char>(std::stoi(raw.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += raw[i] == '+' ? ' ' : raw[i];
        }
    }
    return out;
}

// Polls `done` every 100 ms until it holds (true) or `limit` passes.
inline bool wait_until(const std::function<bool()>& done, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(100ms);
    }
    return false;
}

inline std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// An X server of the test's own, on a display number it picks itself
// (-displayfd), for what the shared display cannot show, such as two
// monitors. `argv` is the server and its options ("/usr/bin/Xvfb",
// "-screen", "0", "1920x1080x24", ...).
class XServer {
public:
    XServer(const std::string& name, std::vector<std::string> argv) {
        fs::create_directories(kOutputDir);
        const fs::path log = kOutputDir / (name + "-xserver.log");
        argv.insert(argv.begin() + 1, {"-displayfd", "1"});
        server_ = std::make_unique<Process>(argv, std::map<std::string, std::string>{}, log);
        for (int i = 0; i < 200 && display_.empty(); ++i) {
            std::ifstream in(log);
            std::string line;
            while (std::getline(in, line))
                if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) display_ = ":" + line;
            if (display_.empty()) std::this_thread::sleep_for(100ms);
        }
        if (display_.empty()) throw std::runtime_error(argv.front() + " did not start: " + read_file(log));
    }
    const std::string& display() const { return display_; }
    // Runs the shell command `command` against this display; its exit status.
    int run(const std::string& command) const { return std::system(("DISPLAY=" + display_ + " " + command).c_str()); }

private:
    std::unique_ptr<Process> server_;
    std::string display_;
};

// The ffmpeg of the program (behind its guard process), 0 when there is none.
inline pid_t ffmpeg_of(pid_t program) {
    const std::string cmd = "pgrep -x ffmpeg -P $(pgrep -d, -P " + std::to_string(program) + ")";
    FILE* p = ::popen(cmd.c_str(), "r");
    int pid = 0;
    if (p && std::fscanf(p, "%d", &pid) != 1) pid = 0;
    if (p) ::pclose(p);
    return pid;
}

// Gone, or a zombie waiting for whoever adopted it.
inline bool ended(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    if (!stat) return true;
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(')');
    return close != std::string::npos && line.size() > close + 2 && line[close + 2] == 'Z';
}

// WebKitWebDriver with one session: the program's main window.
class Session {
public:
    // `name` names the log and screenshot files under the build folder.
    // `program` replaces the built program (a copy an update may replace).
    Session(const TempHome& home, const std::string& name, std::map<std::string, std::string> extra_env = {},
            const std::string& program = kProgram)
        : name_(name) {
        fs::create_directories(kOutputDir);
        log_path_ = kOutputDir / (name + ".log");
        port_ = free_port();
        auto env = home.env();
        env["QUORVANE_AUTOMATION"] = "1";
        env["NO_COLOR"] = "1";
        for (auto& [k, v] : extra_env) env[k] = v;
        driver_ = std::make_unique<Process>(
            std::vector<std::string>{kWebDriver, "--port=" + std::to_string(port_), "--host=127.0.0.1"}, env,
            log_path_);
        wait_for_driver();
        json::object caps{{"capabilities",
                           {{"alwaysMatch",
                             {{"webkitgtk:browserOptions", {{"binary", program}, {"args", json::array()}}}}}}}};
        auto res = http(port_, boost::beast::http::verb::post, "/session", json::value(caps), 90s);
        if (res.status != 200) throw std::runtime_error("new session failed: " + json::serialize(res.body));
        id_ = std::string(res.body.at("value").at("sessionId").as_string());
        try {
            call(boost::beast::http::verb::post, "/timeouts", json::object{{"script", 60000}});
            wait_until_loaded();
        } catch (...) {
            // No destructor runs for a half-made session: end its program here.
            end_session();
            throw;
        }
    }
    ~Session() { end_session(); }
    void end_session() {
        try {
            if (!id_.empty()) http(port_, boost::beast::http::verb::delete_, "/session/" + id_, std::nullopt, 20s);
        } catch (...) {
        }
        id_.clear();
        driver_.reset();
    }

    json::value call(boost::beast::http::verb method, const std::string& path,
                     std::optional<json::value> body = std::nullopt) {
        if (!body && method == boost::beast::http::verb::post) body = json::object();
        auto res = http(port_, method, "/session/" + id_ + path, body, 90s);
        if (res.status != 200) {
            throw std::runtime_error(path + " failed (" + std::to_string(res.status) + "): " +
                                     json::serialize(res.body));
        }
        return res.body.as_object().contains("value") ? res.body.at("value") : json::value(nullptr);
    }

    // Runs `script` (a function body whose last argument is the callback)
    // in the main page.
    json::value execute_async(const std::string& script, json::array args = {}) {
        return call(boost::beast::http::verb::post, "/execute/async",
                    json::object{{"script", script}, {"args", std::move(args)}});
    }
    json::value execute(const std::string& script, json::array args = {}) {
        return call(boost::beast::http::verb::post, "/execute/sync",
                    json::object{{"script", script}, {"args", std::move(args)}});
    }

    // The page's command call from the main page: {"ok": result} or
    // {"error": text}, exactly as the bridge answers.
    json::value invoke(const std::string& cmd, json::object args = {}) {
        return execute_async(kInvokeScript, json::array{json::value(cmd), json::value(std::move(args))});
    }

    // Runs `body` (an async function body) in another window's page and
    // gives its JSON result, through the automation hook of the main page.
    json::value eval_in(const std::string& label, const std::string& body) {
        auto r = invoke("__automation_eval", json::object{{"label", label}, {"script", body}});
        if (!r.as_object().contains("ok")) throw std::runtime_error("eval in " + label + ": " + json::serialize(r));
        return r.at("ok");
    }

    // The same call as `invoke`, made by the page of window `label`.
    json::value invoke_in(const std::string& label, const std::string& cmd, json::object args = {}) {
        const std::string body = "const m = {cmd: " + json::serialize(json::value(cmd)) +
                                 ", args: " + json::serialize(json::value(std::move(args))) +
                                 "}; try { return JSON.parse(await "
                                 "window.webkit.messageHandlers.quorvane.postMessage(m)); } "
                                 "catch (e) { return {threw: String(e)}; }";
        return eval_in(label, body);
    }

    json::value window_info(const std::string& label) {
        auto r = invoke("__automation_window_info", json::object{{"label", label}});
        if (!r.as_object().contains("ok")) throw std::runtime_error("window info: " + json::serialize(r));
        return r.at("ok");
    }

    // Saves the main window as <name>[-suffix].png under the build folder.
    fs::path screenshot(const std::string& suffix = "") {
        auto v = call(boost::beast::http::verb::get, "/screenshot");
        const fs::path p = kOutputDir / (name_ + (suffix.empty() ? "" : "-" + suffix) + ".png");
        std::ofstream(p, std::ios::binary) << base64_decode(v.as_string());
        return p;
    }

    std::string log() const { return read_file(log_path_); }

    // Waits until the program has ended by itself (its window closed).
    bool wait_for_exit(std::chrono::seconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            const std::string cmd = "pgrep -g " + std::to_string(driver_->pid()) + " -x quorvane >/dev/null";
            if (std::system(cmd.c_str()) != 0) {
                id_.clear(); // nothing left to delete
                return true;
            }
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }

    // The running program's processes (started by the driver, in its group).
    std::vector<int> program_pids() const {
        std::vector<int> out;
        const std::string cmd = "pgrep -g " + std::to_string(driver_->pid()) + " -x quorvane";
        if (FILE* p = ::popen(cmd.c_str(), "r")) {
            int pid = 0;
            while (std::fscanf(p, "%d", &pid) == 1) out.push_back(pid);
            ::pclose(p);
        }
        return out;
    }

    // The program's process id (0 when it is not running).
    pid_t program_pid() const {
        const auto pids = program_pids();
        return pids.empty() ? 0 : pids.front();
    }

    // Waits until the program's log holds `needle` (true) or `limit` passes.
    bool wait_for_log(const std::string& needle, std::chrono::seconds limit) const {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (log().find(needle) != std::string::npos) return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }

    // Waits until the window `label` has loaded the interface.
    void wait_for_page(const std::string& label) {
        for (int i = 0; i < 100; ++i) {
            auto r = eval_in(label, "return document.readyState === 'complete' && !!window.__QUORVANE__;");
            if (r.is_bool() && r.as_bool()) return;
            std::this_thread::sleep_for(100ms);
        }
        throw std::runtime_error(label + " page did not load");
    }

    static constexpr const char* kInvokeScript = R"JS(
const [cmd, args, done] = arguments;
window.webkit.messageHandlers.quorvane.postMessage({cmd, args})
  .then(r => done(JSON.parse(r)), e => done({threw: String(e)}));
)JS";

private:
    void wait_for_driver() {
        for (int i = 0; i < 100; ++i) {
            try {
                auto r = http(port_, boost::beast::http::verb::get, "/status", std::nullopt, 2s);
                if (r.status == 200) return;
            } catch (...) {
            }
            std::this_thread::sleep_for(100ms);
        }
        throw std::runtime_error("WebKitWebDriver did not start");
    }
    // A script run while the first page is still being put in place fails
    // ("unknown error" on a loaded machine): that counts as not loaded yet.
    void wait_until_loaded() {
        std::string failed;
        for (int i = 0; i < 300; ++i) {
            try {
                auto r = execute("return document.readyState === 'complete' && !!window.__QUORVANE__;");
                if (r.is_bool() && r.as_bool()) return;
            } catch (const std::runtime_error& e) {
                failed = e.what();
            }
            std::this_thread::sleep_for(100ms);
        }
        throw std::runtime_error("the main page did not load" + (failed.empty() ? std::string() : ": " + failed));
    }

    std::string name_;
    fs::path log_path_;
    unsigned short port_ = 0;
    std::unique_ptr<Process> driver_;
    std::string id_;
};

// Waits in the page until `condition` (an expression) holds, then gives
// `result` (an expression); null after `seconds`. A condition that throws
// counts as not yet.
inline json::value wait_in_page(Session& s, const std::string& condition, const std::string& result, int seconds = 20) {
    return s.execute_async("const done = arguments[arguments.length - 1]; const t0 = Date.now();"
                           "(function poll() { try { if (" + condition + ") return done(" + result + "); } catch (e) {}"
                           " if (Date.now() - t0 > " + std::to_string(seconds * 1000) +
                           ") return done(null); setTimeout(poll, 50); })();");
}

} // namespace e2e
