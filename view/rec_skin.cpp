/*
 * Turns a skin's folder and its settings file into places, sizes and file names for the recording
 * window. One table gives each button its section, bitmap stem, image count and default place;
 * Read and ImagePath both index it by the button's number, so its rows must stay in the order of
 * the Button enum. ShownImage then picks among the images that did load.
 */
#include "view/rec_skin.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/platform/profile.h"

namespace orvando {

namespace {

struct ButtonFiles {
    const char* section;  // of Setting.ini
    const char* stem;     // of the bitmaps: stem1.bmp …
    int images;
    RecSkin::Place place;  // when Setting.ini names none
};
constexpr std::array<ButtonFiles, RecSkin::kButtons> kButtonFiles{{
    {"Rec", "rec", 3, {165, 101}},
    {"Stop", "stop", 3, {208, 101}},
    {"Monitor", "monitor", 4, {257, 101}},
    {"Close", "close", 2, {257, 21}},
    {"ChangeLevel", "cl", 2, {303, 61}},
    {"Reset", "reset", 2, {303, 101}},
}};

// Each coordinate falls back on its own: with PosX given and PosY absent, x is read and y stays at
// the default.
RecSkin::Place ReadPlace(const Profile& ini, const char* section, RecSkin::Place place) {
    return {ini.GetInt(section, "PosX", place.x), ini.GetInt(section, "PosY", place.y)};
}

}  // namespace

RecSkin RecSkin::Read(const std::string& programFolder, const std::string& name) {
    RecSkin skin;
    skin.folder = programFolder + kSkinFolder + name + "/";
    const Profile ini(skin.folder + kSettingFile);
    skin.fontSize = ini.GetInt("Font", "Size", skin.fontSize);
    skin.fontFamily = ini.GetString("Font", "FamilyName", skin.fontFamily);
    skin.shaped = ini.GetInt("Base", "Rgn", 0) > 0;
    for (int b = 0; b < kButtons; ++b)
        skin.buttons[b] = ReadPlace(ini, kButtonFiles[b].section, kButtonFiles[b].place);
    skin.device = ReadPlace(ini, "Device", skin.device);
    skin.deviceWidth = ini.GetInt("Device", "SizeX", skin.deviceWidth);
    skin.deviceHeight = ini.GetInt("Device", "SizeY", skin.deviceHeight);
    skin.rate = ReadPlace(ini, "Freq", skin.rate);
    skin.rateWidth = ini.GetInt("Freq", "SizeX", skin.rateWidth);
    skin.status = ReadPlace(ini, "Status", skin.status);
    skin.time = ReadPlace(ini, "Time", skin.time);
    return skin;
}

std::string RecSkin::CurrentName(const Profile& settings) {
    const std::string name = settings.GetString(kSection, kKey, kDefaultName);
    // A key that is present but empty also means the default skin.
    return name.empty() ? kDefaultName : name;
}

std::string RecSkin::ImagePath(Button button, Image image) const {
    const ButtonFiles& files = kButtonFiles[button];
    // Images count from 0 and files from 1: for "close", with two images, kPressed (1) gives
    // close2.bmp and kDisabled (2) gives nothing.
    if (image >= files.images) return {};
    return folder + files.stem + std::to_string(image + 1) + ".bmp";
}

std::vector<std::string> RecSkin::List(const std::string& programFolder) {
    std::vector<std::string> names;
    std::error_code ec;
    // The error code keeps a missing skin folder from throwing; the list is then empty.
    for (std::filesystem::directory_iterator it(programFolder + kSkinFolder, ec), end;
         !ec && it != end; it.increment(ec))
        if (it->is_directory(ec)) names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

RecSkin::Image ShownImage(const std::array<bool, RecSkin::kImages>& loaded, bool pressed,
                          bool disabled, bool on) {
    if (pressed && loaded[RecSkin::kPressed]) return RecSkin::kPressed;
    if (disabled && loaded[RecSkin::kDisabled]) return RecSkin::kDisabled;
    // A pressed button without a pressed bitmap can still show its "on" image.
    if ((pressed || on) && loaded[RecSkin::kOn]) return RecSkin::kOn;
    if (loaded[RecSkin::kNormal]) return RecSkin::kNormal;
    return RecSkin::kImages;
}

}  // namespace orvando
