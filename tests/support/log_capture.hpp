#pragma once
// The log lines a test provokes, instead of standard output.

#include "base/logging.hpp"

#include <memory>
#include <string>
#include <vector>

namespace quorvane::log {

// While alive, events go to an in-memory list, filtered by `f`, instead of
// standard output. Lines have no time stamp and no colour:
// `LEVEL module: message key="value"`. Captures nest; the innermost wins.
class Capture {
public:
    explicit Capture(Filter f = Filter::default_filter());
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    std::vector<std::string> lines() const;

    class Lines;

private:
    std::shared_ptr<Lines> lines_;
};

} // namespace quorvane::log
