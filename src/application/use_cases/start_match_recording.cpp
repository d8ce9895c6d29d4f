#include "application/use_cases/match_recording.hpp"
#include "base/try.hpp"

#include <array>
#include <utility>

namespace quorvane::application {

using domain::Encoder;

namespace {

// The settings of the start, with "auto" replaced by the encoder to run.
boost::asio::awaitable<domain::Result<domain::StudioSettings>> ready_settings(
    std::shared_ptr<domain::StudioSettingsPort> settings_port, std::shared_ptr<domain::EncoderDetectorPort> detector) {
    QV_CO_TRY(settings, settings_port->load_settings());

    if (settings->encoder == domain::EncoderPreference::Auto) {
        QV_CO_TRY(offered, co_await detector->detect());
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
    co_return std::move(*settings);
}

} // namespace

// The recorder counts as busy while the settings are made ready, so a stop
// that arrives during a slow detection stops the capture once it exists.
boost::asio::awaitable<domain::Result<domain::Unit>> start_match_recording(
    std::string match_id, std::shared_ptr<domain::StudioSettingsPort> settings_port,
    std::shared_ptr<domain::EncoderDetectorPort> detector, std::shared_ptr<domain::RecorderPort> recorder) {
    domain::RecorderPort::PrepareStart prepare = [settings_port, detector] {
        return ready_settings(settings_port, detector);
    };
    co_return co_await recorder->start_prepared(match_id, std::move(prepare));
}

} // namespace quorvane::application
