#pragma once

#include <cstdint>

#include "app/command_router.h"

namespace orvando {

class COrvandoDoc;
class WavePlayer;

// The play commands (Play, Stop, Play All, Play Loop, Play Region, Take Play Region) and the
// posted 156 (loop-play the selection) and 157 (stop), over the document's player. Their
// enable rules are the command table's. User-interface thread.
class PlayCommands : public CommandTarget {
  public:
    PlayCommands(COrvandoDoc& doc, WavePlayer& player) : doc_(doc), player_(player) {}
    PlayCommands(const PlayCommands&) = delete;
    PlayCommands& operator=(const PlayCommands&) = delete;

    bool Run(uint32_t id) override;

  private:
    // The selection when it is not empty, else the whole wave.
    void RangeFromSelection();

    COrvandoDoc& doc_;
    WavePlayer& player_;
};

}  // namespace orvando
