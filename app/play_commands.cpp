/*
 * Turns play command ids into calls on the player, setting the range to play from the document's
 * selection or whole length first where the command calls for it. The commands that set a new
 * range stop the player before they do so.
 */
#include "app/play_commands.h"

#include "app/orvando_doc.h"
#include "audio/wave_player.h"
#include "core/platform/command_ids.h"

namespace orvando {

// True means that the id is a play command, even when there is no wave to play; false is left for
// ids not handled here.
bool PlayCommands::Run(uint32_t id) {
    switch (id) {
        case cmdid::kPlay:
            if (doc_.HasWave()) player_.Play();
            return true;
        case cmdid::kStop:
        case cmd::kStopPlay:
            player_.Stop();
            return true;
        case cmdid::kPlayAll:
            player_.Stop();
            player_.SetRange(0, doc_.Store().Format().GetLength());
            // Going through kPlay brings its test for a wave along.
            Run(cmdid::kPlay);
            // Only a playback clears it again: a refused start must not leave it set.
            if (player_.IsPlaying()) player_.SetToEndOfFile();
            return true;
        case cmdid::kPlayLoop:
        case cmd::kLoopPlaySelection:
            player_.Stop();
            RangeFromSelection();
            player_.StartPlay(true);
            return true;
        case cmdid::kPlayRegion:
            if (!doc_.HasWave()) return true;
            player_.Stop();
            RangeFromSelection();
            player_.StartPlay(false);
            return true;
        case cmdid::kTakePlayRegion:
            // This sets the range without starting playback.
            player_.Stop();
            RangeFromSelection();
            doc_.Post(Target::View, cmd::kWaveChanged);
            return true;
        default:
            return false;
    }
}

void PlayCommands::RangeFromSelection() {
    const SelectionRange& selection = doc_.Store().Selection();
    // A selection from 1000 to 5000 plays just that part; equal ends, such as 0 and 0, give the
    // whole wave.
    if (selection.start != selection.end)
        player_.SetRange(selection.start, selection.end);
    else
        player_.SetRange(0, doc_.Store().Format().GetLength());
}

}  // namespace orvando
