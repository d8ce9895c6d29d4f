/*
 * Checks the shell's built-in configuration value by value, then the application context built
 * around it and the thread that build runs on. The AppConfig tests read one shared object through
 * app_config() and pin its windows, paths, updater key and icon, so changing a setting means
 * changing the matching expectation. The AppContext tests compare addresses to show that the
 * context points at the shared tables, and then hand it asset tables it must refuse. The
 * ContextThread tests run a builder on a dedicated thread and follow its result, error or
 * exception back to the caller.
 */
#include "shell/core/app_context.hpp"
#include "shell/core/config.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

namespace shell = quorvane::shell;

namespace {

// Each character adds six bits to buffer, and a byte is taken off as soon as eight are waiting.
// "TWFu" starts with 19 and 22, so buffer is 19 * 64 + 22 = 1238 with 12 bits held; 1238 >> 4 is
// 77, 'M', and 4 bits stay for the next byte. The first '=' ends decoding, and a character outside
// the alphabet, a newline included, throws.
std::string base64_decode(std::string_view in) {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    for (char c : in) {
        if (c == '=') break;
        const auto v = alphabet.find(c);
        if (v == std::string::npos) throw std::invalid_argument("not base64");
        // Bits already written out are not cleared. They drift off the top of the unsigned value,
        // and the 0xff mask hides those still present.
        buffer = (buffer << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((buffer >> bits) & 0xff);
        }
    }
    return out;
}

} // namespace

TEST(AppConfig, Identity) {
    const auto& c = shell::app_config();
    EXPECT_EQ(c.product_name, "Quorvane");
    EXPECT_EQ(c.version, "1.0.2");
    EXPECT_EQ(c.package.version, c.version);
    EXPECT_EQ(c.package.name, c.product_name);
    EXPECT_EQ(c.package.short_name, "quorvane");
    EXPECT_EQ(c.package.description, "Quorvane \u2014 tracker LoL : co-joueurs, lobby reveal, stats partag\u00e9es");
    EXPECT_EQ(c.package.authors.size(), 1u);
    // regex_match must cover the whole string, so the identifier needs at least two dot-separated
    // parts, each starting with a lowercase letter: "a.b1" would pass, "quorvane" alone would not.
    EXPECT_TRUE(std::regex_match(c.identifier, std::regex(R"([a-z][a-z0-9-]*(\.[a-z][a-z0-9-]*)+)"))) << c.identifier;
    EXPECT_FALSE(c.content_security_policy.has_value());
}

TEST(AppConfig, TwoWindowsInOrder) {
    const auto& c = shell::app_config();
    ASSERT_EQ(c.windows.size(), 2u);
    const auto& main = c.windows[0];
    const auto& overlay = c.windows[1];
    // Comparing addresses shows that the lookup returns the element inside c.windows, not a copy.
    // Label case counts, so "Main" finds nothing.
    EXPECT_EQ(c.window("main"), &main);
    EXPECT_EQ(c.window("overlay"), &overlay);
    EXPECT_EQ(c.window("Main"), nullptr);

    EXPECT_EQ(main.title, c.product_name);
    EXPECT_EQ(overlay.title, c.product_name + " Overlay");
    for (const auto* w : {&main, &overlay}) {
        EXPECT_EQ(w->url, "index.html");
        EXPECT_EQ(c.window_url(*w), "quorvane://localhost/index.html");
        EXPECT_TRUE(w->create);
        EXPECT_FALSE(w->decorations);
        EXPECT_TRUE(w->focusable && w->maximizable && w->minimizable && w->closable);
        EXPECT_FALSE(w->x || w->y || w->max_width || w->max_height);
        EXPECT_FALSE(w->center || w->fullscreen || w->maximized || w->always_on_bottom);
        EXPECT_TRUE(w->drag_drop_enabled && w->browser_accelerator_keys);
        EXPECT_FALSE(w->zoom_hotkeys_enabled || w->incognito || w->use_https_scheme || w->javascript_disabled);
    }

    // label, size, min size, visible, focus, transparent, shadow, on top, skip taskbar, resizable
    struct Expect {
        int w, h;
        std::optional<int> min_w, min_h;
        bool visible, focus, transparent, shadow, on_top, skip_taskbar, resizable;
    };
    // Expect is filled by position, so the seven flags must keep the order of the struct's
    // members. The two windows differ in every one of these fields, which is why they are not part
    // of the shared checks above.
    const std::pair<const shell::WindowConfig*, Expect> rows[] = {
        {&main, {1280, 800, 1200, 720, true, true, false, true, false, false, true}},
        {&overlay, {520, 96, std::nullopt, std::nullopt, false, false, true, false, true, true, false}},
    };
    for (const auto& [w, e] : rows) {
        SCOPED_TRACE(w->label);
        EXPECT_EQ(w->width, e.w);
        EXPECT_EQ(w->height, e.h);
        EXPECT_EQ(w->min_width, e.min_w);
        EXPECT_EQ(w->min_height, e.min_h);
        EXPECT_EQ(w->visible, e.visible);
        EXPECT_EQ(w->focus, e.focus);
        EXPECT_EQ(w->transparent, e.transparent);
        EXPECT_EQ(w->shadow, e.shadow);
        EXPECT_EQ(w->always_on_top, e.on_top);
        EXPECT_EQ(w->skip_taskbar, e.skip_taskbar);
        EXPECT_EQ(w->resizable, e.resizable);
    }
}

