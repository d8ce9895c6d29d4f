// The self-updater facility: "plugin:updater|check", "download", "install"
// and "download_and_install" (granted to the main window only).
//
//   check                -> null, or {version, currentVersion, notes, pubDate}
//   download {onEvent}   -> null once the package is downloaded and verified
//   install              -> null once the verified package replaced the executable
//   download_and_install {onEvent}
//
// `onEvent` is the number of a channel of the calling page; it receives, in
// order, {"event":"Started","data":{"contentLength":<bytes or null>}}, one
// {"event":"Progress","data":{"chunkLength":<bytes>}} per piece and
// {"event":"Finished"} once the last byte arrived.
//
// The feed is the configured endpoint. Under test automation it is the
// installation file's `updateEndpoint`, and with no such key no update
// request is made at all; QUORVANE_TEST_CA_FILE then names one more trusted
// root (the fake update server's).
//
// Installing waits while a capture runs: the restart that follows an update
// then never cuts a recording short.
//
// At start the facility removes what an interrupted download left beside the
// executable, and reads what the last install left in the per-user data
// folder: a version installed by this very version that did not change it,
// although the program now runs from that package, is reported once, as an
// error, and never offered again; a record of an install that never replaced
// the program is dropped.

#include "lib/shell_facilities.hpp"

#include "application/use_cases/keep_recording.hpp"
#include "base/logging.hpp"
#include "base/runtime.hpp"
#include "infrastructure/process/relaunch.hpp"
#include "infrastructure/updater/install_record.hpp"
#include "infrastructure/updater/updater.hpp"
#include "presentation/state/app_state.hpp"

#include <boost/json.hpp>

#include <fstream>
#include <iterator>
#include <mutex>

namespace quorvane::lib {

namespace {

constexpr std::string_view kModule = "quorvane_lib::lib::updater";
constexpr auto kCapturePoll = std::chrono::seconds(1);

namespace upd = infrastructure::updater;

std::optional<std::string> read_text_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

boost::json::value describe(const upd::UpdateManifest& m, const std::string& current) {
    boost::json::object o;
    o["version"] = m.version_text;
    o["currentVersion"] = current;
    o["notes"] = m.notes ? boost::json::value(*m.notes) : boost::json::value(nullptr);
    o["pubDate"] = m.pub_date ? boost::json::value(*m.pub_date) : boost::json::value(nullptr);
    return o;
}

boost::json::value channel_message(const upd::DownloadEvent& e) {
    boost::json::object o;
    switch (e.kind) {
    case upd::DownloadEvent::Kind::Started: {
        o["event"] = "Started";
        boost::json::object data;
        data["contentLength"] = e.content_length ? boost::json::value(*e.content_length) : boost::json::value(nullptr);
        o["data"] = std::move(data);
        break;
    }
    case upd::DownloadEvent::Kind::Progress: {
        o["event"] = "Progress";
        boost::json::object data;
        data["chunkLength"] = e.chunk_length;
        o["data"] = std::move(data);
        break;
    }
    case upd::DownloadEvent::Kind::Finished: o["event"] = "Finished"; break;
    }
    return o;
}

std::optional<std::int64_t> channel_of(const boost::json::value& args) {
    const auto* o = args.if_object();
    const auto* v = o ? o->if_contains("onEvent") : nullptr;
    if (!v) return std::nullopt;
    if (v->is_int64()) return v->as_int64();
    if (v->is_uint64()) return static_cast<std::int64_t>(v->as_uint64());
    if (v->is_double()) return static_cast<std::int64_t>(v->as_double());
    return std::nullopt;
}

// What the facility remembers between the page's calls.
struct UpdaterState {
    std::shared_ptr<upd::Updater> updater;  // null when it could not be built
    std::string unavailable;                // why
    std::mutex mutex;
    std::optional<upd::UpdateManifest> found;   // by the last check
    std::optional<upd::StagedPackage> staged;   // downloaded and verified
    bool busy = false;                          // a download or install runs
    std::filesystem::path record_file;          // what the last install left
};

using shell::FacilityCall;
using shell::Reply;
using shell::Responder;

class UpdaterFacility final : public shell::Facility {
public:
    explicit UpdaterFacility(std::optional<std::string> test_endpoint) : test_endpoint_(std::move(test_endpoint)) {}

    std::string_view name() const override { return "updater"; }

    void install(shell::FacilityHost& host) override {
        const auto& config = host.config();
        upd::UpdaterOptions options;
        options.pubkey = config.updater.pubkey;
        options.current_version = config.version;
        options.executable = infrastructure::process::own_executable();
        for (const auto& name : upd::remove_leftover_packages(options.executable))
            log::info(kModule, "removed {}, left by an interrupted update", name);
        state_->record_file = host.app_data_dir() / upd::kInstallRecordFile;
        // The running program's own file, whatever its path now holds.
        const auto last = upd::assess_last_install(state_->record_file, config.version, "/proc/self/exe");
        if (last.unfinished_version)
            log::warn(kModule,
                      "the recorded install of version {} is not the program that runs (it ended before the "
                      "replacement, or the record is an older build's): the version may be offered again",
                      *last.unfinished_version);
        if (last.report)
            log::error(kModule,
                       "version {} was installed, yet the program still reports version {}: it is not installed again",
                       *last.ineffective_version, config.version);
        options.ineffective_version = last.ineffective_version;
        if (shell::automation_enabled()) {
            // Nothing leaves this machine under test: only the installation
            // file can name a feed (a fake one on the loopback address).
            options.endpoint = test_endpoint_;
            if (const char* ca = std::getenv("QUORVANE_TEST_CA_FILE"); ca && *ca)
                options.extra_root_pem = read_text_file(ca);
            // The packages of a test feed are signed with a key made for the run.
            if (const char* key = std::getenv("QUORVANE_TEST_UPDATE_PUBKEY"); key && *key) options.pubkey = key;
        } else if (!config.updater.endpoints.empty()) {
            options.endpoint = config.updater.endpoints.front();
        }
        auto updater = upd::Updater::create(std::move(options));
        if (updater) {
            state_->updater = std::move(*updater);
        } else {
            state_->unavailable = "the updater is unavailable: " + updater.error();
            log::error(kModule, "{}", state_->unavailable);
        }
    }

