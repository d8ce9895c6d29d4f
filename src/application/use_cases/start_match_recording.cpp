#include "application/use_cases/match_recording.hpp"

#include <array>
#include <utility>

namespace quorvane::application {

using domain::Encoder;

boost::asio::awaitable<domain::Result<domain::Unit>> start_match_recording(
    std::string match_id, std::shared_ptr<domain::StudioSettingsPort> settings_port,
    std::shared_ptr<domain::EncoderDetectorPort> detector, std::shared_ptr<domain::RecorderPort> recorder) {
    auto settings = settings_port->load_settings();
    if (!settings) co_return std::unexpected(settings.error());

    if (settings->encoder == domain::EncoderPreference::Auto) {
        auto offered = co_await detector->detect();
        if (!offered) co_return std::unexpected(offered.error());
        // Listed is not working: the list names hardware encoders whose
        // device or driver is missing, which would record an empty video.
        const std::array<std::pair<bool, Encoder>, 3> candidates{{
            {offered->nvenc, Encoder::Nvenc}, {offered->amf, Encoder::Amf}, {offered->qsv, Encoder::Qsv}}};
        settings->encoder = domain::EncoderPreference::X264;
        for (const auto& [listed, encoder] : candidates) {
            if (!listed) continue;
            const bool works = co_await detector->trial_encode(encoder);
            if (works) {
                settings->encoder = encoder == Encoder::Nvenc ? domain::EncoderPreference::Nvenc
                                    : encoder == Encoder::Amf ? domain::EncoderPreference::Amf
                                                              : domain::EncoderPreference::Qsv;
                break;
            }
        }
    }
    co_return co_await recorder->start(match_id, *settings);
}

} // namespace quorvane::application
