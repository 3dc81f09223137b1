#pragma once

namespace orvando {

class WaveStore;

// DC Adjust, on the calling thread (a job's worker): measures the mean of each channel over
// the whole wave, then subtracts it from every frame of the whole wave, selection or not.
// A cancelled measurement changes nothing. True when the new version was made.
bool DcAdjust(WaveStore& store);

}  // namespace orvando
