/*
 * Keeps log lines in memory by installing a sink for as long as a capture object lives. The sink
 * locks its list on both append and read, so one thread may log while another reads.
 */
#include "support/log_capture.hpp"

#include <mutex>

namespace quorvane::log {

class Capture::Lines final : public Sink {
public:
    explicit Lines(Filter f) : filter_(std::move(f)) {}
    bool enabled(std::string_view module, Level level) const override { return filter_.enabled(module, level); }
    void accept(std::string line) override {
        std::lock_guard lock(mutex_);
        lines_.push_back(std::move(line));
    }
    // Hands out a copy, so lines logged later don't change a list already taken.
    std::vector<std::string> copy() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    const Filter filter_;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

Capture::Capture(Filter f) : lines_(std::make_shared<Lines>(std::move(f))) { install_sink(lines_); }

Capture::~Capture() { remove_sink(lines_); }

std::vector<std::string> Capture::lines() const { return lines_->copy(); }

} // namespace quorvane::log
