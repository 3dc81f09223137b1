#pragma once

#include <cstdint>

namespace orvando {

// The document's player as the rest of the program drives it: the edit commands stop it,
// the view reads the play position for its cursor and sets the range a click or a drag
// chooses. Called on the user-interface thread; GetPosition is safe while playback runs.
class SoundPlayer {
  public:
    virtual ~SoundPlayer() = default;
    virtual void Stop() = 0;
    virtual void Play() = 0;
    // The frame being heard; 0 when nothing is attached.
    virtual uint32_t GetPosition() = 0;

    virtual bool IsPlaying() const = 0;
    // Whether the current playback loops, or the last one looped when stopped.
    virtual bool Loops() const = 0;
    // The range the next playback (or a running loop) covers, [a, b).
    virtual void SetRange(uint32_t a, uint32_t b) = 0;
};

}  // namespace orvando
