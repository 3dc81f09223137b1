/*
 * Converts between the sample bytes of a wave and stereo float frames on the 16-bit scale, where
 * full scale is 32768. DecodeFrames copies a mono sample to both sides; EncodeFrames truncates
 * towards zero and clips for the integer formats, and averages the sides for mono. For 24 bits the
 * AVX2 functions go first where the CPU has them and return the index at which the scalar loops
 * carry on.
 */
#include "core/wave/sample_codec.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "sdk/block_processing.h"

namespace orvando {
namespace {

// Truncation with clipping, written branch-free so that gcc vectorises the loops; a NaN
// lands on the lower bound instead of being undefined.
inline float Clamp(float v, float lo, float hi) {
    // A NaN fails this comparison and so becomes lo; with the operands swapped (v < lo ? lo : v)
    // it would pass through into the integer casts.
    v = v > lo ? v : lo;
    return v < hi ? v : hi;
}

inline int32_t Read24(const uint8_t* p) {
    uint32_t u = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
    // Moving bit 23 into the sign bit and shifting back extends the sign: bytes 00 00 80 become
    // 0x80000000, then -8388608.
    return static_cast<int32_t>(u << 8) >> 8;
}

inline void Write24(uint8_t* p, int32_t v) {
    auto u = static_cast<uint32_t>(v);
    p[0] = static_cast<uint8_t>(u);
    p[1] = static_cast<uint8_t>(u >> 8);
    p[2] = static_cast<uint8_t>(u >> 16);
}

// Takes a signed value in 8-bit steps and moves it to the unsigned form with silence at 128;
// values outside -128 … 127 saturate here.
inline uint8_t To8(int32_t t) {
    if (t > 127) return 255;
    if (t < -128) return 0;
    return static_cast<uint8_t>(t + 128);
}

// Both sides as integers for the mono averages; the limit keeps absurd floats defined.
inline int64_t Trunc64(float v) {
    // At this limit the sum of two sides still fits easily into 64 bits.
    return static_cast<int64_t>(Clamp(v, -1e12f, 1e12f));
}

// Three-byte samples defeat the compiler's vectoriser, so the AVX2 loops are written out:
// the byte shuffle puts each sample into the top of a 32-bit lane (sign extension by an
// arithmetic shift), and back. Each step does what the scalar loop does per sample, in the
// same order of operations, so the bytes and floats are the same on every CPU. A step reads
// or writes 4 bytes past its 8 samples: the loops stop early enough for that.
#if defined(__x86_64__) && defined(__GNUC__) && defined(__ELF__) && !defined(__SANITIZE_THREAD__)
#define ORVANDO_CODEC_AVX2 1

bool HasAvx2() {
    // The CPU is asked once, on the first call.
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

__attribute__((target("avx2"))) inline __m256i Load24(const uint8_t* p) {
    // An index of -1 yields a zero byte, so each sample arrives multiplied by 256 and the final
    // shift takes that out again. The shuffle works within 128-bit halves, hence samples 0 to 3
    // and 4 to 7 are loaded separately.
    const __m256i spread = _mm256_setr_epi8(-1, 0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11,
                                            -1, 0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11);
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 12));
    const __m256i both = _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
    return _mm256_srai_epi32(_mm256_shuffle_epi8(both, spread), 8);
}

// Samples 0 … return value of `n` decoded; the caller does the rest.
__attribute__((target("avx2"))) size_t Decode24Avx2(const uint8_t* in, float* out, size_t n,
                                                    bool mono) {
    // 1/256 brings 24-bit values to the 16-bit scale. It is exact, because a float holds every
    // 24-bit integer.
    const __m256 scale = _mm256_set1_ps(0.00390625f);
    size_t i = 0;
    // A step touches 28 bytes, more than nine samples, so ten must remain. With n = 17 one step
    // runs and 8 is returned, leaving nine samples to the caller.
    for (; i + 10 <= n; i += 8) {
        const __m256 v = _mm256_mul_ps(_mm256_cvtepi32_ps(Load24(in + 3 * i)), scale);
        if (mono) {
            // Unpacking doubles samples within each half: a holds 0 0 1 1 | 4 4 5 5 and b holds 2
            // 2 3 3 | 6 6 7 7. The permutes then join the low halves (0 to 3) and the high halves
            // (4 to 7) in order.
            const __m256 a = _mm256_unpacklo_ps(v, v), b = _mm256_unpackhi_ps(v, v);
            _mm256_storeu_ps(out + 2 * i, _mm256_permute2f128_ps(a, b, 0x20));
            _mm256_storeu_ps(out + 2 * i + 8, _mm256_permute2f128_ps(a, b, 0x31));
        } else {
            _mm256_storeu_ps(out + i, v);
        }
    }
    return i;
}

__attribute__((target("avx2"))) size_t Encode24Avx2(const float* in, uint8_t* out, size_t n) {
    const __m256 scale = _mm256_set1_ps(256.0f);
    const __m256 lo = _mm256_set1_ps(-8388608.0f), hi = _mm256_set1_ps(8388607.0f);
    const __m256i pack = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0,
                                          1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    size_t i = 0;
    for (; i + 10 <= n; i += 8) {
        // max(v, lo) and min(v, hi) are Clamp's comparisons, a NaN included.
        __m256 v = _mm256_mul_ps(_mm256_loadu_ps(in + i), scale);
        v = _mm256_min_ps(_mm256_max_ps(v, lo), hi);
        // After the clipping the top byte of a lane holds nothing but sign bits, so dropping it
        // loses nothing.
        const __m256i t = _mm256_shuffle_epi8(_mm256_cvttps_epi32(v), pack);
        // Each store writes 12 sample bytes and 4 zeros. The second must follow the first, as it
        // overwrites those zeros; its own zeros fall on samples that are encoded later.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * i), _mm256_castsi256_si128(t));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * i + 12),
                         _mm256_extracti128_si256(t, 1));
    }
    return i;
}
#endif

