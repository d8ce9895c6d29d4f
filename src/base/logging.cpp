/*
 * Decides by module and level which events are written and turns each of those into one line of
 * text. Filter::parse() builds the rules that init() takes from the environment; write() checks
 * them, renders the event and hands the line to the spdlog logger. An installed sink takes the
 * place of both filter and logger. The shared state sits in one Global behind a reader-writer
 * lock: init(), install_sink() and remove_sink() take it exclusively, while enabled(), write() and
 * flush() share it and can run on several threads at once.
 */
#include "base/logging.hpp"

#include "base/unicode.hpp"

#include <boost/beast/core/string.hpp>
#include <spdlog/logger.h>
#include <spdlog/sinks/stdout_sinks.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>
#include <shared_mutex>

namespace quorvane::log {

namespace {

// A non-null `logger` marks init() as done; `filter` and `colour` are set under the same exclusive
// lock, so a reader finds either all three or none.
struct Global {
    std::shared_mutex mutex;
    std::optional<Filter> filter;            // set by init()
    std::shared_ptr<spdlog::logger> logger;  // set by init()
    bool colour = false;
    std::vector<std::shared_ptr<Sink>> sinks; // innermost last
};

// Never destroyed: worker threads may still log while static objects are
// torn down at process exit.
Global& global() {
    static Global* g = new Global;
    return *g;
}

std::string_view trim_ascii(std::string_view s) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

// False when the text is not a level; `out` is nullopt for off.
bool parse_level(std::string_view text, std::optional<Level>& out) {
    static constexpr std::pair<std::string_view, Level> names[] = {
        {"trace", Level::Trace}, {"debug", Level::Debug}, {"info", Level::Info},
        {"warn", Level::Warn}, {"error", Level::Error},
    };
    for (const auto& [name, level] : names) {
        if (boost::beast::iequals(text, name)) {
            out = level;
            return true;
        }
    }
    // An unknown word leaves `out` empty just as "off" does, so only the return value tells the
    // two apart.
    out.reset();
    return boost::beast::iequals(text, "off");
}

bool valid_target(std::string_view target) {
    if (target.empty()) return false;
    return std::all_of(target.begin(), target.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == ':' || c == '-' || c == '.';
    });
}

// The target "a::b" matches "a::b" (nothing left over) and "a::b::c" (rest "::c"), but not
// "a::bc", whose rest "c" does not start a new path segment.
bool target_matches(std::string_view target, std::string_view module) {
    if (!module.starts_with(target)) return false;
    const std::string_view rest = module.substr(target.size());
    return rest.empty() || rest.starts_with("::");
}

// Control characters are written as escapes so that every event stays on one
// line whatever text it carries. `quoted` also escapes '"' and '\'.
void append_escaped(std::string& out, std::string_view text, bool quoted) {
    for (const char ch : text) {
        // Unsigned, because bytes from 0x80 up would be negative in a signed char and pass the `<
        // 0x20` test; UTF-8 text goes through unchanged.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '\n': out += "\\n"; continue;
        case '\r': out += "\\r"; continue;
        case '\t': if (quoted) { out += "\\t"; continue; } break;
        case '"': if (quoted) { out += "\\\""; continue; } break;
        case '\\': if (quoted) { out += "\\\\"; continue; } break;
        default: break;
        }
        if ((c < 0x20 && c != '\t') || c == 0x7f) {
            out += fmt::format("\\u{{{:x}}}", c);
        } else {
            out += ch;
        }
    }
}

// "module: message key=\"value\"" (everything after the level).
std::string render_body(std::string_view module, std::string_view message, std::initializer_list<Field> fields) {
    std::string out;
    out.reserve(module.size() + message.size() + 16);
    out.append(module);
    out += ": ";
    append_escaped(out, message, false);
    for (const Field& f : fields) {
        out += ' ';
        out.append(f.key);
        out += "=\"";
        append_escaped(out, f.value, true);
        out += '"';
    }
    return out;
}

