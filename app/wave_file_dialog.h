#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvando {

// The file types of the wave file dialogs, as "Text|pattern|...||".
inline constexpr const char* kWaveFilter = "PCM Wave File (*.wav)|*.wav|All Files (*.*)|*.*||";
inline constexpr const char* kWaveMp3Filter =
    "PCM Wave File (*.wav)|*.wav|MP3 File (*.mp3)|*.mp3|All Files (*.*)|*.*||";

// The open and save dialogs' types: waves, MP3, then one type per further extension the
// file-format plug-ins convert ("FLAC File (*.flac)", given "flac"), then all files. With no
// further extension it is kWaveMp3Filter.
std::string ConvertibleFilter(const std::vector<std::string>& extensions);

// The wave file dialog's rules that are not drawing: its format row and the extension it
// gives a name typed without one.

// The bits the dialog shows and writes for a wave of `bits`: 32-bit samples are treated as 24.
uint32_t DialogBits(uint32_t bits);
// "%d Hz, %d bit, モノラル" for one channel, "%d Hz, %d bit, ステレオ" otherwise.
std::string FormatText(uint32_t rate, uint32_t bits, uint32_t channels);
// `path` with the extension of the chosen file type of `filter` when its name has none:
// ".wav" for the first type, ".mp3" for the second of kWaveMp3Filter, the extension of a type
// with one pattern "*.ext" in general, ".wav" for any other.
std::string WithTypeExtension(const std::string& path, int typeIndex,
                              const std::string& filter = kWaveMp3Filter);
// The name a wave dialog proposes for a document of this title: "take.mp3" becomes
// "take.wav", so that accepting it never writes a wave under another type's name.
std::string WaveFileName(const std::string& title);
// Why a wave cannot be saved under `path` (a name of another type, "take.mp3"), for the
// user; empty for a wave name.
std::string WaveNameProblem(const std::string& path);

}  // namespace orvando
