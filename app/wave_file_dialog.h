#pragma once

#include <cstdint>
#include <string>

namespace orvando {

// The file types of the wave file dialogs, as "Text|pattern|...||".
inline constexpr const char* kWaveFilter = "PCM Wave File (*.wav)|*.wav|All Files (*.*)|*.*||";
inline constexpr const char* kWaveMp3Filter =
    "PCM Wave File (*.wav)|*.wav|MP3 File (*.mp3)|*.mp3|All Files (*.*)|*.*||";

// The wave file dialog's rules that are not drawing: its format row and the extension it
// gives a name typed without one.

// The bits the dialog shows and writes for a wave of `bits`: 32-bit samples are treated as 24.
uint32_t DialogBits(uint32_t bits);
// "%d Hz, %d bit, モノラル" for one channel, "%d Hz, %d bit, ステレオ" otherwise.
std::string FormatText(uint32_t rate, uint32_t bits, uint32_t channels);
// `path` with the extension of the chosen file type when its name has none: ".wav" for the
// first type, ".mp3" for the second, ".wav" for any other.
std::string WithTypeExtension(const std::string& path, int typeIndex);
// The name a wave dialog proposes for a document of this title: "take.mp3" becomes
// "take.wav", so that accepting it never writes a wave under another type's name.
std::string WaveFileName(const std::string& title);
// Why a wave cannot be saved under `path` (a name of another type, "take.mp3"), for the
// user; empty for a wave name.
std::string WaveNameProblem(const std::string& path);

}  // namespace orvando
