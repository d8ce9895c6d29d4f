/*
 * The constructor reads the old value before it changes the variable, since getenv's pointer may
 * not survive setenv; the destructor puts it back or unsets the variable.
 */
#include "support/scoped_env.hpp"

#include <cstdlib>

namespace quorvane::testing {

ScopedEnvVar::ScopedEnvVar(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) previous_ = old;
    if (value)
        ::setenv(name_.c_str(), value->c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

ScopedEnvVar::~ScopedEnvVar() {
    if (previous_)
        ::setenv(name_.c_str(), previous_->c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

} // namespace quorvane::testing
