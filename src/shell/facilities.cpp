// The shell's own facilities: the ones that need GTK or nothing at all.

#include "shell/facility.hpp"

#include "platform/arguments.hpp"
#include "shell/core/opener_scope.hpp"
#include "shell/gtk_app.hpp"

#include <keybinder.h>

#include <boost/json.hpp>

namespace quorvane::shell {

namespace {

// Accepts both argument shapes: {"options": {"title": "x"}} yields the inner object, {"title":
// "x"} the arguments themselves, which also serve when "options" is not an object. Null means the
// arguments are no object at all. The result points into `args` and must not outlive it.
const boost::json::object* options_of(const boost::json::value& args) {
    const auto* o = args.if_object();
    if (!o) return nullptr;
    const auto* opts = platform::find_argument(o, "options");
    return opts && opts->is_object() ? &opts->as_object() : o;
}

// --- 1. URL and file opener --------------------------------------------------
class OpenerFacility final : public Facility {
public:
    std::string_view name() const override { return "opener"; }
    // True means the command was recognised and answered, even when the answer is an error; false
    // leaves the answer to the shell. The address is therefore checked and refused here through
    // `respond`, and a successful launch answers null.
    bool call(FacilityCall& c) override {
        if (c.command != "open_url") return false;
        auto url = platform::string_argument(c.args.if_object(), "url");
        if (!url) {
            c.respond(std::unexpected("plugin:opener|open_url needs a url"));
            return true;
        }
        // Only mailto:, tel:, http:// and https:// addresses, through GIO.
        if (!opener_url_allowed(*url)) {
            c.respond(std::unexpected("Not allowed to open url " + *url));
            return true;
        }
        if (auto opened = c.window.app->launch_uri(*url); !opened) {
            c.respond(std::unexpected("failed to open " + *url + ": " + opened.error()));
        } else {
            c.respond(boost::json::value(nullptr));
        }
        return true;
    }
};

// --- 2. persisted key-value store ----------------------------------------------
// The native side reaches it through Application::store; the page has no
// store commands (the interface keeps its own data in local storage).
class StoreFacility final : public Facility {
public:
    // With no call() of its own, this facility inherits the one that returns false, so a page
    // command sent to it is reported as unsupported.
    std::string_view name() const override { return "store"; }
};

// --- 3. self-updater, 4. process control: start-up's (src/lib) -------------------

// --- 5. global shortcuts ----------------------------------------------------------
// Created with no shortcut; the bookmark hotkey registers through
// Application::register_shortcut.
class GlobalShortcutFacility final : public Facility {
public:
    std::string_view name() const override { return "global-shortcut"; }
    void install(FacilityHost&) override {
        // Must come before the first keybinder_bind. GtkShellApp::run installs the facilities
        // before it creates windows and runs the setup hook, so shortcuts registered from that
        // hook find keybinder ready.
        keybinder_init();
        // Match key presses by key code and modifiers: in the "cooked" mode
        // a Shift chord never matches a letter key.
        keybinder_set_use_cooked_accelerators(FALSE);
    }
};

// --- 6. native file dialogs ---------------------------------------------------------
// Set only through the automation command (QUORVANE_AUTOMATION=1); read and
// cleared by the next dialog. UI thread only.
std::optional<std::optional<std::string>> preset_answer;

// Answers "open" and "save" with a path, an array of paths, or null when nothing was chosen. A
// preset answer is given at once; otherwise call() shows a native dialog and returns while it is
// still open, and the response handler answers later.
class DialogFacility final : public Facility {
public:
    std::string_view name() const override { return "dialog"; }
    bool call(FacilityCall& c) override {
        if (c.command != "open" && c.command != "save") return false;
        if (preset_answer && automation_enabled()) {
            auto answer = std::move(*preset_answer);
            // Moving the value out leaves the outer optional engaged; without the reset the
            // following dialog would be answered from it too.
            preset_answer.reset();
            c.respond(answer ? boost::json::value(*answer) : boost::json::value(nullptr));
            return true;
        }
        const bool save = c.command == "save";
        const auto* opts = options_of(c.args);
        // Folder and multiple selection apply to "open" only; a save ignores both flags.
        const bool directory = !save && platform::flag_argument(opts, "directory");
        const bool multiple = !save && platform::flag_argument(opts, "multiple");
        const auto title = platform::string_argument(opts, "title");
        const GtkFileChooserAction action = save        ? GTK_FILE_CHOOSER_ACTION_SAVE
                                            : directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                        : GTK_FILE_CHOOSER_ACTION_OPEN;
        GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
            title ? title->c_str() : (save ? "Enregistrer" : "Ouvrir"), c.window.window, action,
            save ? "_Enregistrer" : "_Ouvrir", "_Annuler");
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
        gtk_file_chooser_set_select_multiple(chooser, multiple);
        if (save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
        if (auto def = platform::string_argument(opts, "defaultPath")) {
            std::filesystem::path p(*def);
            std::error_code ec;
            // An existing folder is simply opened. Any other path is split: saving to
            // "/home/u/clip.mp4" starts in "/home/u" with "clip.mp4" typed in, while opening
            // selects that file. The error_code overload keeps an unreadable path from throwing;
            // it then counts as not a folder.
            if (std::filesystem::is_directory(p, ec)) {
                gtk_file_chooser_set_current_folder(chooser, p.c_str());
            } else {
                if (p.has_parent_path()) gtk_file_chooser_set_current_folder(chooser, p.parent_path().c_str());
                if (save) {
                    gtk_file_chooser_set_current_name(chooser, p.filename().c_str());
                } else {
                    gtk_file_chooser_set_filename(chooser, p.c_str());
                }
            }
        }
        if (opts) {
            if (const auto* filters = opts->if_contains("filters"); filters && filters->is_array()) {
                for (const auto& f : filters->as_array()) {
                    const auto* fo = f.if_object();
                    // Malformed filters and extensions are skipped one by one, so a bad entry does
                    // not fail the whole dialog.
                    if (!fo) continue;
                    GtkFileFilter* filter = gtk_file_filter_new();
                    if (auto n = platform::string_argument(fo, "name")) gtk_file_filter_set_name(filter, n->c_str());
                    if (const auto* exts = fo->if_contains("extensions"); exts && exts->is_array()) {
                        for (const auto& e : exts->as_array()) {
                            if (!e.is_string()) continue;
                            // Extensions come without the dot: "mp4" becomes "*.mp4".
                            const std::string pattern = "*." + std::string(e.as_string());
                            gtk_file_filter_add_pattern(filter, pattern.c_str());
                        }
                    }
                    gtk_file_chooser_add_filter(chooser, filter); // takes the floating reference
                }
            }
        }
        // Carries its own copy of the responder, since the dialog outlasts this call. The handler
        // is a plain C callback that cannot capture, so the state travels as its data pointer.
        auto* pending = new Pending{c.respond, multiple};
        g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkNativeDialog* d, gint response, gpointer data) {
                             // Takes ownership back from the raw pointer, so the state is freed
                             // when the handler returns. This relies on the handler running once
                             // per dialog.
                             std::unique_ptr<Pending> p(static_cast<Pending*>(data));
                             boost::json::value result = nullptr;
                             if (response == GTK_RESPONSE_ACCEPT) {
                                 GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(d));
                                 boost::json::array paths;
                                 for (GSList* it = files; it; it = it->next) {
                                     paths.emplace_back(static_cast<char*>(it->data));
                                 }
                                 g_slist_free_full(files, g_free);
                                 // The shape follows the request, not the count: with "multiple",
                                 // one chosen file still gives an array of one. Without it the
                                 // answer is a bare string, or null if no path came back.
                                 if (p->multiple) {
                                     result = std::move(paths);
                                 } else if (!paths.empty()) {
                                     result = paths.front();
                                 }
                             }
                             p->respond(std::move(result));
                             // Drops the reference gtk_file_chooser_native_new returned; GTK does
                             // not own native dialogs, so without this each one would leak.
                             g_object_unref(d);
                         }),
                         pending);
        gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
        gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
        return true;
    }

