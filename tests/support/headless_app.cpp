/*
 * Stands in for the desktop shell in memory: windows, monitors, shortcuts, events and opened paths
 * are plain containers that a test fills and reads back. Calls that would act on the desktop
 * change this state and append to a log, and the matching query returns a copy of it. The fail_
 * setters plant an error that later calls return until the setter is called again with no value.
 * One mutex guards this state, and callbacks run after it is released. Stores and the sidecar
 * search on PATH do reach the real file system.
 */
#include "support/headless_app.hpp"

#include "platform/key_value_store.hpp"

#include <cstdlib>
#include <string_view>
#include <system_error>

#include <unistd.h>

namespace quorvane::testing {

namespace fs = std::filesystem;

namespace {

// Accepts a single path component only. A slash could lead out of the folder the name is joined
// to, or replace that folder if it came first, and a NUL would cut the name short in C calls.
bool plain_file_name(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

} // namespace

// Starts with two windows and one 1920x1080 monitor that is also the primary, so a test needs
// setup only when it wants another layout.
HeadlessApp::HeadlessApp(fs::path app_data_dir) : data_dir_(std::move(app_data_dir)) {
    windows_["main"] = Window{};
    windows_["overlay"] = Window{};
    Monitor m;
    m.name = "HEADLESS-1";
    m.width = 1920;
    m.height = 1080;
    monitors_.push_back(m);
    primary_ = 0;
}

// --- managed state ------------------------------------------------------------------

fs::path HeadlessApp::app_data_dir() const { return data_dir_; }

// --- store --------------------------------------------------------------------------------

std::expected<std::shared_ptr<platform::KeyValueStore>, std::string> HeadlessApp::open_store(
    const std::string& file_name) {
    if (!plain_file_name(file_name)) return std::unexpected("invalid store file name: " + file_name);
    return platform::KeyValueStore::open(data_dir_ / file_name);
}

// Folds every failure of open_store into a null pointer, so the reason is lost; call open_store
// directly when the text matters.
std::shared_ptr<platform::KeyValueStore> HeadlessApp::store(const std::string& file_name) {
    auto s = open_store(file_name);
    return s ? *s : nullptr;
}

// --- events ---------------------------------------------------------------------------------

void HeadlessApp::emit_all(const std::string& event, const boost::json::value& payload) {
    std::lock_guard lock(mutex_);
    // A broadcast is logged once under the label "*", however many windows exist, and the error
    // planted by fail_emit does not affect it.
    events_.push_back({"*", event, payload});
}

namespace {
std::string no_window_text(const std::string& label) { return "no window labelled \"" + label + "\""; }
} // namespace

std::expected<void, std::string> HeadlessApp::emit_to(const std::string& window_label, const std::string& event,
                                                      const boost::json::value& payload) {
    std::lock_guard lock(mutex_);
    // The planted error wins over the window check, and neither failure leaves an entry in the
    // log.
    if (emit_error_) return std::unexpected(*emit_error_);
    if (!windows_.contains(window_label)) return std::unexpected(no_window_text(window_label));
    events_.push_back({window_label, event, payload});
    return {};
}

void HeadlessApp::fail_emit(std::optional<std::string> error) {
    std::lock_guard lock(mutex_);
    emit_error_ = std::move(error);
}

std::vector<EmittedEvent> HeadlessApp::events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

void HeadlessApp::clear_events() {
    std::lock_guard lock(mutex_);
    events_.clear();
}

// --- windows and monitors ---------------------------------------------------------------------

bool HeadlessApp::has_window(const std::string& label) const {
    std::lock_guard lock(mutex_);
    return windows_.contains(label);
}

// An unknown label gives nullopt, while a known window with no monitors gives an empty list.
std::optional<std::vector<Monitor>> HeadlessApp::available_monitors(const std::string& label) const {
    std::function<void()> hook;
    {
        std::lock_guard lock(mutex_);
        hook = monitor_query_hook_;
    }
    // The hook runs unlocked, so it may call set_monitors or remove_window on this object. The
    // state is read only afterwards, so the result already shows what the hook changed.
    if (hook) hook();
    std::lock_guard lock(mutex_);
    if (!windows_.contains(label)) return std::nullopt;
    return monitors_;
}

std::optional<Monitor> HeadlessApp::primary_monitor(const std::string& label) const {
    std::lock_guard lock(mutex_);
    // set_monitors stores the index unchecked, so the range is tested here: with one monitor and
    // primary 1, 1 >= 1 gives nullopt.
    if (!windows_.contains(label) || !primary_ || *primary_ >= monitors_.size()) return std::nullopt;
    return monitors_[*primary_];
}

bool HeadlessApp::set_window_position(const std::string& label, std::int32_t x, std::int32_t y) {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(label);
    if (it == windows_.end()) return false;
    it->second.x = x;
    it->second.y = y;
    // Only moves that found their window are logged, in call order together with the show
    // requests.
    window_requests_.push_back({label, WindowRequest::Kind::SetPosition, x, y});
    return true;
}

std::expected<void, std::string> HeadlessApp::show_window(const std::string& label) {
    std::lock_guard lock(mutex_);
    if (show_error_) return std::unexpected(*show_error_);
    auto it = windows_.find(label);
    if (it == windows_.end()) return std::unexpected(no_window_text(label));
    it->second.visible = true;
    // The zeros only fill the position fields; showing a window leaves its stored x and y alone.
    window_requests_.push_back({label, WindowRequest::Kind::Show, 0, 0});
    return {};
}

void HeadlessApp::fail_show_window(std::optional<std::string> error) {
    std::lock_guard lock(mutex_);
    show_error_ = std::move(error);
}

void HeadlessApp::add_window(const std::string& label) {
    std::lock_guard lock(mutex_);
    // try_emplace keeps an existing window as it is, so adding a label twice does not reset its
    // position or visibility.
    windows_.try_emplace(label);
}

// Entries already logged for the window stay in events() and window_requests().
void HeadlessApp::remove_window(const std::string& label) {
    std::lock_guard lock(mutex_);
    windows_.erase(label);
}

void HeadlessApp::set_monitors(std::vector<Monitor> monitors, std::optional<std::size_t> primary) {
    std::lock_guard lock(mutex_);
    monitors_ = std::move(monitors);
    primary_ = primary;
}

void HeadlessApp::on_monitor_query(std::function<void()> hook) {
    std::lock_guard lock(mutex_);
    monitor_query_hook_ = std::move(hook);
}

std::vector<WindowRequest> HeadlessApp::window_requests() const {
    std::lock_guard lock(mutex_);
    return window_requests_;
}

std::optional<HeadlessApp::WindowInfo> HeadlessApp::window(const std::string& label) const {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(label);
    if (it == windows_.end()) return std::nullopt;
    return WindowInfo{it->second.x, it->second.y, it->second.visible};
}

// --- shortcuts -----------------------------------------------------------------------------------

void HeadlessApp::unregister_all_shortcuts() {
    std::lock_guard lock(mutex_);
    shortcuts_.clear();
    // Counts calls, not removed shortcuts, so a call on an empty list counts too.
    ++unregister_all_count_;
}

std::expected<void, std::string> HeadlessApp::register_shortcut(const std::string& accelerator,
                                                                std::function<void(ShortcutState)> handler) {
    std::lock_guard lock(mutex_);
    if (shortcut_error_) return std::unexpected(*shortcut_error_);
    if (accelerator.empty()) return std::unexpected("empty accelerator");
    // Accelerators are compared as exact text: two spellings of the same keys count as different
    // shortcuts.
    for (const auto& s : shortcuts_)
        if (s.accelerator == accelerator) return std::unexpected("shortcut already registered: " + accelerator);
    shortcuts_.push_back({accelerator, std::move(handler)});
    return {};
}

std::vector<std::string> HeadlessApp::registered_shortcuts() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& s : shortcuts_) out.push_back(s.accelerator);
    return out;
}