// Writes the frames as one run of floats, so left and right must lie next to each other in
// StereoFrame. Any channel count but 2 is read as mono, and the input must not overlap the output.
template <typename Sample, typename Convert>
void DecodeAll(uint32_t channels, const uint8_t* __restrict in, StereoFrame* __restrict out,
               size_t frames, Convert convert) {
    const auto* s = reinterpret_cast<const Sample*>(in);
    float* __restrict o = &out->left;
    if (channels == 2) {
        for (size_t i = 0; i < frames * 2; ++i)
            o[i] = convert(s[i]);
    } else {
        for (size_t i = 0; i < frames; ++i)
            o[2 * i] = o[2 * i + 1] = convert(s[i]);
    }
}

}  // namespace

uint32_t BytesPerSample(SampleEncoding encoding) {
    switch (encoding) {
        case SampleEncoding::UInt8:
            return 1;
        case SampleEncoding::Int16:
            return 2;
        case SampleEncoding::Int24:
            return 3;
        default:
            return 4;
    }
}

ORVANDO_BLOCK_KERNEL void DecodeFrames(SampleEncoding encoding, uint32_t channels,
                                       const uint8_t* in, StereoFrame* out, size_t frames) {
    switch (encoding) {
        case SampleEncoding::UInt8:
            // Silence is 128: byte 0 gives -32768 and byte 255 gives 32512.
            DecodeAll<uint8_t>(channels, in, out, frames,
                               [](uint8_t v) { return (int32_t(v) - 128) * 256.0f; });
            break;
        case SampleEncoding::Int16:
            DecodeAll<int16_t>(channels, in, out, frames, [](int16_t v) { return float(v); });
            break;
        case SampleEncoding::Int24: {
            float* o = &out->left;
            // Counts samples read, not floats written: for mono the output holds twice as many.
            const size_t n = channels == 2 ? frames * 2 : frames;
            size_t i = 0;
#if defined(ORVANDO_CODEC_AVX2)
            if (HasAvx2()) i = Decode24Avx2(in, o, n, channels != 2);
#endif
            if (channels == 2) {
                for (; i < n; ++i)
                    o[i] = Read24(in + 3 * i) * 0.00390625f;
            } else {
                for (; i < n; ++i)
                    o[2 * i] = o[2 * i + 1] = Read24(in + 3 * i) * 0.00390625f;
            }
            break;
        }
        case SampleEncoding::Float16:
            // These are 32-bit floats already on the 16-bit scale, so stereo is a plain copy,
            // skipped when the caller decodes in place.
            if (channels == 2 && reinterpret_cast<const uint8_t*>(out) != in) {
                std::memcpy(out, in, frames * sizeof(StereoFrame));
            } else if (channels == 1) {
                DecodeAll<float>(channels, in, out, frames, [](float v) { return v; });
            }
            break;
        case SampleEncoding::FloatUnit:
            DecodeAll<float>(channels, in, out, frames, [](float v) { return v * 32768.0f; });
            break;
        case SampleEncoding::Int32:
            // Dividing by 65536 maps the lowest value to -32768; the conversion to float rounds
            // away bits beyond its 24-bit precision.
            DecodeAll<int32_t>(channels, in, out, frames,
                               [](int32_t v) { return float(v) * (1.0f / 65536.0f); });
            break;
    }
}

