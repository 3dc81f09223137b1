#pragma once

#include <cstdint>
#include <vector>

#include "sdk/stereo_frame.h"

namespace orvando {

// The one filter of sample-rate conversion: a Kaiser-windowed sinc, evaluated at each new
// frame's position among the source frames (a polyphase low-pass). Its pass band ends at
// 0.475 × the lower rate and its stop band, kStopBandDb down, starts at half the lower rate,
// so one kernel both removes what the lower rate cannot carry (converting down) and the
// images of the source (converting up). It works at the source rate: the steep edge costs
// as many taps there as it needs and no more, and only the new frames are computed.
class RateConvertKernel {
  public:
    static constexpr double kStopBandDb = 110.0;
    static constexpr double kPassEdge = 0.475;  // of the lower rate
    // Phases of the shared table per source frame for a kernel whose cutoff is near half
    // the source rate; a narrower kernel is smoother and needs proportionally fewer.
    static constexpr uint32_t kTablePhases = 4096;

    // Rows of their own take at most this many weights (4 MB) unless the caller says more.
    static constexpr uint64_t kMostExactWeights = 1u << 20;

    // Up to `mostExactPhases` phases (the target rate over the greatest common divisor of
    // the two rates) whose rows take at most `mostExactWeights` weights, each phase gets a
    // row of its own; beyond, or when it is 0, a new frame's row is blended from the two
    // nearest of a table.
    void Design(uint32_t sourceRate, uint32_t targetRate, uint32_t mostExactPhases,
                uint64_t mostExactWeights = kMostExactWeights);

    // Source frames each side of a new frame's position that the kernel reads: new frame n
    // at source position p reads frames floor(p) - HalfWidth() + 1 … floor(p) + HalfWidth().
    int HalfWidth() const { return half_; }
    uint32_t ExactPhases() const { return exactPhases_; }
    // New frame n lies at source frame (n × Numerator()) / Denominator().
    uint32_t Numerator() const { return numerator_; }
    uint32_t Denominator() const { return denominator_; }
    // The weights of the source frames for a new frame `remainder` / Denominator() past a
    // source frame (2 × HalfWidth() of them, the oldest first), computed exactly.
    std::vector<float> Weights(uint32_t remainder) const;

    // New frames first … first + count - 1 into out. left[k], right[k] hold source frame
    // sourceStart + k, which must cover every frame these new frames read.
    void Make(uint64_t first, uint32_t count, const float* left, const float* right,
              int64_t sourceStart, StereoFrame* out) const;

  private:
    double Weight(double d) const;
    void FillRow(double fraction, float* row) const;

    int half_ = 1;
    int taps_ = 2;
    double cutoff_ = 0.5;  // cycles per source frame, midway between the band edges
    double beta_ = 0.0;
    uint32_t numerator_ = 1;
    uint32_t denominator_ = 1;
    uint32_t exactPhases_ = 0;
    uint32_t tablePhases_ = 0;
    // exactPhases_ rows, or tablePhases_ + 1 rows of the table, of taps_ weights each.
    std::vector<float> rows_;
};

}  // namespace orvando
