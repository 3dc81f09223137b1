#include "core/wave/sample_codec.h"

#include <cstring>

#include "sdk/block_processing.h"

namespace orvando {
namespace {

// Truncation with clipping, written branch-free so that gcc vectorises the loops; a NaN
// lands on the lower bound instead of being undefined.
inline float Clamp(float v, float lo, float hi) {
    v = v > lo ? v : lo;
    return v < hi ? v : hi;
}

inline int32_t Read24(const uint8_t* p) {
    uint32_t u = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
    return static_cast<int32_t>(u << 8) >> 8;
}

inline void Write24(uint8_t* p, int32_t v) {
    auto u = static_cast<uint32_t>(v);
    p[0] = static_cast<uint8_t>(u);
    p[1] = static_cast<uint8_t>(u >> 8);
    p[2] = static_cast<uint8_t>(u >> 16);
}

inline uint8_t To8(int32_t t) {
    if (t > 127) return 255;
    if (t < -128) return 0;
    return static_cast<uint8_t>(t + 128);
}

// Both sides as integers for the mono averages; the limit keeps absurd floats defined.
inline int64_t Trunc64(float v) {
    return static_cast<int64_t>(Clamp(v, -1e12f, 1e12f));
}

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
            DecodeAll<uint8_t>(channels, in, out, frames,
                               [](uint8_t v) { return (int32_t(v) - 128) * 256.0f; });
            break;
        case SampleEncoding::Int16:
            DecodeAll<int16_t>(channels, in, out, frames, [](int16_t v) { return float(v); });
            break;
        case SampleEncoding::Int24: {
            float* o = &out->left;
            if (channels == 2) {
                for (size_t i = 0; i < frames * 2; ++i)
                    o[i] = Read24(in + 3 * i) * 0.00390625f;
            } else {
                for (size_t i = 0; i < frames; ++i)
                    o[2 * i] = o[2 * i + 1] = Read24(in + 3 * i) * 0.00390625f;
            }
            break;
        }
        case SampleEncoding::Float16:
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
                for (size_t i = 0; i < n; ++i)
                    out[i] = To8(static_cast<int32_t>(Clamp(s[i], -65536.0f, 65536.0f)) / 256);
                break;
            case 16: {
                auto* __restrict o = reinterpret_cast<int16_t*>(out);
                for (size_t i = 0; i < n; ++i)
                    o[i] = static_cast<int16_t>(Clamp(s[i], -32768.0f, 32767.0f));
                break;
            }
            case 24:
                for (size_t i = 0; i < n; ++i)
                    Write24(out + 3 * i,
                            static_cast<int32_t>(Clamp(s[i] * 256.0f, -8388608.0f, 8388607.0f)));
                break;
            default:
                std::memcpy(out, in, frames * sizeof(StereoFrame));
                break;
        }
        return;
    }
    for (size_t i = 0; i < frames; ++i) {
        const float l = s[2 * i], r = s[2 * i + 1];
        switch (bits) {
            case 8:
                out[i] = To8(static_cast<int32_t>((Trunc64(l) + Trunc64(r)) / 512));
                break;
            case 16: {
                int64_t m = (Trunc64(l) + Trunc64(r)) / 2;
                m = m < -32768 ? -32768 : (m > 32767 ? 32767 : m);
                reinterpret_cast<int16_t*>(out)[i] = static_cast<int16_t>(m);
                break;
            }
            case 24:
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