std::string time_stamp() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto micros = duration_cast<microseconds>(now.time_since_epoch()).count();
    std::time_t secs = static_cast<std::time_t>(micros / 1'000'000);
    long frac = static_cast<long>(micros % 1'000'000);
    // Division rounds towards zero, so a clock before 1970 gives a negative remainder: -1
    // microsecond is first 0 s and -1, then -1 s and 999999.
    if (frac < 0) { frac += 1'000'000; --secs; }
    std::tm tm{};
    gmtime_r(&secs, &tm);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:06}Z", tm.tm_year + 1900, tm.tm_mon + 1,
                       tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, frac);
}

std::string_view colour_code(Level level) {
    switch (level) {
    case Level::Trace: return "\x1b[35m";
    case Level::Debug: return "\x1b[34m";
    case Level::Info: return "\x1b[32m";
    case Level::Warn: return "\x1b[33m";
    case Level::Error: return "\x1b[31m";
    }
    return "";
}

spdlog::level::level_enum to_spdlog(Level level) {
    switch (level) {
    case Level::Trace: return spdlog::level::trace;
    case Level::Debug: return spdlog::level::debug;
    case Level::Info: return spdlog::level::info;
    case Level::Warn: return spdlog::level::warn;
    case Level::Error: return spdlog::level::err;
    }
    return spdlog::level::info;
}

} // namespace

// --- Filter -------------------------------------------------------------------

std::optional<Filter> Filter::parse(std::string_view directives) {
    Filter filter;
    std::map<std::string, std::optional<Level>, std::less<>> targets; // a later directive replaces an earlier one
    bool any = false;
    std::size_t start = 0;
    // `<=` lets an empty text or one ending in a comma yield a last empty piece, which is skipped.
    // "quorvane_lib=debug,info" has its comma at 18, so the second piece starts at 19; after it
    // `start` is 24, past the size of 23, and the loop ends.
    while (start <= directives.size()) {
        std::size_t comma = directives.find(',', start);
        if (comma == std::string_view::npos) comma = directives.size();
        const std::string_view piece = trim_ascii(directives.substr(start, comma - start));
        start = comma + 1;
        if (piece.empty()) continue;

        const std::size_t eq = piece.find('=');
        if (eq == std::string_view::npos) {
            std::optional<Level> level;
            // One bad piece rejects the whole text rather than leaving a filter that is only
            // partly what was asked for.
            if (!parse_level(piece, level)) return std::nullopt;
            filter.default_min_ = level;
        } else {
            const std::string_view target = trim_ascii(piece.substr(0, eq));
            std::optional<Level> level;
            if (!valid_target(target) || !parse_level(trim_ascii(piece.substr(eq + 1)), level)) return std::nullopt;
            targets.insert_or_assign(std::string(target), level);
        }
        any = true;
    }
    // Text with no directive in it, such as "" or ",,", counts as unparsable, which makes
    // filter_from_env() use the default.
    if (!any) return std::nullopt;

    for (auto& [target, min] : targets) filter.targeted_.push_back({target, min});
    // enabled() stops at the first match, so the most specific target has to come first. Ties do
    // not matter: two different targets of equal length cannot both be the start of one module
    // path.
    std::stable_sort(filter.targeted_.begin(), filter.targeted_.end(),
                     [](const Directive& a, const Directive& b) { return a.target.size() > b.target.size(); });
    return filter;
}

Filter Filter::default_filter() {
    // Dereferenced without a check, so kDefaultDirectives must stay parsable.
    static const Filter f = *parse(kDefaultDirectives);
    return f;
}

bool Filter::enabled(std::string_view module, Level level) const {
    for (const Directive& d : targeted_) {
        // The first match is final: a target set to off does not fall through to the default
        // level. The comparison relies on Level being declared from Trace up to Error.
        if (target_matches(d.target, module)) return d.min && level >= *d.min;
    }
    return default_min_ && level >= *default_min_;
}

