#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "core/platform/library.h"
#include "core/platform/services.h"

namespace orvando {

class JobProgress;

// What a conversion came to. Failures before the plug-in's Init are raised instead.
enum class ConvertOutcome {
    Refused,  // the plug-in's Init refused: nothing was written
    Ran,      // the plug-in ran: its own errors it has shown itself, and the output may be
              // missing or partial
};

// Whether the extension of `path` (from its last dot after the last "/", lower-cased) equals
// `extension`, given with its dot (".wav"). A name without a dot has no extension.
bool HasExtension(const std::string& path, const std::string& extension);

// Converts a foreign file into a wave file or back with a file-format plug-in from the program
// folder's "Kfm/": the plug-in's Init on the calling thread (the user-interface thread; it may
// ask for settings), its Process on a worker while the progress dialog is shown modally with
// Cancel disabled. One object per conversion, on the caller's stack.
//
// The plug-in's host window posts to the main window through services.poster (progress
// cmd::kProgress, with repeats of the same percent dropped: an encoder reports every frame), shows
// its messages through services.ui and runs its settings dialog as a PluginDialog. Needs a poster
// that delivers to the progress dialog's modal loop and a ui.
class FormatConverter {
  public:
    enum class Direction {
        Encode,  // a 16-bit wave into the foreign file (saving)
        Decode,  // the foreign file into a wave (opening)
    };

    // The dialog is the caller's (the document's) and outlives the converter.
    FormatConverter(const Services& services, JobProgress& dialog);
    ~FormatConverter();
    FormatConverter(const FormatConverter&) = delete;
    FormatConverter& operator=(const FormatConverter&) = delete;

    // Converts input into output: the extension of the input when decoding, of the output
    // when encoding, picks the plug-in; ".mp3" and the extensions the plug-ins in Kfm/
    // declare are converted (Converts). Raises OrvandoError with
    // "変換できません。", "Kfmがみつかりません。", "Kfmがロードできません。" or
    // "Kfmが壊れている可能性があります。".
    ConvertOutcome Convert(const std::string& input, const std::string& output,
                           Direction direction);

    // The full path of the first plug-in in Kfm/ (in the order the folder lists them) whose
    // extension list has `extension` as one of its entries (one leading dot stripped, case
    // ignored) and which goes in `direction`; empty when none does. Every candidate is
    // loaded and freed again.
    static std::string FindPlugin(const Folders& folders, const std::string& extension,
                                  Direction direction);
    // Whether the host converts files of `extension` (with or without its dot): ".mp3"
    // always, as the open and save commands always offered it, and every entry of a plug-in's
    // extension list, whichever way the plug-in goes.
    static bool Converts(const Folders& folders, const std::string& extension);
    // The extensions (lower-case, without the dot) the plug-ins in Kfm/ convert in
    // `direction`, each once, in the order of the folder and of each plug-in's list.
    static std::vector<std::string> Extensions(const Folders& folders, Direction direction);
    // Whether the encoding plug-in that would save `target` reads waves of any depth
    // (KfmTakesAnyDepth): then it is handed the wave as it is, not a 16-bit copy.
    static bool TakesAnyDepth(const Folders& folders, const std::string& target);
    // The entries of an extension list, lower-cased: the list is split at every character
    // that is neither a letter nor a digit ("flac;ogg", "MP3 mp2" and "aif,aiff" all work).
    static std::vector<std::string> ExtensionEntries(const std::string& list);

  private:
    // One direction of one plug-in in Kfm/; a plug-in that goes both ways gives two.
    struct PluginEntry {
        std::string path;
        bool decodes;
        std::vector<std::string> extensions;
        bool anyDepth;
    };
    static std::vector<PluginEntry> ScanPlugins(const Folders& folders);

    Services services_;
    JobProgress& dialog_;
    Library library_;
    std::atomic<int32_t> running_{0};
};

}  // namespace orvando
