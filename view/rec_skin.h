#pragma once

#include <array>
#include <string>
#include <vector>

namespace orvando {

class Profile;

// A skin of the recording window: a folder "Skin/Rec/<name>/" of the program folder with the
// background "back.bmp", the buttons' bitmaps and "Setting.ini", which names the text font
// and the places of the controls (client pixels). Reads the files' names and the settings;
// the window loads and draws them.
struct RecSkin {
    // The window's buttons, in the order of their bitmaps' names below.
    enum Button { kRec, kStop, kMonitor, kClose, kChangeLevel, kReset, kButtons };
    // The four images of a skinned button.
    enum Image { kNormal, kPressed, kDisabled, kOn, kImages };
    struct Place {
        int x = 0;
        int y = 0;
        bool operator==(const Place&) const = default;
    };

    static constexpr const char* kSkinFolder = "Skin/Rec/";
    static constexpr const char* kDefaultName = "default";
    // Skin/Rec (section Skin, key Rec) in the program's settings: the skin in use.
    static constexpr const char* kSection = "Skin";
    static constexpr const char* kKey = "Rec";
    static constexpr const char* kBackFile = "back.bmp";
    static constexpr const char* kSettingFile = "Setting.ini";
    static constexpr const char* kMissingSkin = "設定されているスキンがないです。";

    std::string folder;  // ends with "/"
    int fontSize = 135;  // tenths of a point
    std::string fontFamily = "Arial";
    bool shaped = false;  // Base/Rgn > 0: the window takes the shape of back.bmp
    std::array<Place, kButtons> buttons{};
    Place device{26, 21};
    int deviceWidth = 215;
    int deviceHeight = 2;
    Place rate{26, 48};
    int rateWidth = 215;
    Place status{35, 85};
    Place time{35, 110};

    // The skin `name` of the program folder `programFolder` (ending with "/"), its
    // "Setting.ini" read with the defaults for what it does not say (all of them without it).
    static RecSkin Read(const std::string& programFolder, const std::string& name);
    // The skin named in the settings ("default" when none is).
    static std::string CurrentName(const Profile& settings);

    std::string BackPath() const { return folder + kBackFile; }
    // The file of an image of a button; empty for an image the button does not have (the
    // close, change-level and reset buttons have two, record and stop three, monitor four).
    std::string ImagePath(Button button, Image image) const;

    // Every skin of the program folder: the names of the folders under Skin/Rec/, sorted.
    static std::vector<std::string> List(const std::string& programFolder);
};

// Which image a skinned button shows: pressed while pressed, else disabled while disabled,
// else on while pressed or switched on, else normal; each only when that image is loaded,
// falling back down that order. kImages when the button has no image to show.
RecSkin::Image ShownImage(const std::array<bool, RecSkin::kImages>& loaded, bool pressed,
                          bool disabled, bool on);

}  // namespace orvando
