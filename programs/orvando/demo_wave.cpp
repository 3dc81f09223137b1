// Writes the demo wave that `make run` opens: a few seconds of music, 44.1 kHz 16-bit
// stereo — plucked-string arpeggios over a bass line and a soft kick, so that the window
// shows a wave with shape rather than a test tone.
//
//   orvando_demo_wave OUT.wav
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <vector>

namespace {

// Voices are mixed by addition into two buffers of doubles, one per channel, so notes may overlap
// and nothing is clipped until the samples are written. main lays out four bars, calling Bass once
// per bar, Pluck on each step and Kick on every fourth, then writes a WAV header and the
// interleaved samples through Put. One seed runs through all the plucks, so changing their order
// or number changes the noise of those that follow.
constexpr uint32_t kRate = 44100;
constexpr double kBeat = 0.25;  // seconds per eighth note (120 beats a minute)
constexpr int kBars = 4;
constexpr int kStepsPerBar = 8;

// xorshift32: the same wave on every build.
uint32_t Next(uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

double Frequency(int midiNote) {
    return 440.0 * std::pow(2.0, (midiNote - 69) / 12.0);
}

// Karplus-Strong: a noise burst through a damped delay line sounds like a plucked string.
void Pluck(std::vector<double>& left, std::vector<double>& right, size_t start, int note,
           double gain, double pan, uint32_t& seed) {
    // The delay line's length sets the pitch: note 69 is 440 Hz, and 44100 / 440 cut to a whole
    // number gives 100 samples.
    const size_t period = static_cast<size_t>(kRate / Frequency(note));
    std::vector<double> line(period);
    for (double& v : line)
        v = (Next(seed) / double(UINT32_MAX)) * 2.0 - 1.0;
    // start must not exceed the buffer's size, or the unsigned subtraction wraps; a note near the
    // end is cut short.
    const size_t length = std::min(left.size() - start, size_t(kRate * 1.2));
    size_t at = 0;
    for (size_t i = 0; i < length; ++i) {
        const size_t next = (at + 1) % period;
        const double sample = line[at];
        // Averaging neighbours dulls the tone on each pass round the line, and 0.996 makes it
        // fade.
        line[at] = 0.996 * 0.5 * (line[at] + line[next]);
        at = next;
        left[start + i] += sample * gain * (1.0 - pan);
        right[start + i] += sample * gain * pan;
    }
}

void Bass(std::vector<double>& left, std::vector<double>& right, size_t start, int note,
          double seconds) {
    const double f = Frequency(note);
    const size_t length = std::min(left.size() - start, size_t(kRate * seconds));
    for (size_t i = 0; i < length; ++i) {
        const double t = double(i) / kRate;
        // The rise takes 5 ms (t * 200 reaches 1), which avoids a click at the onset.
        const double envelope = std::min(1.0, t * 200.0) * std::exp(-t * 2.5);
        const double tone =
            std::sin(2 * std::numbers::pi * f * t) + 0.3 * std::sin(4 * std::numbers::pi * f * t);
        left[start + i] += 0.22 * envelope * tone;
        right[start + i] += 0.22 * envelope * tone;
    }
}

void Kick(std::vector<double>& left, std::vector<double>& right, size_t start) {
    const size_t length = std::min(left.size() - start, size_t(kRate * 0.3));
    double phase = 0.0;
    for (size_t i = 0; i < length; ++i) {
        const double t = double(i) / kRate;
        // The pitch falls from 140 Hz towards 50 Hz, so the phase is summed sample by sample to
        // stay continuous.
        phase += 2 * std::numbers::pi * (50.0 + 90.0 * std::exp(-t * 30.0)) / kRate;
        const double sample = 0.45 * std::exp(-t * 12.0) * std::sin(phase);
        left[start + i] += sample;
        right[start + i] += sample;
    }
}

// Writes the low byte first, as WAV needs, whatever the machine's byte order: 44100 in 4 bytes is
// 44 AC 00 00.
void Put(std::FILE* out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        std::fputc(static_cast<int>((value >> (8 * i)) & 0xFF), out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: orvando_demo_wave OUT.wav\n", stderr);
        return 2;
    }
    // The extra 1.5 s lets the last pluck, at 7.75 s and 1.2 s long, ring out.
    const size_t frames = size_t(kRate * (kBars * kStepsPerBar * kBeat + 1.5));
    std::vector<double> left(frames), right(frames);
    // Am - F - C - G, each as a bass note and a rising then falling arpeggio.
    const int chords[kBars][4] = {
        {57, 60, 64, 69}, {53, 57, 60, 65}, {48, 52, 55, 60}, {55, 59, 62, 67}};
    const int order[kStepsPerBar] = {0, 1, 2, 3, 2, 1, 2, 3};
    uint32_t seed = 0x4f52564e;
    for (int bar = 0; bar < kBars; ++bar) {
        const size_t barStart = size_t(kRate * bar * kStepsPerBar * kBeat);
        Bass(left, right, barStart, chords[bar][0] - 12, kStepsPerBar * kBeat);
        for (int step = 0; step < kStepsPerBar; ++step) {
            const size_t at = barStart + size_t(kRate * step * kBeat);
            const int note = chords[bar][order[step]] + 12;
            Pluck(left, right, at, note, 0.35, 0.25 + 0.5 * (step % 2), seed);
            if (step % 4 == 0) Kick(left, right, at);
        }
    }

    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    const uint32_t dataBytes = uint32_t(frames * 4);
    std::fputs("RIFF", out);
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36.
    Put(out, 36 + dataBytes, 4);
    std::fputs("WAVEfmt ", out);
    Put(out, 16, 4);
    Put(out, 1, 2);  // PCM
    Put(out, 2, 2);
    Put(out, kRate, 4);
    Put(out, kRate * 4, 4);
    Put(out, 4, 2);
    Put(out, 16, 2);
    std::fputs("data", out);
    Put(out, dataBytes, 4);
    for (size_t i = 0; i < frames; ++i) {
        for (double sample : {left[i], right[i]}) {
            const double clipped = std::clamp(sample, -1.0, 1.0);
            // Going through int16_t keeps negative samples in two's complement: -1.0 becomes
            // -32000, written as 00 83.
            Put(out, static_cast<uint16_t>(static_cast<int16_t>(clipped * 32000.0)), 2);
        }
    }
    if (std::fclose(out) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
