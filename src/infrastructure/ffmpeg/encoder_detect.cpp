/*
 * Finds out which encoders ffmpeg offers by running it as a child process. detect gathers the
 * output lines into one UTF-8 text for capabilities_in to search, while trial_encode looks only at
 * how the process ended. The list tells which encoders ffmpeg knows, the trial whether one works
 * on this machine.
 */
#include "infrastructure/ffmpeg/encoder_detect.hpp"

#include "base/unicode.hpp"
#include "infrastructure/ffmpeg/command_line.hpp"
#include "infrastructure/ffmpeg/sidecar.hpp"
#include "base/try.hpp"

namespace quorvane::infrastructure::ffmpeg {

namespace {

// The bytes as UTF-8, each malformed sequence replaced by U+FFFD.
void append_utf8(std::string& out, std::string_view bytes) {
    for (std::size_t pos = 0; pos < bytes.size();) {
        const std::size_t from = pos;
        const char32_t c = base::decode_scalar(bytes, pos);
        // A U+FFFD really present in the input decodes to the same scalar as a malformed sequence,
        // so the bytes read tell them apart.
        if (c == U'\uFFFD' && bytes.substr(from, pos - from) != "\xEF\xBF\xBD") {
            out += "\xEF\xBF\xBD";
        } else {
            out.append(bytes.substr(from, pos - from));
        }
    }
}

} // namespace

domain::EncoderCapabilities capabilities_in(std::string_view list) {
    auto has = [&](std::string_view name) { return list.find(name) != std::string_view::npos; };
    return {has("h264_nvenc"), has("h264_amf"), has("h264_qsv"), has("libx264")};
}

domain::Task<domain::EncoderCapabilities> FfmpegEncoderDetector::detect() {
    QV_CO_TRY(child, co_await spawn_ffmpeg(app_, list_encoders_arguments()));
    std::string text;
    while (auto ev = co_await (*child)->next_event()) {
        if (const auto* line = std::get_if<process::OutputLine>(&*ev)) {
            append_utf8(text, line->bytes);
            // The line break keeps the end of one line and the start of the next from joining into
            // an encoder name.
            text.push_back('\n');
        } else if (std::holds_alternative<process::Terminated>(*ev)) {
            break;
        }
    }
    co_return capabilities_in(text);
}

boost::asio::awaitable<bool> FfmpegEncoderDetector::trial_encode(domain::Encoder encoder) {
    auto child = co_await spawn_ffmpeg(app_, trial_encode_arguments(encoder));
    // An ffmpeg that cannot be started and an encode that fails give the caller the same answer.
    if (!child) co_return false;
    const auto done = co_await process::run_to_end(std::move(*child));
    co_return done.exit_code == 0;
}

} // namespace quorvane::infrastructure::ffmpeg
