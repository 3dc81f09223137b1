// Customize set files and the archive form under them, on arbitrary bytes: no crash, no
// read past the end, and a set that was read writes back to bytes that read as the same set.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/platform/archive.h"
#include "view/customize_set.h"

using namespace orvando;

namespace {

// Reads fields in a pattern the input's first byte picks until one fails; a failed reader
// must stay failed and keep its position.
void ReadFieldsUntilFailure(const uint8_t* data, size_t size) {
    if (size == 0) return;
    const uint8_t pattern = data[0];
    ArchiveReader reader(data + 1, size - 1);
    size_t before = reader.Remaining();
    for (unsigned step = 0; reader.Ok(); ++step) {
        int32_t i;
        uint32_t u;
        double d;
        std::string s;
        bool ok = false;
        switch ((pattern >> (2 * (step % 4))) & 3) {
            case 0:
                ok = reader.Int32(&i);
                break;
            case 1:
                ok = reader.UInt32(&u);
                break;
            case 2:
                ok = reader.Double(&d);
                break;
            case 3:
                ok = reader.String(&s);
                break;
        }
        const size_t after = reader.Remaining();
        // Every field takes at least a byte; a failed read takes none and stays failed.
        if (ok ? after >= before : after != before || reader.Ok()) std::abort();
        before = after;
    }
    std::string s = "kept";
    if (reader.String(&s) || s != "kept") std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ReadFieldsUntilFailure(data, size);

    // An exact copy of the input, so that reading one byte too far is caught.
    const std::vector<uint8_t> bytes(data, data + size);
    CustomizeSet set;
    if (!set.FromBytes(bytes)) {
        if (!(set == CustomizeSet())) std::abort();
        return 0;
    }
    const std::vector<uint8_t> written = set.ToBytes();
    // Only a 16-bit length of 0xFFFE is written longer (in the 32-bit form) than it was read.
    if (written.size() > size + 4) std::abort();
    CustomizeSet again;
    if (!again.FromBytes(written) || !(again == set)) std::abort();
    if (again.ToBytes() != written) std::abort();
    return 0;
}