TEST(AppConfig, AssetProtocolAndInstallation) {
    const auto& c = shell::app_config();
    EXPECT_TRUE(c.asset_protocol.enabled);
    EXPECT_EQ(c.asset_protocol.scope_allow, (std::vector<std::string>{"$HOME/.quorvane/**", "$HOME\\.quorvane\\**"}));
    EXPECT_TRUE(c.asset_protocol.scope_deny.empty());
    // The result is the folder the allowed patterns start from, with $HOME filled in and the
    // trailing wildcard gone.
    EXPECT_EQ(shell::asset_scope_root("/home/ana"), std::filesystem::path("/home/ana/.quorvane"));

    EXPECT_EQ(c.external_bin, (std::vector<std::string>{"binaries/ffmpeg", "binaries/ffprobe"}));
    // The "binaries/" folder of the configured entry is dropped: "binaries/ffmpeg" is found
    // directly in the given program folder.
    EXPECT_EQ(shell::sidecar_path(c, "ffmpeg", "/opt/quorvane"), std::filesystem::path("/opt/quorvane/ffmpeg"));
    EXPECT_EQ(shell::sidecar_path(c, "ffprobe", "/opt/quorvane"), std::filesystem::path("/opt/quorvane/ffprobe"));
    // Only the exact bare name resolves. The configured path itself, its folder, a longer name and
    // the empty string all yield no path.
    for (std::string_view other : {"sh", "", "binaries/ffmpeg", "ffmpeg2", "binaries"})
        EXPECT_FALSE(shell::sidecar_path(c, other, "/opt/quorvane").has_value()) << other;
    EXPECT_EQ(c.icons.size(), 5u);
}

TEST(AppConfig, UpdaterSettings) {
    const auto& u = shell::app_config().updater;
    ASSERT_EQ(u.endpoints.size(), 1u);
    EXPECT_TRUE(std::regex_match(u.endpoints[0], std::regex(R"(https://[a-z0-9.-]+/updates/latest\.json)")));
    EXPECT_EQ(u.windows_install_mode, "passive");

    // A minisign public-key file: comment line with the key id, then the key
    // line ("Ed", 8-byte key id, 32-byte Ed25519 key).
    ASSERT_EQ(u.pubkey.size(), 152u);
    const std::string file = base64_decode(u.pubkey);
    std::smatch m;
    // The matches in m are iterators into file, so file has to be a named string that outlives
    // them.
    ASSERT_TRUE(std::regex_match(file, m, std::regex("untrusted comment: minisign public key: ([0-9A-F]{16})\n([A-Za-z0-9+/=]+)\n")))
        << file;
    const std::string key = base64_decode(m[2].str());
    ASSERT_EQ(key.size(), 42u);
    EXPECT_EQ(key.substr(0, 2), "Ed");
    std::string id_hex;
    for (int i = 9; i >= 2; --i) {  // the comment shows the key id as a little-endian number
        char buf[3];
        // Two digits and the terminating zero fill buf exactly. The cast keeps a byte of 0x80 or
        // more from being sign-extended, which would print as FFFFFF80 and be cut to "FF".
        std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned char>(key[i]));
        id_hex += buf;
    }
    EXPECT_EQ(id_hex, m[1].str());
}

TEST(AppConfig, DefaultWindowIcon) {
    const auto icon = shell::default_window_icon_rgba();
    ASSERT_EQ(icon.size(), 4096u);
    std::size_t opaque = 0, clear = 0;
    // Four bytes make a pixel, so 4096 bytes are 1024 pixels, and index 3 is the first alpha byte.
    // Partly transparent pixels count in neither total.
    for (std::size_t i = 3; i < icon.size(); i += 4) {
        opaque += icon[i] == 255;
        clear += icon[i] == 0;
    }
    // Both minimums together rule out a blank image as well as a solid block.
    EXPECT_GT(opaque, 50u);
    EXPECT_GT(clear, 50u);
}

