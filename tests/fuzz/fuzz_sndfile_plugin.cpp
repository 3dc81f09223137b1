// The FLAC, Ogg Vorbis, Opus and AIFF plug-in on arbitrary bytes, both ways: opened as a
// foreign file of one of its extensions, or saved from as if it were the editor's wave. The
// first byte chooses which; the rest is the file. No crash, no read outside a buffer, and a
// failed open leaves no wave behind.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sdk/host_window.h"
#include "sdk/kfm_plugin.h"
#include "tests/fuzz/fuzz_file.h"

namespace {

void Post(void*, uint32_t, int64_t) {}
void ShowMessage(void* context, const char*, int32_t) {
    ++*static_cast<int*>(context);
}

std::string Scratch(const char* suffix) {
    const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(dir) + "/orvando-fuzz-" + std::to_string(getpid()) + suffix;
}

}  // namespace

// libsndfile leaks its codec's state when it gives up on some malformed Ogg streams (sf_open
// fails, so there is nothing to close): leaks with the codec libraries on their stack are theirs.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libsndfile.so\nleak:libvorbis.so\nleak:libvorbisenc.so\nleak:libogg.so\n"
           "leak:libopus.so\nleak:libFLAC.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const char* const kExtensions[] = {".flac", ".ogg", ".opus", ".aiff"};
    const bool decodes = (data[0] & 4) == 0;
    const char* extension = kExtensions[data[0] & 3];
    const std::string& bytes = FuzzInputFile(data + 1, size - 1);
    // The plug-in picks its format by the name: the input goes under a name of its kind.
    const std::string input = Scratch(decodes ? extension : ".wav");
    const std::string output = Scratch(decodes ? "-out.wav" : extension);
    std::rename(bytes.c_str(), input.c_str());
    std::remove(output.c_str());

    int messages = 0;
    HostWindow window{&messages, &Post, &ShowMessage, nullptr};
    GetKfmDataFor(decodes ? 1 : 0);
    KfmInit record{nullptr, &window, output.c_str(), input.c_str()};
    if (Init(&record) != 0) {
        const int32_t failed = Process();
        // Whatever went wrong was told, and a failed open wrote no wave.
        if (failed != 0 && messages == 0) std::abort();
        if (decodes && failed != 0 && access(output.c_str(), F_OK) == 0) std::abort();
    } else if (messages == 0) {
        std::abort();  // a refusal says why
    }
    std::remove(input.c_str());
    std::remove(output.c_str());
    return 0;
}
