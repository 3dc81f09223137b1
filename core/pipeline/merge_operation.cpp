/*
 * Passes the parts outside the overlap to the writer unchanged and blends the overlap with a
 * linear fade.
 */
#include "core/pipeline/merge_operation.h"

#include "core/wave/wave_file_writer.h"

namespace orvando {

void MergeOperation::PassFirst(const StereoFrame* frames, uint32_t count, uint32_t) {
    sink->Write(frames, count);
}

void MergeOperation::PassSecond(const StereoFrame* frames, uint32_t count, uint32_t) {
    sink->Write(frames, count);
}

void CrossFadeMerge::Combine(StereoFrame* document, const StereoFrame* other, uint32_t count,
                             uint32_t position) {
    for (uint32_t i = 0; i < count; ++i) {
        // With overlapLength 4, t runs 0, 0.25, 0.5, 0.75: the first frame is all document, and
        // the other wave never quite reaches full weight inside the overlap.
        const double t = double(position + i) / double(overlapLength);
        document[i].left = static_cast<float>((1 - t) * document[i].left + t * other[i].left);
        document[i].right = static_cast<float>(t * other[i].right + (1 - t) * document[i].right);
    }
    sink->Write(document, count);
}

}  // namespace orvando
