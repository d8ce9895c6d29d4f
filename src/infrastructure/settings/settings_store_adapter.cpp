/*
 * Loads and saves three records, each under its own key of one JSON key-value store. Every load or
 * save first obtains the store through settings_store(), then either reads one value or changes it
 * and saves the file while holding the store's lock. Store failures come back as infrastructure
 * errors, while a missing key is a normal result: no summoner, no perspectives or the default
 * settings. Malformed summoner and perspective data is skipped or blanked, but malformed studio
 * settings are an error.
 */
#include "infrastructure/settings/settings_store_adapter.hpp"

#include "domain/decimal.hpp"
#include "platform/key_value_store.hpp"
#include "json/json.hpp"
#include "base/try.hpp"

#include <boost/json/object.hpp>

#include <algorithm>
#include <charconv>
#include <limits>
#include <vector>

namespace quorvane::infrastructure {

using domain::CurrentSummonerInfo;
using domain::Result;
using domain::StudioSettings;
using domain::Unit;
using platform::KeyValueStore;

namespace {

using StorePtr = std::shared_ptr<KeyValueStore>;

// Treats a null store as an error as well, so callers may dereference the pointer without testing
// it.
Result<StorePtr> settings_store(const platform::AppHandle& app) {
    auto store = app->open_store(kSettingsFileName);
    if (!store) return domain::infra("store: " + store.error());
    if (!*store) return domain::infra("store: no store for settings.json");
    return std::move(*store);
}

// Turns the outcome of a save into the domain's result, with a prefix that tells it from a failure
// to open the store.
Result<Unit> saved(std::expected<void, std::string> r) {
    if (!r) return domain::infra("store save: " + r.error());
    return Unit{};
}

// Sets one key and saves the whole store, as one step under the store's lock.
Result<Unit> set_and_save(KeyValueStore& store, std::string_view key, boost::json::value v) {
    return store.with_lock([&](KeyValueStore::Locked& s) {
        s.set(key, std::move(v));
        return saved(s.save());
    });
}

// Returns null when the key is absent; otherwise the pointer is valid only as long as the object
// is unchanged.
const boost::json::value* member(const boost::json::object& o, std::string_view key) {
    return o.if_contains(boost::json::string_view(key.data(), key.size()));
}

// A value of another type counts as missing, so a number stored as a name reads as empty.
std::string text_or_empty(const boost::json::object& o, std::string_view key) {
    const boost::json::value* v = member(o, key);
    if (!v || !v->is_string()) return {};
    return std::string(v->get_string());
}

// Accepts whole numbers only: a value held as a double, such as 30.0, reads as 0.
std::int64_t integer_or_zero(const boost::json::object& o, std::string_view key) {
    const boost::json::value* v = member(o, key);
    if (!v) return 0;
    if (v->is_int64()) return v->get_int64();
    // An unsigned value is taken only if it fits: 9223372036854775807 is returned as it is,
    // 9223372036854775808 gives 0 instead of wrapping to a negative number.
    if (v->is_uint64() && v->get_uint64() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return static_cast<std::int64_t>(v->get_uint64());
    return 0;
}

} // namespace

std::optional<CurrentSummonerInfo> read_cached_summoner(const boost::json::value& v) {
    const boost::json::object* o = v.if_object();
    if (!o) return std::nullopt;
    // The one required member: without a text here the whole record is dropped, while an empty
    // text is accepted.
    const boost::json::value* puuid = member(*o, "puuid");
    if (!puuid || !puuid->is_string()) return std::nullopt;
    CurrentSummonerInfo info;
    info.puuid = std::string(puuid->get_string());
    info.game_name = text_or_empty(*o, "gameName");
    info.tag_line = text_or_empty(*o, "tagLine");
    info.summoner_level = integer_or_zero(*o, "summonerLevel");
    info.profile_icon_id = integer_or_zero(*o, "profileIconId");
    return info;
}

std::optional<std::int64_t> parse_game_id_key(std::string_view key) { return domain::parse_decimal_i64(key); }

std::map<std::int64_t, std::pair<std::string, std::string>> read_replay_perspectives(const boost::json::value& v) {
    std::map<std::int64_t, std::pair<std::string, std::string>> out;
    const boost::json::object* o = v.if_object();
    if (!o) return out;

    // Ascending key order: of two keys naming the same id (7 and +7), the
    // later one wins.
    std::vector<const boost::json::key_value_pair*> entries;
    // Pointers into the object are sorted instead of copies; they hold because `v` is not changed
    // here.
    entries.reserve(o->size());
    for (const auto& kv : *o) entries.push_back(&kv);
    // Plain byte order puts '+' and '0' before '7', so "+7" and "007" come before "7" and the
    // plain form is the one that wins.
    std::sort(entries.begin(), entries.end(), [](const auto* a, const auto* b) {
        return std::string_view(a->key()) < std::string_view(b->key());
    });

    for (const auto* kv : entries) {
        auto id = parse_game_id_key(std::string_view(kv->key()));
        // A skipped entry does not touch the result: if "+7" is valid and "7" has an empty tag,
        // the names from "+7" stay.
        if (!id) continue;
        const boost::json::object* entry = kv->value().if_object();
        if (!entry) continue;
        const boost::json::value* name = member(*entry, "gameName");
        const boost::json::value* tag = member(*entry, "tagLine");
        if (!name || !tag || !name->is_string() || !tag->is_string()) continue;
        if (name->get_string().empty() || tag->get_string().empty()) continue;
        // Assignment through operator[] replaces an earlier entry with the same id, which emplace
        // would not do.
        out[*id] = {std::string(name->get_string()), std::string(tag->get_string())};
    }
    return out;
}

// --- SummonerCachePort ---------------------------------------------------------

Result<std::optional<CurrentSummonerInfo>> SettingsStoreAdapter::load_cached_summoner() {
    QV_TRY(store, settings_store(app_));
    auto v = (*store)->get(kCachedSummonerKey);
    // A missing key is a success without a summoner. An unreadable value gives the same answer, so
    // callers cannot tell the two apart.
    if (!v) return std::optional<CurrentSummonerInfo>{};
    return read_cached_summoner(*v);
}

Result<Unit> SettingsStoreAdapter::save_cached_summoner(const CurrentSummonerInfo& summoner) {
    QV_TRY(store, settings_store(app_));
    // Replaces the stored record as a whole; nothing of the previous summoner is merged in.
    return set_and_save(**store, kCachedSummonerKey, json::to_value(summoner));
}

// --- ReplayPerspectivePort -------------------------------------------------------

Result<std::map<std::int64_t, std::pair<std::string, std::string>>> SettingsStoreAdapter::get_replay_perspectives() {
    QV_TRY(store, settings_store(app_));
    auto v = (*store)->get(kReplayPerspectivesKey);
    if (!v) return std::map<std::int64_t, std::pair<std::string, std::string>>{};
    return read_replay_perspectives(*v);
}

Result<Unit> SettingsStoreAdapter::save_replay_perspective(std::int64_t game_id, const std::string& game_name,
                                                           const std::string& tag_line) {
    QV_TRY(store, settings_store(app_));
    // Read, change and save under one hold of the store's lock, so that two
    // overlapping saves of different games both end up in the file.
    return (*store)->with_lock([&](KeyValueStore::Locked& s) {
        // Starts from the stored object, so the entries of other games are kept, even those that
        // read_replay_perspectives() would skip. A stored value that is not an object is replaced
        // by a new one.
        boost::json::object perspectives;
        if (auto current = s.get(kReplayPerspectivesKey); current && current->is_object())
            perspectives = std::move(current->get_object());
        boost::json::object entry;
        // The member names must match those looked up in read_replay_perspectives(), or the entry
        // would be skipped on loading.
        entry["gameName"] = boost::json::string_view(game_name.data(), game_name.size());
        entry["tagLine"] = boost::json::string_view(tag_line.data(), tag_line.size());
        // The key is the plain decimal form. Saving game 7 writes "7" and leaves an older "+7" in
        // place, but on loading "7" sorts later and wins.
        perspectives[std::to_string(game_id)] = std::move(entry);
        s.set(kReplayPerspectivesKey, std::move(perspectives));
        return saved(s.save());
    });
}

// --- StudioSettingsPort ------------------------------------------------------------

Result<StudioSettings> SettingsStoreAdapter::load_settings() {
    QV_TRY(store, settings_store(app_));
    auto v = (*store)->get(kStudioSettingsKey);
    // The defaults are only returned, not written; the key appears with the first save_settings().
    if (!v) return domain::default_studio_settings();
    auto settings = json::from_value<StudioSettings>(*v);
    // Unlike the other two records, a value that does not convert is reported and not replaced by
    // defaults, so the caller learns that the stored settings could not be read.
    if (!settings) return domain::infra("studio settings deserialize: " + settings.error().to_string());
    return std::move(*settings);
}

Result<Unit> SettingsStoreAdapter::save_settings(const StudioSettings& settings) {
    QV_TRY(store, settings_store(app_));
    // The record's mapping has no failing case (enumerations are always one of
    // their texts), so there is no serialize error to report here.
    return set_and_save(**store, kStudioSettingsKey, json::to_value(settings));
}

} // namespace quorvane::infrastructure
