/*
 * Asks ffmpeg which encoders it lists and whether one of them works, each through a child process
 * run to its end under the same deadline. detect() joins the printed lines into one UTF-8 text for
 * capabilities_in() to search, while trial_encode() looks at the exit code alone.
 */
#include "infrastructure/ffmpeg/encoder_detect.hpp"

#include "base/unicode.hpp"
#include "infrastructure/ffmpeg/command_line.hpp"
#include "infrastructure/ffmpeg/sidecar.hpp"
#include "base/logging.hpp"
#include "base/try.hpp"

#include <memory>

namespace quorvane::infrastructure::ffmpeg {

namespace {

// The bytes as UTF-8, each malformed sequence replaced by U+FFFD.
void append_utf8(std::string& out, std::string_view bytes) {
    for (std::size_t pos = 0; pos < bytes.size();) {
        const std::size_t from = pos;
        const char32_t c = base::decode_scalar(bytes, pos);
        // A genuine U+FFFD in the input decodes to the same value as a malformed sequence, so the
        // consumed bytes tell them apart. The loop relies on decode_scalar() moving pos forward.
        if (c == U'\uFFFD' && bytes.substr(from, pos - from) != "\xEF\xBF\xBD") {
            out += "\xEF\xBF\xBD";
        } else {
            out.append(bytes.substr(from, pos - from));
        }
    }
}

constexpr std::string_view kModule = "quorvane_lib::infrastructure::ffmpeg::encoder_detect";
constexpr std::string_view kTarget = "studio.encoders";

double seconds(std::chrono::milliseconds ms) { return static_cast<double>(ms.count()) / 1000.0; }

} // namespace

domain::EncoderCapabilities capabilities_in(std::string_view list) {
    // A plain substring search, so a name counts wherever it appears. The flags below are filled
    // by position and must follow the field order of EncoderCapabilities.
    auto has = [&](std::string_view name) { return list.find(name) != std::string_view::npos; };
    return {has("h264_nvenc"), has("h264_amf"), has("h264_qsv"), has("libx264")};
}

domain::Task<domain::EncoderCapabilities> FfmpegEncoderDetector::detect() {
    QV_CO_TRY(child, co_await spawn_ffmpeg(app_, list_encoders_arguments()));
    const auto done = co_await process::run_to_end(std::move(*child), options_.probe_deadline);
    if (done.timed_out) {
        // Lines that arrived before the deadline are dropped, so a partial list is not taken for a
        // full one.
        log::warn_t(kModule, kTarget, "ffmpeg encoder list did not end within {}s, killed; no encoder counts as offered",
                    seconds(options_.probe_deadline));
        co_return domain::EncoderCapabilities{};
    }
    std::string text;
    for (const auto& line : done.lines) {
        append_utf8(text, line.bytes);
        // The line break keeps the end of one line and the start of the next from forming a name
        // together.
        text.push_back('\n');
    }
    co_return capabilities_in(text);
}

boost::asio::awaitable<bool> FfmpegEncoderDetector::trial_encode(domain::Encoder encoder) {
    auto child = co_await spawn_ffmpeg(app_, trial_encode_arguments(encoder));
    // An ffmpeg that cannot be started counts as an encoder that does not work.
    if (!child) co_return false;
    const auto done = co_await process::run_to_end(std::move(*child), options_.probe_deadline);
    if (done.timed_out) {
        log::warn_t(kModule, kTarget, "trial encode with {} did not end within {}s, killed; counted as not working",
                    encoder_log_name(encoder), seconds(options_.probe_deadline));
        co_return false;
    }
    co_return done.exit_code == 0;
}

} // namespace quorvane::infrastructure::ffmpeg
