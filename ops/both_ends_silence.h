#pragma once

namespace orvando {

class BothEndsSilenceInsertParams;
class BothEndsSilenceDeleteParams;
class WaveStore;

// Both Ends Silence Delete, on the calling thread (a job's worker): a SilenceDetector pass
// over the whole wave with the dialog's values, then a run keeping the range it found. When
// nothing after the start of the sound rises above the end level, the sound is taken to run
// to the end of the wave. A cancelled detection changes nothing. True when a version was made.
bool BothEndsSilenceDelete(WaveStore& store, const BothEndsSilenceDeleteParams& params);

// Both Ends Silence Insert, on the calling thread: the dialog's seconds of silence before the
// first frame and after the last, at the wave's rate. True when a version was made.
bool BothEndsSilenceInsert(WaveStore& store, const BothEndsSilenceInsertParams& params);

}  // namespace orvando
