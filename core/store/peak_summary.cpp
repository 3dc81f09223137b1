/*
 * Condenses a stereo wave into 16-bit peaks and keeps them, with marks and selection, in a cache
 * file. Add gathers frames into spans of two blocks, and Append turns each full span into two
 * entries per channel, the maximum and then the minimum. Entries are written before filled_ is
 * raised, so CopyEntries sees only finished ones, while lock_ keeps it and SaveCache apart from a
 * reallocation. The expected entry count comes from the format and zoom given to Attach; without a
 * format it is 0.
 */
#include "core/store/peak_summary.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/platform/file.h"
#include "core/platform/file_system.h"
#include "core/store/mark_list.h"
#include "core/store/selection_range.h"
#include "core/store/zoom_state.h"
#include "core/wave/wave_format_info.h"

namespace orvando {
namespace {

// Limits before the cast, because converting a float outside the int16_t range is undefined: 40000
// becomes 32767. A NaN fails the first comparison and comes out as -32768.
int16_t Entry(float v) {
    v = v > -32768.0f ? v : -32768.0f;
    return static_cast<int16_t>(v < 32767.0f ? v : 32767.0f);
}

void Put32(std::vector<uint8_t>* out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint32_t Get32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Five 32-bit words; the stored marks follow, then all left entries, then all right ones.
constexpr size_t kCacheHead = 20;  // count, time, channel, start, end

}  // namespace

void PeakSummary::Attach(MarkList* marks, SelectionRange* selection, ZoomState* zoom,
                         WaveFormatInfo* format) {
    marks_ = marks;
    selection_ = selection;
    zoom_ = zoom;
    format_ = format;
}

void PeakSummary::Allocate(uint32_t entries) {
    std::lock_guard<std::mutex> guard(lock_);
    // Under the lock, so no copy is under way while the arrays are replaced, and set to 0 first,
    // so the next copy finds nothing until new entries are published.
    filled_.store(0, std::memory_order_release);
    entries_ = entries;
    left_.assign(entries ? size_t(entries) + 1 : 0, 0);
    right_.assign(left_.size(), 0);
    minLeft_ = minRight_ = maxLeft_ = maxRight_ = 0;
    spanCount_ = 0;
}

uint32_t PeakSummary::Block() const {
    return zoom_ && zoom_->block > 0 ? uint32_t(zoom_->block) : 32;
}

uint32_t PeakSummary::ExpectedEntries() const {
    // Rounds down: 1000 frames with a block of 32 give 31 entries.
    return format_ ? format_->GetLength() / Block() : 0;
}

void PeakSummary::Reset() {
    Allocate(ExpectedEntries());
}

void PeakSummary::Clear() {
    Allocate(0);
}

void PeakSummary::Append(float maximumLeft, float maximumRight, float minimumLeft,
                         float minimumRight) {
    uint32_t filled = filled_.load(std::memory_order_relaxed);
    // Each half has its own bounds check, so an odd entries_ can end on a maximum without its
    // minimum, and calls on a full summary change nothing.
    if (filled < entries_) {
        left_[filled] = Entry(maximumLeft);
        right_[filled] = Entry(maximumRight);
        ++filled;
    }
    if (filled < entries_) {
        left_[filled] = Entry(minimumLeft);
        right_[filled] = Entry(minimumRight);
        ++filled;
    }
    // The release order pairs with the acquire in CopyEntries: whoever sees the new count also
    // sees the entries below it.
    filled_.store(filled, std::memory_order_release);
}

namespace {

// Running minima and maxima of interleaved frames. Two frames (four floats) per SSE step with
// two independent accumulators: the plain loop stays scalar, because the compiler may not
// reorder a floating-point min/max reduction, and it dominated the peak scan.
void SpanMinMax(const float* s, uint32_t n, float* lo0, float* lo1, float* hi0, float* hi1) {
    uint32_t i = 0;
#if defined(__SSE2__)
    if (n >= 4) {
        __m128 loA = _mm_setr_ps(*lo0, *lo1, *lo0, *lo1), hiA = _mm_setr_ps(*hi0, *hi1, *hi0, *hi1);
        __m128 loB = loA, hiB = hiA;
        for (; i + 4 <= n; i += 4) {
            // Four frames per step: a holds the first two as left, right, left, right, and b the
            // next two.
            const __m128 a = _mm_loadu_ps(s + 2 * i), b = _mm_loadu_ps(s + 2 * i + 4);
            // The operand order matters: with a NaN the instruction returns its second operand, so
            // the running value survives, just as in the scalar loop below.
            loA = _mm_min_ps(a, loA);
            hiA = _mm_max_ps(a, hiA);
            loB = _mm_min_ps(b, loB);
            hiB = _mm_max_ps(b, hiB);
        }
        float lo[4], hi[4];
        // Folds both accumulators into one; lanes 0 and 2 are then left, 1 and 3 right.
        _mm_storeu_ps(lo, _mm_min_ps(loA, loB));
        _mm_storeu_ps(hi, _mm_max_ps(hiA, hiB));
        *lo0 = std::min(lo[0], lo[2]);
        *lo1 = std::min(lo[1], lo[3]);
        *hi0 = std::max(hi[0], hi[2]);
        *hi1 = std::max(hi[1], hi[3]);
    }
#endif
    // Takes the frames that do not fill a step: of 10 frames, the last 2.
    for (; i < n; ++i) {
        const float l = s[2 * i], r = s[2 * i + 1];
        *lo0 = l < *lo0 ? l : *lo0;
        *hi0 = l > *hi0 ? l : *hi0;
        *lo1 = r < *lo1 ? r : *lo1;
        *hi1 = r > *hi1 ? r : *hi1;
    }
}

}  // namespace

void PeakSummary::Add(const StereoFrame* frames, uint32_t count) {
    const uint32_t span = 2 * Block();
    // Reads the frames as one run of floats, which needs StereoFrame to be exactly left followed
    // by right.
    const float* s = &frames->left;
    while (count > 0) {
        // Stops at the end of the span. With a span of 64, 50 frames already counted and 100
        // coming in, the pieces are 14, 64 and 22, and the 22 wait for the next call. The block
        // size must stay the same while a span is open.
        const uint32_t n = std::min(count, span - spanCount_);
        SpanMinMax(s, n, &minLeft_, &minRight_, &maxLeft_, &maxRight_);
        spanCount_ += n;
        s += 2 * size_t(n);
        count -= n;
        if (spanCount_ == span) {
            Append(maxLeft_, maxRight_, minLeft_, minRight_);
            // Extremes start from 0 rather than from the first sample, so a span lying wholly
            // between 100 and 300 gives a maximum of 300 and a minimum of 0.
            minLeft_ = minRight_ = maxLeft_ = maxRight_ = 0;
            spanCount_ = 0;
        }
    }
}

// Returns how many entries were copied, which is fewer than count near the filled end and 0 beyond
// it. A null left or right skips that channel.
uint32_t PeakSummary::CopyEntries(uint32_t first, uint32_t count, int16_t* left,
                                  int16_t* right) const {
    std::lock_guard<std::mutex> guard(lock_);
    const uint32_t filled = filled_.load(std::memory_order_acquire);
    if (first >= filled) return 0;
    const uint32_t n = std::min(count, filled - first);
    if (left) std::memcpy(left, left_.data() + first, n * sizeof(int16_t));
    if (right) std::memcpy(right, right_.data() + first, n * sizeof(int16_t));
    return n;
}

// Compares only the entry count and the low 32 bits of the wave's modification time. LoadCache
// does not look at the time, so a stale cache is noticed only here.
bool PeakSummary::IsCacheValid(const std::string& cachePath, const std::string& wavePath) const {
    File file;
    uint8_t head[8];
    if (!file.Open(cachePath, File::Mode::Read) || file.ReadAt(0, head, 8) != 8) return false;
    const auto time = FileModTime(wavePath);
    return time && Get32(head + 4) == static_cast<uint32_t>(*time) &&
           Get32(head) == ExpectedEntries();
}

bool PeakSummary::LoadCache(const std::string& cachePath) {
    File file;
    if (!file.Open(cachePath, File::Mode::Read)) return false;
    // The head and the mark count say how long the file must be, and the wave's length how
    // many entries it may hold: nothing more is read or allocated until the file is exactly
    // that long, so a padded or lying cache costs no memory.
    uint8_t head[kCacheHead + 4];
    if (file.ReadAt(0, head, sizeof head) != sizeof head) return false;
    const uint32_t count = Get32(head);
    // In 64 bits, so a huge mark count cannot wrap around. With 2 marks and 1000 entries the file
    // must have 20 + 12 + 4000 = 4032 bytes.
    const uint64_t markBytes = 4 + 4 * uint64_t(Get32(head + kCacheHead));
    if (count != ExpectedEntries() || file.Size() != kCacheHead + markBytes + 4 * uint64_t(count))
        return false;
    std::vector<uint8_t> markData(static_cast<size_t>(markBytes));
    // Read into a local list, so a failed load leaves the attached marks as they were; they are
    // replaced only at the end.
    MarkList marks;
    size_t used = 0;
    if (file.ReadAt(kCacheHead, markData.data(), markData.size()) != markData.size() ||
        !marks.Load(markData.data(), markData.size(), &used))
        return false;
    marks.DropBeyond(format_ ? format_->GetLength() : 0);

    // Up to here a failure keeps the present peaks; from here on it leaves the summary empty.
    Allocate(count);
    // Like a run's writer: entries are written before `filled` moves on, so the view, which
    // copies only filled entries, needs no lock here.
    const uint64_t arrays = kCacheHead + markBytes;
    // The size in bytes of one channel's entries.
    const size_t half = 2 * size_t(count);
    if (count && (file.ReadAt(arrays, left_.data(), half) != half ||
                  file.ReadAt(arrays + half, right_.data(), half) != half)) {
        Clear();  // shortened while it was read
        return false;
    }
    // Every entry of a loaded cache can be drawn.
    filled_.store(count, std::memory_order_release);
    if (selection_) {
        selection_->channel = static_cast<int32_t>(Get32(head + 8));
        selection_->start = Get32(head + 12);
        selection_->end = Get32(head + 16);
    }
    if (marks_) *marks_ = marks;
    return true;
}

bool PeakSummary::SaveCache(const std::string& cachePath, const std::string& wavePath) const {
    std::vector<uint8_t> out;
    std::lock_guard<std::mutex> guard(lock_);
    // Stores all entries_ whatever filled_ says, and LoadCache marks them all as filled, so the
    // scan should be finished before saving.
    Put32(&out, entries_);
    Put32(&out, static_cast<uint32_t>(FileModTime(wavePath).value_or(0)));
    Put32(&out, selection_ ? static_cast<uint32_t>(selection_->channel) : 1);
    Put32(&out, selection_ ? selection_->start : 0);
    Put32(&out, selection_ ? selection_->end : 0);
    if (marks_) {
        marks_->Store(&out);
    } else {
        // A count of 0 keeps the layout that LoadCache expects when no marks are attached.
        Put32(&out, 0);
    }
    const size_t head = out.size();
    out.resize(head + 4 * size_t(entries_));
    if (entries_) {
        std::memcpy(out.data() + head, left_.data(), 2 * size_t(entries_));
        std::memcpy(out.data() + head + 2 * size_t(entries_), right_.data(), 2 * size_t(entries_));
    }
    File file;
    return file.Open(cachePath, File::Mode::CreateWrite) && file.Append(out.data(), out.size());
}

}  // namespace orvando