TEST(AppContext, BuildsAroundTheEmbeddedAssets) {
    auto ctx = shell::app_context(shell::embedded_assets());
    // The streamed error() is evaluated only when the assertion fails. That matters because
    // reading the error of an expected that holds a value is undefined.
    ASSERT_TRUE(ctx.has_value()) << ctx.error();
    EXPECT_EQ(ctx->config, &shell::app_config());
    // The same data pointer means the context refers to the embedded table instead of a copy of
    // it.
    EXPECT_EQ(ctx->assets.data(), shell::embedded_assets().data());
    EXPECT_EQ(ctx->permissions, &shell::permission_table());
    EXPECT_EQ(ctx->package, &shell::app_config().package);
    EXPECT_EQ(ctx->default_icon_rgba.size(), 4096u);
}

TEST(AppContext, RefusesATableItCannotServe) {
    static const unsigned char b[] = {'x'};
    const shell::EmbeddedAsset no_page[] = {{"/assets/a.js", "text/javascript", b}};
    // This table does hold /index.html, so only its order is left to object to: "/i" sorts after
    // "/a".
    const shell::EmbeddedAsset unsorted[] = {{"/index.html", "text/html", b}, {"/assets/a.js", "text/javascript", b}};

    auto empty = shell::app_context({});
    ASSERT_FALSE(empty.has_value());
    EXPECT_EQ(empty.error(), "embedded assets hold no /index.html");
    auto missing = shell::app_context(no_page);
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error(), "embedded assets hold no /index.html");
    auto disorder = shell::app_context(unsorted);
    ASSERT_FALSE(disorder.has_value());
    EXPECT_EQ(disorder.error(), "embedded assets are not sorted by path");
}

TEST(ContextThread, RunsTheBuildOnAnEightMebibyteStack) {
    std::size_t stack = 0;
    bool other_thread = false;
    // Linux limits a thread name to 16 bytes with the terminating zero; "app-context-gen" has 15
    // characters and just fits.
    char name[16] = {};
    const pthread_t caller = pthread_self();
    // The lambda writes to this test's locals by reference from the other thread. They are read
    // only after the call has returned with the build's result.
    auto result = shell::build_context_on_dedicated_thread(shell::embedded_assets(), [&](auto assets) {
        pthread_getname_np(pthread_self(), name, sizeof name);
        pthread_attr_t attr;
        // If the attributes cannot be read, stack stays 0 and the size check below fails instead
        // of passing unnoticed.
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            pthread_attr_getstacksize(&attr, &stack);
            pthread_attr_destroy(&attr);
        }
        other_thread = !pthread_equal(caller, pthread_self());
        return shell::app_context(assets);
    });
    ASSERT_TRUE(result.has_value()) << result.error().message;
    EXPECT_TRUE(other_thread);
    EXPECT_GE(stack, shell::kContextThreadStackSize);
    EXPECT_STREQ(name, "app-context-gen");
}

TEST(ContextThread, ReportsAFailedOrThrowingBuild) {
    auto failed = shell::build_context_on_dedicated_thread(
        {}, [](auto) -> std::expected<shell::AppContext, std::string> { return std::unexpected(std::string("no page")); });
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().kind, shell::ContextFailure::BuildFailed);
    EXPECT_EQ(failed.error().message, "building the application context failed: no page");

    // An exception leaving a thread's function would end the process, so it has to be caught on
    // that thread. It arrives here as the same BuildFailed kind, with what() in the place of the
    // returned error text.
    auto thrown = shell::build_context_on_dedicated_thread(
        {}, [](auto) -> std::expected<shell::AppContext, std::string> { throw std::runtime_error("boom"); });
    ASSERT_FALSE(thrown.has_value());
    EXPECT_EQ(thrown.error().kind, shell::ContextFailure::BuildFailed);
    EXPECT_EQ(thrown.error().message, "building the application context failed: boom");

    // Without a builder argument the real app_context runs, and its own message appears behind the
    // same prefix.
    auto real = shell::build_context_on_dedicated_thread({});
    ASSERT_FALSE(real.has_value());
    EXPECT_EQ(real.error().message, "building the application context failed: embedded assets hold no /index.html");
}

TEST(ContextThread, ThreadThatCannotBeCreatedIsReported) {
    bool ran = false;
    std::string error;
    // 64 TiB of stack: no machine maps that.
    EXPECT_FALSE(shell::run_on_thread_with_stack(std::size_t{1} << 46, [&] { ran = true; }, error));
    EXPECT_FALSE(ran);
    EXPECT_FALSE(error.empty());

    // The same flag is reused, so the failing call must come first: ran is still false here and
    // turns true only if this thread really runs.
    EXPECT_TRUE(shell::run_on_thread_with_stack(shell::kContextThreadStackSize, [&] { ran = true; }, error));
    EXPECT_TRUE(ran);
}