private:
    struct Pending {
        Responder respond;
        bool multiple;
    };
};

// --- 7. file-system access for the interface (no path is granted) ---------------
class FileAccessSlot final : public Facility {
public:
    // Only reserves the name: it has no call(), so no file-system command is carried out for a
    // page.
    std::string_view name() const override { return "fs"; }
};

// --- 8. child-process spawner ---------------------------------------------------------
// External programs are resolved for the native side (Application::
// resolve_sidecar). The page may not run any program: the recorder runs
// ffmpeg natively, and a page-level "execute" would let any script run ffmpeg
// with arbitrary arguments.
class SpawnerSlot final : public Facility {
public:
    std::string_view name() const override { return "shell"; }
    bool call(FacilityCall& c) override {
        // These three get an explicit refusal, sent as an error reply; other command names fall
        // through to the shell's unsupported answer. Nothing is started on either path.
        if (c.command != "execute" && c.command != "open" && c.command != "spawn") return false;
        c.respond(std::unexpected("plugin:shell|" + std::string(c.command) +
                                  " is not available: pages cannot run programs"));
        return true;
    }
};

} // namespace

// The classes above are local to this file, so these factories are how start-up obtains them.
std::unique_ptr<Facility> make_opener_facility() { return std::make_unique<OpenerFacility>(); }
std::unique_ptr<Facility> make_store_facility() { return std::make_unique<StoreFacility>(); }
std::unique_ptr<Facility> make_global_shortcut_facility() { return std::make_unique<GlobalShortcutFacility>(); }
std::unique_ptr<Facility> make_dialog_facility() { return std::make_unique<DialogFacility>(); }
std::unique_ptr<Facility> make_file_access_slot() { return std::make_unique<FileAccessSlot>(); }
std::unique_ptr<Facility> make_spawner_slot() { return std::make_unique<SpawnerSlot>(); }

// Replaces a preset that has not been used yet. A nullopt path still engages the outer optional,
// so the next dialog answers null instead of opening; an empty outer optional means no preset.
// Without automation enabled, the dialog ignores the value.
void preset_next_dialog_answer(std::optional<std::string> path) { preset_answer = std::move(path); }

} // namespace quorvane::shell
