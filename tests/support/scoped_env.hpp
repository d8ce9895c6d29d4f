#pragma once
// One environment variable set for the length of a scope.

#include <optional>
#include <string>

namespace quorvane::testing {

// Sets (or, with none, unsets) an environment variable for the helper's
// lifetime; the old value, or its absence, comes back afterwards.
class ScopedEnvVar {
public:
    ScopedEnvVar(std::string name, std::optional<std::string> value);
    ~ScopedEnvVar();
    ScopedEnvVar(const ScopedEnvVar&) = delete;
    ScopedEnvVar& operator=(const ScopedEnvVar&) = delete;

private:
    std::string name_;
    std::optional<std::string> previous_;
};

} // namespace quorvane::testing
