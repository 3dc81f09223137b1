// Peak cache files on arbitrary bytes: a bad cache is refused without allocating more than
// the file holds, and a good one restores entries, selection and the marks inside the wave.
#include <cstdlib>

#include "core/store/mark_list.h"
#include "core/store/peak_summary.h"
#include "core/store/selection_range.h"
#include "core/store/zoom_state.h"
#include "core/wave/wave_format_info.h"
#include "tests/fuzz/fuzz_file.h"

using namespace orvando;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = FuzzInputFile(data, size);
    MarkList marks;
    SelectionRange selection;
    ZoomState zoom;
    WaveFormatInfo format;
    // A length that matches the stored count half of the time, so both paths are taken.
    const uint32_t count =
        size >= 4 ? (data[0] | data[1] << 8 | data[2] << 16 | uint32_t(data[3]) << 24) : 0;
    format.SetLength((size & 1) && count < (1u << 26) ? count * 32 : 4096);
    PeakSummary peaks;
    peaks.Attach(&marks, &selection, &zoom, &format);
    peaks.IsCacheValid(path, path);
    if (peaks.LoadCache(path)) {
        if (peaks.Entries() != count || peaks.Filled() != count) std::abort();
        for (size_t i = 0; i < marks.GetCount(); ++i)
            if ((i > 0 && marks.GetAt(i - 1) > marks.GetAt(i)) ||
                marks.GetAt(i) > format.GetLength())
                std::abort();
    }
    size_t used = 0;
    MarkList raw;
    if (raw.Load(data, size, &used) && used > size) std::abort();
    return 0;
}
