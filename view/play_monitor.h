#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "audio/tick_thread.h"
#include "sdk/stereo_frame.h"
#include "sdk/visual.h"

namespace orvando {

class Canvas;
class LevelMeterFeed;
class Poster;
class Profile;
class SoundPlayer;
class WaveFileReader;

// What playback shows besides the sound: every tick of its TickThread (cmd::kMonitorTick,
// posted to Target::VisualWindow every kTickMs while the player plays) takes the frames at
// the play position to the two level meters and the visual, then has the view move its play
// cursor. The window that receives the posts calls Tick on the user-interface thread. A tick
// allocates nothing. Nothing here is owned but the ticker.
class PlayMonitor {
  public:
    static constexpr uint32_t kTickMs = 26;
    // The draw flag, which also decides whether the visual window is shown.
    static constexpr const char* kSection = "VisualDlg";
    static constexpr const char* kUseKey = "Use";

    // `reader` is the store's play reader; the ticker posts through `poster`.
    PlayMonitor(WaveFileReader& reader, Profile& settings, Poster& poster);

    void SetPlayer(SoundPlayer* player) { player_ = player; }
    // Either may be nullptr: that channel is not shown.
    void SetMeters(LevelMeterFeed* left, LevelMeterFeed* right) {
        left_ = left;
        right_ = right;
    }
    // The visual the tick draws and the surface it copies its picture to; nullptr for none.
    void SetVisual(Visual* visual, Canvas* target) {
        visual_ = visual;
        target_ = target;
    }
    // What tells the view to move its play cursor (cmd::kPlayTick), after each tick.
    void SetViewTick(std::function<void()> tick) { viewTick_ = std::move(tick); }

    bool Drawing() const { return drawing_; }
    // Sets the draw flag and writes it to the settings.
    void SetDrawing(bool on);

    // Started and stopped by the player with playback.
    TickThread& Ticker() { return ticker_; }

    // One tick: nothing without an open play reader or a player.
    void Tick();

  private:
    WaveFileReader& reader_;
    Profile& settings_;
    SoundPlayer* player_ = nullptr;
    LevelMeterFeed* left_ = nullptr;
    LevelMeterFeed* right_ = nullptr;
    Visual* visual_ = nullptr;
    Canvas* target_ = nullptr;
    std::function<void()> viewTick_;
    bool drawing_ = false;
    TickThread ticker_;
    // The frames near the end of the wave, padded with silence to a whole picture.
    std::array<StereoFrame, kVisualFrames> padded_{};
};

}  // namespace orvando
