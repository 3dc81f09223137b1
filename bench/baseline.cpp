// The least work a stream edit that changes samples has to do: read the wave, turn every
// 16-bit sample into a float and back, write it out. The gap between this and a real edit is
// the engine's cost. `bench_baseline --peak IN` is the least a peak scan does: read and keep
// the largest and smallest sample (the magnitude is printed as peak=).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "sdk/block_processing.h"

namespace {

constexpr size_t kPieceBytes = 256 * 1024;
constexpr size_t kHeaderBytes = 44;

// Reads until `size` bytes or the end of the file; a short count means the end.
ssize_t ReadFull(int fd, uint8_t* buffer, size_t size) {
    size_t got = 0;
    while (got < size) {
        const ssize_t n = read(fd, buffer + got, size - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        got += size_t(n);
    }
    return ssize_t(got);
}

bool WriteFull(int fd, const uint8_t* buffer, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, buffer, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        buffer += n;
        size -= size_t(n);
    }
    return true;
}

// The same conversion the engine's reader and writer do, kept free of branches and aliasing
// so that gcc vectorises both loops, and built for AVX2 too as the engine's codec is.
ORVANDO_BLOCK_KERNEL void Decode(const int16_t* __restrict in, float* __restrict out, size_t n) {
    for (size_t i = 0; i < n; ++i)
        out[i] = float(in[i]);
}

ORVANDO_BLOCK_KERNEL void Encode(const float* __restrict in, int16_t* __restrict out, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        float v = in[i];
        v = v > -32768.0f ? v : -32768.0f;
        v = v < 32767.0f ? v : 32767.0f;
        out[i] = static_cast<int16_t>(v);
    }
}

// The extremes in integers: a float maximum would not vectorise without -ffast-math, and
// the limit is the least a scan must do.
struct Extremes {
    int16_t low = 0;
    int16_t high = 0;
};

ORVANDO_BLOCK_KERNEL Extremes Scan(const int16_t* __restrict in, size_t n, Extremes e) {
    int16_t low = e.low;
    int16_t high = e.high;
    for (size_t i = 0; i < n; ++i) {
        low = in[i] < low ? in[i] : low;
        high = in[i] > high ? in[i] : high;
    }
    return {low, high};
}

int Usage() {
    std::fprintf(stderr, "usage: bench_baseline IN OUT | bench_baseline --peak IN\n");
    return 2;
}

int ScanPeak(const char* path) {
    const int in = open(path, O_RDONLY);
    if (in < 0) {
        std::fprintf(stderr, "bench_baseline: %s: %s\n", path, std::strerror(errno));
        return 1;
    }
    auto samples = std::make_unique<int16_t[]>(kPieceBytes / 2);
    uint8_t header[kHeaderBytes];
    if (ReadFull(in, header, kHeaderBytes) != ssize_t(kHeaderBytes)) {
        std::fprintf(stderr, "bench_baseline: cannot read the header\n");
        return 1;
    }
    Extremes extremes;
    for (;;) {
        const ssize_t got = ReadFull(in, reinterpret_cast<uint8_t*>(samples.get()), kPieceBytes);
        if (got < 0) {
            std::fprintf(stderr, "bench_baseline: read: %s\n", std::strerror(errno));
            return 1;
        }
        extremes = Scan(samples.get(), size_t(got) / 2, extremes);
        if (size_t(got) < kPieceBytes) break;
    }
    close(in);
    std::printf("peak=%d\n", std::max(-int(extremes.low), int(extremes.high)));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--peak") == 0) return ScanPeak(argv[2]);
    if (argc != 3) return Usage();
    const int in = open(argv[1], O_RDONLY);
    if (in < 0) {
        std::fprintf(stderr, "bench_baseline: %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    const int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0) {
        std::fprintf(stderr, "bench_baseline: %s: %s\n", argv[2], std::strerror(errno));
        return 1;
    }
    auto samples = std::make_unique<int16_t[]>(kPieceBytes / 2);
    auto floats = std::make_unique<float[]>(kPieceBytes / 2);

    uint8_t header[kHeaderBytes];
    if (ReadFull(in, header, kHeaderBytes) != ssize_t(kHeaderBytes) ||
        !WriteFull(out, header, kHeaderBytes)) {
        std::fprintf(stderr, "bench_baseline: cannot copy the header\n");
        return 1;
    }
    for (;;) {
        const ssize_t got = ReadFull(in, reinterpret_cast<uint8_t*>(samples.get()), kPieceBytes);
        if (got < 0) {
            std::fprintf(stderr, "bench_baseline: read: %s\n", std::strerror(errno));
            return 1;
        }
        if (got == 0) break;
        const size_t n = size_t(got) / 2;
        Decode(samples.get(), floats.get(), n);
        Encode(floats.get(), samples.get(), n);
        if (!WriteFull(out, reinterpret_cast<const uint8_t*>(samples.get()), n * 2)) {
            std::fprintf(stderr, "bench_baseline: write: %s\n", std::strerror(errno));
            return 1;
        }
        if (size_t(got) < kPieceBytes) break;
    }
    if (close(out) != 0) {
        std::fprintf(stderr, "bench_baseline: close: %s\n", std::strerror(errno));
        return 1;
    }
    close(in);
    return 0;
}
