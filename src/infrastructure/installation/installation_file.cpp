/*
 * Finds, reads and checks the per-user installation settings. The path is built from the
 * environment, the file's mode and text are read, and the text is parsed into settings that hold
 * just the accepted values. Problems become warnings in the same result instead of errors, so the
 * caller gets usable settings in each case. The parsing takes text and a permission flag, and so
 * needs no file.
 */
#include "infrastructure/installation/installation_file.hpp"

#include <boost/json/parse.hpp>
#include <boost/json/value.hpp>

#include <array>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include <sys/stat.h>

namespace quorvane::infrastructure::installation {

namespace {

namespace json = boost::json;

// The keys copied out of `staticData`; others in that object are ignored without a warning.
constexpr std::array<std::string_view, 4> kStaticDataKeys{"dataDragon", "communityDragon", "medals", "wiki"};

std::string_view trim(std::string_view s) {
    constexpr std::string_view ws = " \t\r\n\f\v";
    const auto first = s.find_first_not_of(ws);
    // Blank text has to stop here, since substr would throw on npos. The result is a view into the
    // argument.
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(ws) - first + 1);
}

// An address the page may fetch from: http or https, nothing after the host
// that would turn the paths appended to it into something else.
bool usable_address(std::string_view url) {
    std::string_view rest;
    if (url.starts_with("https://")) rest = url.substr(8);
    else if (url.starts_with("http://")) rest = url.substr(7);
    else return false;
    if (rest.empty() || rest.front() == '/') return false;
    return rest.find_first_of("?#\\ \t\r\n\"'<>") == std::string_view::npos;
}

// Copies the address at `key` of `from` into `to`, or says why not.
void take_address(const json::object& from, std::string_view key, json::object& to, std::vector<std::string>& warnings,
                  const std::string& where) {
    const json::value* v = from.if_contains(key);
    // An absent key is normal and stays silent; a null is present but not a string, so it warns.
    if (!v) return;
    if (!v->is_string()) {
        warnings.push_back(where + ": `" + std::string(key) + "` is not a text; the default address is used");
        return;
    }
    std::string_view url = trim(std::string_view(v->as_string()));
    while (!url.empty() && url.back() == '/') url.remove_suffix(1);
    if (!usable_address(url)) {
        warnings.push_back(where + ": `" + std::string(key) + "` is not an http(s) address; the default is used");
        return;
    }
    to[key] = url;
}

} // namespace

// Each key is judged by itself: a bad one does not stop the others from being read. Only broken
// JSON or a root that is not an object ends the reading early.
InstallationSettings parse_installation_settings(std::string_view text, bool readable_by_others,
                                                 const std::string& shown_path) {
    InstallationSettings out;
    std::error_code ec;
    json::value root = json::parse(json::string_view(text.data(), text.size()), ec);
    // The parser's message names a position, never the text read.
    if (ec) {
        out.warnings.push_back(shown_path + " is not JSON (" + ec.message() + "); the defaults are used");
        return out;
    }
    if (!root.is_object()) {
        out.warnings.push_back(shown_path + " is not a JSON object; the defaults are used");
        return out;
    }
    const json::object& obj = root.as_object();
    take_address(obj, "serviceBaseUrl", out.page_settings, out.warnings, shown_path);

    // Taken as written, without the trimming and address check of the other addresses.
    if (const json::value* endpoint = obj.if_contains("updateEndpoint");
        endpoint && endpoint->is_string() && !endpoint->as_string().empty()) {
        out.update_endpoint = std::string(endpoint->as_string());
    }

    if (const json::value* token = obj.if_contains("writeToken")) {
        if (!token->is_string()) {
            out.warnings.push_back(shown_path + ": `writeToken` is not a text; no token is configured");
        } else if (auto t = trim(std::string_view(token->as_string())); !t.empty()) {
            out.page_settings["writeToken"] = t;
            // Other users' read access matters only once a token is really there.
            if (readable_by_others) {
                out.warnings.push_back(shown_path +
                                       " holds the write token and other users may read it (chmod 600 it)");
            }
        }
    }

    if (const json::value* sd = obj.if_contains("staticData")) {
        if (!sd->is_object()) {
            out.warnings.push_back(shown_path + ": `staticData` is not an object; the default addresses are used");
        } else {
            // Gathered apart, so that `staticData` reaches the page only with at least one usable
            // address in it.
            json::object hosts;
            for (std::string_view key : kStaticDataKeys)
                take_address(sd->as_object(), key, hosts, out.warnings, shown_path + ": staticData");
            if (!hosts.empty()) out.page_settings["staticData"] = std::move(hosts);
        }
    }
    return out;
}

std::optional<std::filesystem::path> installation_file_path(std::string_view identifier) {
    std::filesystem::path base;
    // Only an absolute XDG_CONFIG_HOME counts; an empty or relative one falls through to HOME.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::filesystem::path(home) / ".config";
    } else {
        return std::nullopt;
    }
    return base / std::string(identifier) / "installation.json";
}

InstallationSettings read_installation_settings(const std::filesystem::path& file) {
    struct stat st{};
    // When stat fails the file is taken as missing. One that exists but cannot be opened gives a
    // warning below.
    if (::stat(file.c_str(), &st) != 0) return {};
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        InstallationSettings out;
        out.warnings.push_back("cannot read " + file.string() + "; the defaults are used");
        return out;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // Mode 0640 sets this, 0600 does not.
    const bool others = (st.st_mode & (S_IRGRP | S_IROTH)) != 0;
    return parse_installation_settings(text.str(), others, file.string());
}

} // namespace quorvane::infrastructure::installation
