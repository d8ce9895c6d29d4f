#pragma once
// The error of every port operation, adapter and use case, and the error that
// commands send to the interface.

#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace quorvane::domain {

struct NotFound {};
struct InvalidRiotId { std::string text; };
struct InvalidPuuid { std::string text; };
struct InvalidMatchId { std::string text; };
struct Infrastructure { std::string text; };

class DomainError {
public:
    using Variant = std::variant<NotFound, InvalidRiotId, InvalidPuuid, InvalidMatchId, Infrastructure>;

    DomainError(Variant v) : v_(std::move(v)) {}
    DomainError(NotFound v) : v_(v) {}
    DomainError(InvalidRiotId v) : v_(std::move(v)) {}
    DomainError(InvalidPuuid v) : v_(std::move(v)) {}
    DomainError(InvalidMatchId v) : v_(std::move(v)) {}
    DomainError(Infrastructure v) : v_(std::move(v)) {}

    static DomainError not_found() { return DomainError(NotFound{}); }
    static DomainError infrastructure(std::string text) { return DomainError(Infrastructure{std::move(text)}); }

    const Variant& variant() const { return v_; }
    template <class T> bool is() const { return std::holds_alternative<T>(v_); }
    template <class T> const T* get_if() const { return std::get_if<T>(&v_); }

    // "not found", "invalid riot id: {}", "invalid puuid: {}",
    // "invalid match id: {}", "infrastructure failure: {}".
    std::string display() const;
    // Variant name with its text as a quoted, escaped string: Infrastructure("x").
    std::string debug() const;

    friend bool operator==(const DomainError& a, const DomainError& b) { return a.display() == b.display() && a.v_.index() == b.v_.index(); }

private:
    Variant v_;
};

template <class T>
using Result = std::expected<T, DomainError>;

inline std::unexpected<DomainError> infra(std::string text) {
    return std::unexpected(DomainError::infrastructure(std::move(text)));
}
inline std::unexpected<DomainError> not_found() { return std::unexpected(DomainError::not_found()); }

// The error a command sends to the interface, as one JSON string.
class CommandError {
public:
    enum class Kind { NotFound, InvalidRiotId, Internal };

    static CommandError not_found() { return CommandError(Kind::NotFound, {}); }
    static CommandError invalid_riot_id() { return CommandError(Kind::InvalidRiotId, {}); }
    static CommandError internal(std::string message) { return CommandError(Kind::Internal, std::move(message)); }

    // Statistics commands and get_current_summoner.
    static CommandError mapped(const DomainError& e);
    // Every other command that reports a DomainError.
    static CommandError display(const DomainError& e) { return internal(e.display()); }

    Kind kind() const { return kind_; }
    std::string text() const;

private:
    CommandError(Kind k, std::string m) : kind_(k), message_(std::move(m)) {}
    Kind kind_;
    std::string message_;
};

// A text in double quotes with quotes, backslashes and control characters
// escaped, as debug output and log lines show outside text.
std::string debug_quoted(std::string_view s);

inline constexpr const char* kInvalidRiotIdText = "Invalid Riot ID format \u2014 expected `gameName#tagLine`";

} // namespace quorvane::domain
