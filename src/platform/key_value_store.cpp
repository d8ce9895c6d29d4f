#include "platform/key_value_store.hpp"

#include "base/files.hpp"
#include "base/logging.hpp"
#include "json/json.hpp"
#include "base/try.hpp"

#include <boost/json/parse.hpp>

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvane::platform {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kModule = "quorvane_lib::infrastructure::settings";

// Deep enough for any settings file; a deeper one reads as unreadable.
constexpr std::size_t kMaxDepth = 256;

struct Registry {
    std::mutex mutex;
    // By the file's canonical path.
    std::map<std::string, std::shared_ptr<KeyValueStore>> stores;
    // By the absolute path as callers give it, so that the stores' readers
    // (every settings read goes through open) find their store without
    // canonicalising the path on each call.
    std::map<std::string, std::shared_ptr<KeyValueStore>, std::less<>> given;
};

// Never destroyed: stores live until the process ends, and threads may still
// use them while static objects are torn down.
Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}

std::string errno_text(int err) { return std::error_code(err, std::generic_category()).message(); }

fs::path registry_path(const fs::path& file) {
    std::error_code ec;
    fs::path abs = fs::absolute(file, ec);
    if (ec) abs = file;
    fs::path canon = fs::weakly_canonical(abs, ec);
    return ec ? abs.lexically_normal() : canon;
}

// The whole file; nullopt when it does not exist.
std::expected<std::optional<std::string>, std::string> read_file(const fs::path& file) {
    auto text = base::read_whole_file(file);
    if (text) return std::optional<std::string>(std::move(*text));
    const int err = text.error().value();
    // A missing file, or a missing folder on its path, is an empty store.
    if (err == ENOENT || err == ENOTDIR) return std::optional<std::string>{};
    if (err == EISDIR) return std::unexpected(fmt::format("cannot read {}: it is a folder", file.string()));
    return std::unexpected(fmt::format("cannot read {}: {}", file.string(), errno_text(err)));
}

bool blank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

bool path_taken(const fs::path& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found || (ec && ec != std::errc::no_such_file_or_directory);
}

// Moves `file` to the first free name of file.bak, file.bak.1, file.bak.2, ...
std::expected<fs::path, std::string> move_aside(const fs::path& file) {
    for (unsigned n = 0; n < 100000; ++n) {
        fs::path bak = file;
        bak += n == 0 ? std::string(".bak") : ".bak." + std::to_string(n);
        if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, bak.c_str(), RENAME_NOREPLACE) == 0) return bak;
        int err = errno;
        if (err == EEXIST) continue;
        if (err == EINVAL || err == ENOSYS) {
            // A file system without no-replace renames: look first.
            if (path_taken(bak)) continue;
            if (::rename(file.c_str(), bak.c_str()) == 0) return bak;
            err = errno;
        }
        return std::unexpected(fmt::format("cannot move unreadable {} aside: {}", file.string(), errno_text(err)));
    }
    return std::unexpected(fmt::format("cannot move unreadable {} aside: no free backup name", file.string()));
}

std::expected<boost::json::object, std::string> load(const fs::path& file) {
    QV_TRY(text, read_file(file));
    if (!*text || blank(**text)) return boost::json::object{};

    boost::json::parse_options options;
    options.max_depth = kMaxDepth;
    boost::system::error_code ec;
    boost::json::value v = boost::json::parse(**text, ec, {}, options);
    if (!ec && v.is_object()) return std::move(v.get_object());

    const std::string reason = ec ? ec.message() : std::string("not a JSON object");
    QV_TRY(bak, move_aside(file));
    log::warn(kModule, "settings file {} could not be read ({}); kept it as {} and started empty", file.string(),
              reason, bak->string());
    return boost::json::object{};
}

} // namespace

std::expected<std::shared_ptr<KeyValueStore>, std::string> KeyValueStore::open(const fs::path& file) {
    Registry& r = registry();
    // A relative path depends on the working folder: only absolute ones are
    // remembered as given.
    const bool absolute = file.is_absolute();
    if (absolute) {
        std::lock_guard lock(r.mutex);
        if (auto it = r.given.find(file.native()); it != r.given.end()) return it->second;
    }
    const fs::path key = registry_path(file);
    std::lock_guard lock(r.mutex);
    std::shared_ptr<KeyValueStore> store;
    if (auto it = r.stores.find(key.string()); it != r.stores.end()) {
        store = it->second;
    } else {
        QV_TRY(data, load(key));
        store = std::make_shared<KeyValueStore>(Private{}, key, std::move(*data));
        r.stores.emplace(key.string(), store);
    }
    if (absolute) r.given.insert_or_assign(file.native(), store);
    return store;
}

void KeyValueStore::release(const fs::path& file) {
    const fs::path key = registry_path(file);
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.stores.find(key.string());
    if (it == r.stores.end()) return;
    const auto dropped = it->second;
    r.stores.erase(it);
    std::erase_if(r.given, [&](const auto& entry) { return entry.second == dropped; });
}

KeyValueStore::KeyValueStore(Private, fs::path file, boost::json::object data)
    : file_(std::move(file)), data_(std::make_shared<const boost::json::value>(std::move(data))) {}

std::optional<boost::json::value> KeyValueStore::get(std::string_view key) const { return get_unlocked(key); }

void KeyValueStore::set(std::string_view key, boost::json::value v) {
    std::lock_guard lock(mutex_);
    set_unlocked(key, std::move(v));
}

std::expected<void, std::string> KeyValueStore::save() {
    std::lock_guard lock(mutex_);
    return save_unlocked();
}

std::optional<boost::json::value> KeyValueStore::get_unlocked(std::string_view key) const {
    const auto data = data_.load(std::memory_order_acquire);
    const auto& o = data->get_object();
    auto it = o.find(boost::json::string_view(key.data(), key.size()));
    if (it == o.end()) return std::nullopt;
    return it->value();
}

void KeyValueStore::set_unlocked(std::string_view key, boost::json::value v) {
    // Only writers change the contents and they hold the lock, so this copy
    // starts from the latest ones.
    auto next = std::make_shared<boost::json::value>(*data_.load(std::memory_order_relaxed));
    next->get_object()[boost::json::string_view(key.data(), key.size())] = std::move(v);
    data_.store(std::move(next), std::memory_order_release);
}

std::expected<void, std::string> KeyValueStore::save_unlocked() {
    const std::string text = json::value_to_pretty_text(*data_.load(std::memory_order_relaxed), true);
    const fs::path dir = file_.parent_path();

    std::error_code ec;
    if (!dir.empty()) {
        fs::create_directories(dir, ec);
        if (ec) return std::unexpected(fmt::format("cannot create folder {}: {}", dir.string(), ec.message()));
    }

    if (auto written = base::write_file_atomically(file_, text); !written)
        return std::unexpected(fmt::format("cannot write {}: {}", file_.string(), written.error().message()));
    return {};
}

} // namespace quorvane::platform