    bool call(FacilityCall& c) override {
        const std::string_view cmd = c.command;
        if (cmd != "check" && cmd != "download" && cmd != "install" && cmd != "download_and_install") return false;
        if (!state_->updater) {
            c.respond(std::unexpected(state_->unavailable));
            return true;
        }
        if (cmd == "check") {
            base::spawn(check(state_, c.respond), kModule);
            return true;
        }
        ProgressFn progress;
        if (auto channel = channel_of(c.args)) {
            progress = [host = c.host.shared_host(), label = c.window_label, id = *channel](const upd::DownloadEvent& e) {
                host->send_to_channel(label, id, channel_message(e));
            };
        }
        const bool download = cmd != "install";
        const bool install = cmd != "download";
        base::spawn(run(state_, c.host.state<presentation::AppState>(), download, install, std::move(progress), c.respond), kModule);
        return true;
    }

private:
    using ProgressFn = upd::ProgressFn;

    static boost::asio::awaitable<void> check(std::shared_ptr<UpdaterState> state, Responder respond) {
        auto found = co_await state->updater->check();
        if (!found) {
            log::warn(kModule, "{}", found.error());
            respond(std::unexpected(found.error()));
            co_return;
        }
        boost::json::value answer = nullptr;
        if (*found) answer = describe(**found, state->updater->current_version());
        {
            std::lock_guard lock(state->mutex);
            state->found = std::move(*found);
        }
        respond(std::move(answer));
    }

    // The download, the install, or both in turn.
    static boost::asio::awaitable<void> run(std::shared_ptr<UpdaterState> state,
                                            std::shared_ptr<const presentation::AppState> app_state, bool download,
                                            bool install, ProgressFn progress, Responder respond) {
        std::optional<upd::UpdateManifest> update;
        std::optional<upd::StagedPackage> staged;
        {
            std::lock_guard lock(state->mutex);
            if (state->busy) {
                respond(std::unexpected(std::string("an update is already being downloaded or installed")));
                co_return;
            }
            if (download && !state->found) {
                respond(std::unexpected(std::string("no update to download: check for one first")));
                co_return;
            }
            if (!download && !state->staged) {
                respond(std::unexpected(std::string("no downloaded update to install: download it first")));
                co_return;
            }
            state->busy = true;
            if (download) update = state->found;
            if (!download) staged = std::move(state->staged);
            state->staged.reset();
        }
        auto done = [&state, &respond](Reply reply) {
            {
                std::lock_guard lock(state->mutex);
                state->busy = false;
            }
            if (!reply) log::warn(kModule, "{}", reply.error());
            respond(std::move(reply));
        };

        if (download) {
            auto fetched = co_await state->updater->download(std::move(*update), std::move(progress));
            if (!fetched) {
                done(std::unexpected(std::move(fetched.error())));
                co_return;
            }
            staged = std::move(*fetched);
        }
        if (!install) {
            {
                std::lock_guard lock(state->mutex);
                state->staged = std::move(staged);
            }
            done(boost::json::value(nullptr));
            co_return;
        }
        if (app_state && app_state->recorder &&
            (app_state->recorder->capture_or_start() || app_state->recorder->stop_under_way())) {
            log::info(kModule, "update {} waits for the running capture to end", staged->update.version_text);
            co_await application::wait_for_capture_end(app_state->recorder, kCapturePoll);
        }
        const std::string version = staged->update.version_text;
        // Remembered before the file is replaced: a restart into a program
        // that still reports this version must not install it once more. The
        // hash tells that restart from one into the old build, should the
        // process end before the replacement.
        const auto hash = staged->file.content_hash();
        const upd::InstallRecord record{version, state->updater->current_version(), false,
                                        hash ? upd::hash_text(*hash) : std::string(), staged->file.size()};
        if (auto remembered = upd::write_install_record(state->record_file, record); !remembered) {
            done(std::unexpected("the update was not installed: it cannot be remembered: " + remembered.error()));
            co_return;
        }
        if (auto installed = state->updater->install(std::move(*staged)); !installed) {
            std::error_code ec;
            std::filesystem::remove(state->record_file, ec);
            done(std::unexpected(std::move(installed.error())));
            co_return;
        }
        log::info(kModule, "version {} installed; it runs from the next start", version);
        done(boost::json::value(nullptr));
    }

    std::optional<std::string> test_endpoint_;
    std::shared_ptr<UpdaterState> state_ = std::make_shared<UpdaterState>();
};

} // namespace

std::unique_ptr<shell::Facility> make_updater_facility(std::optional<std::string> test_endpoint) {
    return std::make_unique<UpdaterFacility>(std::move(test_endpoint));
}

} // namespace quorvane::lib
