#pragma once
// The persisted key-value store: one JSON object per file, held in memory and
// written back on request.
//
// There is one store per file in the process (a registry keyed by the file's
// absolute path); the first `open` loads the file and every later one gets the
// same in-memory store. A missing file gives an empty store. A file that
// cannot be read as a JSON object also gives an empty store, but it is first
// moved aside (settings.json -> settings.json.bak, then .bak.1, .bak.2, ...,
// never over an earlier copy) so that the next save cannot destroy it.
//
// Each single set and save takes the store's own lock. A sequence that
// reads, changes and saves runs inside `with_lock`, which holds the lock for
// the whole sequence; inside it, use only the accessor it hands out (calling
// the store's own methods there would deadlock).
//
// A single `get` takes no lock: it reads the last published contents, so it
// never waits behind a save that is writing the file (the interface thread
// reads settings this way). Each set publishes a new copy of the contents.

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <atomic>

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace quorvane::platform {

class KeyValueStore {
    struct Private {};

public:
    // The store of `file`, loaded on the first request for that file.
    // Fails only when an existing file cannot be read at all (it is then
    // left untouched) or an unreadable one cannot be moved aside.
    static std::expected<std::shared_ptr<KeyValueStore>, std::string> open(const std::filesystem::path& file);

    // Drops the registry's store of `file`: the next `open` loads the file
    // again (a restart, for tests). Handles already held keep the old store.
    static void release(const std::filesystem::path& file);

    KeyValueStore(Private, std::filesystem::path file, boost::json::object data);
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    const std::filesystem::path& path() const { return file_; }

    // A copy of the value under `key`, or nullopt when there is none. Never
    // waits for the lock: the contents as of the last completed set.
    std::optional<boost::json::value> get(std::string_view key) const;
    // Replaces the whole value under `key` (in memory only).
    void set(std::string_view key, boost::json::value v);
    // Writes the whole store to the file atomically: a temporary file in the
    // same folder, flushed to disk, renamed over the file. The folder is
    // created when missing. Pretty JSON, two-space indentation, the keys of
    // every object sorted by their bytes, no final line break.
    std::expected<void, std::string> save();

    // The store as seen while its lock is held.
    class Locked {
    public:
        std::optional<boost::json::value> get(std::string_view key) const { return store_.get_unlocked(key); }
        void set(std::string_view key, boost::json::value v) { store_.set_unlocked(key, std::move(v)); }
        std::expected<void, std::string> save() { return store_.save_unlocked(); }

    private:
        friend class KeyValueStore;
        explicit Locked(KeyValueStore& store) : store_(store) {}
        KeyValueStore& store_;
    };

    // Runs f(Locked&) holding the store's lock and returns what f returns.
    template <class F>
    auto with_lock(F&& f) {
        std::lock_guard lock(mutex_);
        Locked locked(*this);
        return std::invoke(std::forward<F>(f), locked);
    }

private:
    std::optional<boost::json::value> get_unlocked(std::string_view key) const;
    void set_unlocked(std::string_view key, boost::json::value v);
    std::expected<void, std::string> save_unlocked();

    const std::filesystem::path file_;
    mutable std::mutex mutex_; // serialises writers; readers use the published contents
    // The contents (always an object). Replaced whole, under mutex_, by each
    // set; read without the lock by `get`.
    std::atomic<std::shared_ptr<const boost::json::value>> data_;
};

} // namespace quorvane::platform