ORVANDO_BLOCK_KERNEL void EncodeFrames(uint32_t bits, uint32_t channels, const StereoFrame* in,
                                       uint8_t* out, size_t frames) {
    const float* __restrict s = &in->left;
    if (channels == 2) {
        const size_t n = frames * 2;
        switch (bits) {
            case 8:
                // The clip only keeps the cast defined; its ends become ±256, which To8 saturates.
                // Both steps truncate towards zero: -300 gives -1, stored as 127.
                for (size_t i = 0; i < n; ++i)
                    out[i] = To8(static_cast<int32_t>(Clamp(s[i], -65536.0f, 65536.0f)) / 256);
                break;
            case 16: {
                auto* __restrict o = reinterpret_cast<int16_t*>(out);
                for (size_t i = 0; i < n; ++i)
                    o[i] = static_cast<int16_t>(Clamp(s[i], -32768.0f, 32767.0f));
                break;
            }
            case 24: {
                size_t i = 0;
#if defined(ORVANDO_CODEC_AVX2)
                if (HasAvx2()) i = Encode24Avx2(s, out, n);
#endif
                for (; i < n; ++i)
                    Write24(out + 3 * i,
                            static_cast<int32_t>(Clamp(s[i] * 256.0f, -8388608.0f, 8388607.0f)));
                break;
            }
            default:
                // Floats are stored unclipped, so peaks above full scale survive.
                std::memcpy(out, in, frames * sizeof(StereoFrame));
                break;
        }
        return;
    }
    for (size_t i = 0; i < frames; ++i) {
        const float l = s[2 * i], r = s[2 * i + 1];
        switch (bits) {
            case 8:
                // 512 is 2 for the average times 256 for the scale: sides of 1000 and 600 give
                // 1600 / 512 = 3, stored as 131.
                out[i] = To8(static_cast<int32_t>((Trunc64(l) + Trunc64(r)) / 512));
                break;
            case 16: {
                int64_t m = (Trunc64(l) + Trunc64(r)) / 2;
                // Clipped after averaging, so one loud side keeps its full weight: 40000 and 20000
                // give 30000, where clipping first would give 26383.
                m = m < -32768 ? -32768 : (m > 32767 ? 32767 : m);
                reinterpret_cast<int16_t*>(out)[i] = static_cast<int16_t>(m);
                break;
            }
            case 24:
                // 128 is half of 256, averaging and scaling in one step: two sides of 100 give
                // 25600.
                Write24(out + 3 * i,
                        static_cast<int32_t>(Clamp((l + r) * 128.0f, -8388608.0f, 8388607.0f)));
                break;
            default: {
                float m = (l + r) * 0.5f;
                std::memcpy(out + 4 * i, &m, 4);
                break;
            }
        }
    }
}

}  // namespace orvando