Filter filter_from_env(const char* value) {
    if (value == nullptr || !base::is_valid_utf8(value)) return Filter::default_filter();
    if (auto parsed = Filter::parse(value)) return *std::move(parsed);
    return Filter::default_filter();
}

bool colour_enabled_from_env(const char* no_color_value) {
    if (no_color_value == nullptr || !base::is_valid_utf8(no_color_value)) return true;
    return *no_color_value == '\0';
}

// Names must not exceed five characters, since write() pads with `5 - name.size()`, which is
// unsigned and would wrap round.
std::string_view level_name(Level level) {
    switch (level) {
    case Level::Trace: return "TRACE";
    case Level::Debug: return "DEBUG";
    case Level::Info: return "INFO";
    case Level::Warn: return "WARN";
    case Level::Error: return "ERROR";
    }
    return "INFO";
}

// --- process-wide output ----------------------------------------------------------

void init() {
    Global& g = global();
    std::unique_lock lock(g.mutex);
    if (g.logger) return;
    Filter filter = filter_from_env(std::getenv(kFilterVariable));
    const bool colour = colour_enabled_from_env(std::getenv("NO_COLOR"));
    auto logger = std::make_shared<spdlog::logger>("quorvane", std::make_shared<spdlog::sinks::stdout_sink_mt>());
    // The line arrives complete, so the pattern adds nothing to it. The level lets everything
    // through because Filter has already decided, and each event is flushed as it is logged.
    logger->set_pattern("%v");
    logger->set_level(spdlog::level::trace);
    logger->flush_on(spdlog::level::trace);
    g.filter = std::move(filter);
    g.colour = colour;
    g.logger = std::move(logger);
}

bool enabled(std::string_view module, Level level) {
    Global& g = global();
    std::shared_lock lock(g.mutex);
    if (!g.sinks.empty()) return g.sinks.back()->enabled(module, level);
    return g.filter && g.filter->enabled(module, level);
}

// The filter is asked here too, since a caller may come without calling enabled() first.
void write(std::string_view module, Level level, std::string_view message, std::initializer_list<Field> fields) {
    Global& g = global();
    std::shared_lock lock(g.mutex);
    if (!g.sinks.empty()) {
        Sink& sink = *g.sinks.back();
        if (!sink.enabled(module, level)) return;
        std::string line(level_name(level));
        line += ' ';
        line += render_body(module, message, fields);
        // The shared lock is still held here, so a sink must not install or remove sinks from
        // within accept().
        sink.accept(std::move(line));
        return;
    }
    if (!g.logger || !g.filter || !g.filter->enabled(module, level)) return;

    const std::string_view name = level_name(level);
    std::string line = time_stamp();
    line += ' ';
    if (g.colour) line += colour_code(level);
    line.append(5 - name.size(), ' ');
    line += name;
    if (g.colour) line += "\x1b[0m";
    line += ' ';
    line += render_body(module, message, fields);
    // Passed as a string view and not as a format string, so braces in the message are written as
    // they are.
    g.logger->log(to_spdlog(level), spdlog::string_view_t(line.data(), line.size()));
}

void flush() {
    Global& g = global();
    std::shared_lock lock(g.mutex);
    if (g.logger) g.logger->flush();
    std::fflush(stdout);
}

// --- sinks ------------------------------------------------------------------------

void install_sink(std::shared_ptr<Sink> sink) {
    Global& g = global();
    std::unique_lock lock(g.mutex);
    g.sinks.push_back(std::move(sink));
}

// The exclusive lock waits for running writes, so once this returns no event is still being handed
// to the sink. Sinks may be removed in any order; one installed twice loses both entries.
void remove_sink(const std::shared_ptr<Sink>& sink) {
    Global& g = global();
    std::unique_lock lock(g.mutex);
    std::erase(g.sinks, sink);
}

} // namespace quorvane::log
