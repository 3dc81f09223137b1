#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace orvando::bench {

// What a recording of the numbered wave (each frame says its index) lost, repeated or put out
// of order. Frames that say no index are silence: before the first index they are the
// stack's start (`offset` is where the wave begins), between indexes they count as silent.
// The recording began before the playback and ended after it, so frames missing at either
// end of the `frames` played are lost too.
struct IndexTally {
    size_t offset = 0;
    uint64_t lost = 0, repeated = 0, disorder = 0, silent = 0;
};

// `indexAt(f)` is the index the f-th recorded frame says, or < 0 for none.
template <class IndexAt>
IndexTally TallyIndexes(size_t recorded, uint64_t frames, IndexAt indexAt) {
    IndexTally tally;
    long last = -1, first = -1;
    uint64_t pending = 0;
    for (size_t f = 0; f < recorded; ++f) {
        const long i = indexAt(f);
        if (i < 0) {
            if (last >= 0) ++pending;
            continue;
        }
        if (first < 0) {
            first = i;
            tally.offset = f;
        }
        if (last >= 0) {
            tally.silent += pending;
            if (i > last + 1) tally.lost += uint64_t(i - last - 1);
            if (i <= last) {
                tally.repeated += uint64_t(last - i + 1);
                ++tally.disorder;
            }
        }
        pending = 0;
        last = std::max(last, i);
    }
    if (first > 0) tally.lost += uint64_t(first);
    if (last + 1 < long(frames)) tally.lost += uint64_t(long(frames) - 1 - last);
    return tally;
}

}  // namespace orvando::bench
