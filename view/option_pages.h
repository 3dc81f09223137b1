#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/platform/profile.h"
#include "core/store/wave_store.h"

namespace orvando {

// The "Setting" sheet's three pages without their widgets: every setting they show, read
// with its default, checked as a whole when OK is pressed, and written only once all of it
// holds. The number edits are kept as typed, so that what the user sees is what OK checks
// and stores.
struct OptionPages {
    enum Page { kSystemPage = 0, kFilePage = 1, kPlayPage = 2 };
    static constexpr int kPageCount = 3;
    // The sheet's own setting: the page it opens on.
    static constexpr const char* kSheetSection = "Option";
    static constexpr const char* kActiveIndexKey = "ActiveIndex";

    static constexpr int kLeastBufSize = 10;
    static constexpr int kGreatestBufSize = 600;
    static constexpr int kLeastCacheNum = 0;
    static constexpr int kGreatestCacheNum = 999;
    static constexpr int kLeastUndoDepth = WaveStore::kLeastUndoDepth;
    static constexpr int kGreatestUndoDepth = WaveStore::kGreatestUndoDepth;
    static constexpr const char* kNoDevice = "利用可能な出力デバイスがありません";

    // System.
    bool setSelWithMark = true;  // Option/SetSelWithMark
    bool recPriority = true;     // Rec/Priority

    // File.
    std::string workingFolder;        // File/WorkingFolder, as shown in the edit
    bool useCache = true;             // File/UseCache
    std::string cacheNumText = "10";  // File/CacheNum, as typed
    bool always24bit = false;         // File/Always24bit
    // File/UndoDepth, as typed; a stored value beyond the range shows as the depth in use.
    std::string undoDepthText = "1";

    // Play.
    int playPriority = 1;  // Play/Priority: 0 低い, 1 普通, 2 高い, 3 最高
    // The usable output devices in device order; Play/Dev indexes them.
    std::vector<std::string> devices;
    int dev = 0;                     // Play/Dev
    std::string bufSizeText = "50";  // Play/BufSize in milliseconds, as typed
    bool openSoonPlay = true;        // Play/OpenSoonPlay

    // What OK refuses: the page to show again, the message to show on it and the value at
    // fault.
    enum Field { kNoField, kFolderField, kCacheNumField, kUndoDepthField, kBufSizeField };
    struct Refusal {
        Page page;
        std::string message;
        Field field = kNoField;
    };

    // The pages as they open. `workingFolder` is the folder in use now (the store's, created
    // when missing); `devices` the output system's usable ones.
    static OptionPages Read(const Profile& settings, const std::string& workingFolder,
                            std::vector<std::string> devices);

    static std::vector<std::string> PlayPriorityNames();
    // Whether the Play page can offer a device; without one Dev is kept as stored.
    bool HasDevices() const { return !devices.empty(); }

    // The first value OK cannot take, in page order; nothing when all of them hold. A folder
    // that passes comes back in *folder the way it is stored: absolute, ending with "/".
    // Relative names are taken from `homeFolder`, the folder the store resolves them against,
    // so that the stored path says where the files really go.
    std::optional<Refusal> Check(const std::string& homeFolder, std::string* folder) const;

    // Checks and writes every setting of the three pages; nothing is written when a value is
    // refused. False with *refusal set then, or when the settings file cannot be written.
    bool Accept(Profile& settings, const std::string& homeFolder, Refusal* refusal) const;

    // A whole number written in decimal with nothing else around it but blanks.
    static std::optional<int> ParseWhole(const std::string& text);
    // Why `folder` (absolute) cannot take the working files; empty when it can.
    static std::string FolderTrouble(const std::string& folder);
};

}  // namespace orvando