std::size_t HeadlessApp::unregister_all_count() const {
    std::lock_guard lock(mutex_);
    return unregister_all_count_;
}

void HeadlessApp::fail_shortcut_registration(std::optional<std::string> error) {
    std::lock_guard lock(mutex_);
    shortcut_error_ = std::move(error);
}

// Plays the user pressing a key. An empty accelerator picks the shortcut registered first; the
// result is false when nothing matches or the stored handler is empty.
bool HeadlessApp::press_shortcut(const std::string& accelerator, ShortcutState state) {
    std::function<void(ShortcutState)> handler;
    {
        std::lock_guard lock(mutex_);
        for (const auto& s : shortcuts_) {
            if (accelerator.empty() || s.accelerator == accelerator) {
                // The handler is copied so that it can run without the lock and stays alive even
                // if it unregisters all shortcuts, itself included.
                handler = s.handler;
                break;
            }
        }
    }
    if (!handler) return false;
    handler(state);
    return true;
}

// --- opener --------------------------------------------------------------------------------------------

std::expected<void, std::string> HeadlessApp::open_path(const fs::path& path) {
    std::lock_guard lock(mutex_);
    // Logged before the error check, unlike emit_to and show_window, so opened_paths() also lists
    // attempts that failed.
    opened_.push_back(path);
    if (open_error_) return std::unexpected(*open_error_);
    return {};
}

std::vector<fs::path> HeadlessApp::opened_paths() const {
    std::lock_guard lock(mutex_);
    return opened_;
}

void HeadlessApp::fail_open_path(std::optional<std::string> error) {
    std::lock_guard lock(mutex_);
    open_error_ = std::move(error);
}

// --- sidecars ----------------------------------------------------------------------------------------------

void HeadlessApp::set_sidecar(const std::string& name, std::optional<fs::path> path) {
    std::lock_guard lock(mutex_);
    // Storing nullopt differs from having no entry: it makes the sidecar count as absent and stops
    // the PATH search, which clear_sidecar allows again.
    sidecars_[name] = std::move(path);
}

void HeadlessApp::clear_sidecar(const std::string& name) {
    std::lock_guard lock(mutex_);
    sidecars_.erase(name);
}

std::optional<fs::path> HeadlessApp::resolve_sidecar(const std::string& name) const {
    {
        std::lock_guard lock(mutex_);
        // An entry set by the test is returned as it is, without checking that the file exists.
        if (auto it = sidecars_.find(name); it != sidecars_.end()) return it->second;
    }
    if (!plain_file_name(name)) return std::nullopt;
    const char* path_env = std::getenv("PATH");
    if (!path_env) return std::nullopt;
    std::string_view rest(path_env);
    while (true) {
        const auto colon = rest.find(':');
        // Without a further colon, substr takes the whole rest. For "/usr/bin::bin:/opt" the
        // pieces are "/usr/bin", "", "bin" and "/opt", and only the first and last are searched.
        const std::string_view dir = rest.substr(0, colon);
        // Empty and relative entries would search the current folder: skipped.
        if (!dir.empty() && dir.front() == '/') {
            fs::path candidate = fs::path(std::string(dir)) / name;
            std::error_code ec;
            // Folders can carry the execute bit too, so the file type is tested as well. With the
            // error code, an unreadable entry counts as no match instead of throwing.
            if (fs::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return std::nullopt;
}

} // namespace quorvane::testing
