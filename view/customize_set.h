#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/platform/archive.h"
#include "core/platform/profile.h"

namespace orvando {

// The view's colours and background picture as the 表示 page edits them, and as a customize
// set file (".kcs") holds them. Colours are 0x00BBGGRR values.
struct CustomizeSet {
    // The page's own values for settings that are missing; they differ from what the view
    // draws with until the page is confirmed once.
    static constexpr uint32_t kDefaultBack = 16777215;  // white
    static constexpr uint32_t kDefaultLine = 16711680;  // RGB(0, 0, 255)
    static constexpr uint32_t kDefaultDot = 0;          // black
    static constexpr uint32_t kDefaultFat = 10197915;   // RGB(155, 155, 155)

    uint32_t back = kDefaultBack;
    uint32_t dot = kDefaultDot;
    uint32_t fat = kDefaultFat;
    uint32_t line = kDefaultLine;
    std::string bitmap;

    bool operator==(const CustomizeSet&) const = default;

    // The set file's order: background, dotted, fat, line, bitmap path.
    void Serialize(ArchiveWriter& archive) const;
    // Reads that order; on a short or malformed file nothing changes and the result is false.
    bool Deserialize(ArchiveReader& archive);

    std::vector<uint8_t> ToBytes() const;
    bool FromBytes(const std::vector<uint8_t>& bytes);

    // Section "Customize": ViewBackColor, ViewDotColor, ViewFatColor, ViewLineColor, BackBmp.
    static CustomizeSet ReadFromSettings(const Profile& settings);
    // False when the settings file cannot be written.
    bool WriteToSettings(Profile& settings) const;
};

}  // namespace orvando
