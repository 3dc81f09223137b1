/*
 * Runs one display tick during playback: it reads the frames at the play position, feeds them to
 * the meters and the visual, and then lets the view follow. The draw flag comes from the settings
 * at construction and is written back by SetDrawing at each change. The meters, the visual and the
 * view callback are each skipped when not set.
 */
#include "view/play_monitor.h"

#include <algorithm>

#include "audio/sound_player.h"
#include "core/platform/command_ids.h"
#include "core/platform/poster.h"
#include "core/platform/profile.h"
#include "core/wave/wave_file_reader.h"
#include "view/level_meter_feed.h"

namespace orvando {

PlayMonitor::PlayMonitor(WaveFileReader& reader, Profile& settings, Poster& poster)
    : reader_(reader), settings_(settings), drawing_(settings.GetInt(kSection, kUseKey, 0) != 0) {
    ticker_.Setup(&poster, Target::VisualWindow, cmd::kMonitorTick, kTickMs);
}

void PlayMonitor::SetDrawing(bool on) {
    drawing_ = on;
    settings_.WriteInt(kSection, kUseKey, on ? 1 : 0);
}

void PlayMonitor::Tick() {
    if (!reader_.IsOpen() || !player_) return;
    std::atomic<int32_t>& busy = ticker_.Busy();
    // Raised after the early return and cleared on the one way out below, so it cannot stay set.
    busy.store(1);
    uint32_t count = kVisualFrames;
    const StereoFrame* frames = reader_.LockedRead(player_->GetPosition(), &count);
    // At the end of the wave the reader gives fewer frames; a picture always takes a whole
    // block, so the rest is silence.
    if (!frames || count < kVisualFrames) {
        // A null block counts as zero frames, so the copy is empty and the whole picture is
        // silence.
        const uint32_t have = frames ? count : 0;
        std::copy(frames, frames + have, padded_.begin());
        std::fill(padded_.begin() + have, padded_.end(), StereoFrame{0.0f, 0.0f});
        frames = padded_.data();
    }
    if (left_) left_->Feed(frames, kVisualFrames);
    if (right_) right_->Feed(frames, kVisualFrames);
    if (drawing_ && visual_ && target_) visual_->Draw(*target_, frames);
    reader_.Release();
    if (viewTick_) viewTick_();
    busy.store(0);
}

}  // namespace orvando
