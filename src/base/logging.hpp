#pragma once
// Structured logging: one line per event on standard output with a time
// stamp, the level, the module path of the code that wrote it, the message
// and the event's fields. Which events are written is decided by a directive
// filter on the module path, before any formatting happens.

#include <fmt/format.h>

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvane::log {

enum class Level { Trace, Debug, Info, Warn, Error };

struct Field {
    std::string_view key;
    std::string value;
};

// The name of the environment variable holding the filter directives.
inline constexpr const char* kFilterVariable = "QUORVANE_LOG";
inline constexpr const char* kDefaultDirectives = "quorvane_lib=debug,info";

// A directive filter such as "quorvane_lib=debug,info": comma-separated
// directives, each `target=level` or a bare `level` (the default for every
// module). A target matches its own module and the modules below it on `::`
// boundaries; the longest matching target decides. Levels are trace, debug,
// info, warn, error and off, in any letter case. Without a bare level,
// modules that no target matches are off.
class Filter {
public:
    static std::optional<Filter> parse(std::string_view directives);
    static Filter default_filter();
    bool enabled(std::string_view module, Level level) const;

private:
    struct Directive {
        std::string target;
        std::optional<Level> min; // nullopt: off
    };
    Filter() = default;
    std::vector<Directive> targeted_; // longest target first
    std::optional<Level> default_min_;
};

// The filter for a value of the filter variable (null when unset): the
// default filter when it is unset, not valid UTF-8 or not parsable.
Filter filter_from_env(const char* value);

// Installs the process-wide output: filter from the environment, colour
// unless NO_COLOR is set and non-empty, standard output. Only the first call
// has an effect; events written before it are dropped.
void init();

// The NO_COLOR rule: colour unless the value is set, valid UTF-8 and not empty.
bool colour_enabled_from_env(const char* no_color_value);

bool enabled(std::string_view module, Level level);
void write(std::string_view module, Level level, std::string_view message,
           std::initializer_list<Field> fields = {});
void flush();

// "TRACE", "DEBUG", "INFO", "WARN", "ERROR".
std::string_view level_name(Level level);

namespace detail {
template <class... A>
void emit(std::string_view module, Level level, std::string_view target_field,
          fmt::format_string<A...> f, A&&... args) {
    if (!enabled(module, level)) return;
    const std::string message = fmt::format(f, std::forward<A>(args)...);
    if (target_field.empty()) {
        write(module, level, message);
    } else {
        write(module, level, message, {Field{"target", std::string(target_field)}});
    }
}
} // namespace detail

template <class... A>
void trace(std::string_view module, fmt::format_string<A...> f, A&&... args) {
    detail::emit(module, Level::Trace, {}, f, std::forward<A>(args)...);
}
template <class... A>
void debug(std::string_view module, fmt::format_string<A...> f, A&&... args) {
    detail::emit(module, Level::Debug, {}, f, std::forward<A>(args)...);
}
template <class... A>
void info(std::string_view module, fmt::format_string<A...> f, A&&... args) {
    detail::emit(module, Level::Info, {}, f, std::forward<A>(args)...);
}
template <class... A>
void warn(std::string_view module, fmt::format_string<A...> f, A&&... args) {
    detail::emit(module, Level::Warn, {}, f, std::forward<A>(args)...);
}
template <class... A>
void error(std::string_view module, fmt::format_string<A...> f, A&&... args) {
    detail::emit(module, Level::Error, {}, f, std::forward<A>(args)...);
}

// The same with the field target="<target_field>" (studio.watcher, ...).
template <class... A>
void debug_t(std::string_view module, std::string_view target_field, fmt::format_string<A...> f, A&&... args) {
    detail::emit(module, Level::Debug, target_field, f, std::forward<A>(args)...);
}
template <class... A>
void info_t(std::string_view module, std::string_view target_field, fmt::format_string<A...> f, A&&... args) {
    detail::emit(module, Level::Info, target_field, f, std::forward<A>(args)...);
}
template <class... A>
void warn_t(std::string_view module, std::string_view target_field, fmt::format_string<A...> f, A&&... args) {
    detail::emit(module, Level::Warn, target_field, f, std::forward<A>(args)...);
}
template <class... A>
void error_t(std::string_view module, std::string_view target_field, fmt::format_string<A...> f, A&&... args) {
    detail::emit(module, Level::Error, target_field, f, std::forward<A>(args)...);
}

// A replacement for standard output (the tests' log capture): while
// installed, every event goes to the innermost sink, which decides by its own
// filter. Lines have no time stamp and no colour:
// `LEVEL module: message key="value"`.
class Sink {
public:
    virtual ~Sink() = default;
    virtual bool enabled(std::string_view module, Level level) const = 0;
    // May be called from any thread at once.
    virtual void accept(std::string line) = 0;
};
void install_sink(std::shared_ptr<Sink> sink);
void remove_sink(const std::shared_ptr<Sink>& sink);

} // namespace quorvane::log
