#pragma once
// The description of a body that is not well-formed JSON, for the text
// source: the first fault in reading order, as "EOF while parsing a list",
// "expected `,` or `}`", "trailing comma", "invalid escape", ...

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane::json {

struct SyntaxError {
    std::string message;
    std::size_t consumed;  // bytes up to and including the offending one
};

// None when the body is one well-formed JSON value with only whitespace
// around it. Iterative: any depth, one byte of memory per open bracket.
std::optional<SyntaxError> find_syntax_error(std::string_view body);

} // namespace quorvane::json
