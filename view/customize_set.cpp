/*
 * Stores four colours and a bitmap string in two forms: as archive bytes and as keys of one
 * settings section. Serialize() and Deserialize() have to treat the fields in the same order,
 * since the calls pass no names; ToBytes() and FromBytes() wrap them for use in memory.
 */
#include "view/customize_set.h"

namespace orvando {

namespace {

constexpr const char* kSection = "Customize";

uint32_t ReadColour(const Profile& settings, const char* key, uint32_t fallback) {
    // Settings hold signed integers, and the casts keep all 32 bits: 0xFF000000 is stored as
    // -16777216 and comes back unchanged.
    return static_cast<uint32_t>(settings.GetInt(kSection, key, static_cast<int>(fallback)));
}

}  // namespace

void CustomizeSet::Serialize(ArchiveWriter& archive) const {
    archive.UInt32(back);
    archive.UInt32(dot);
    archive.UInt32(fat);
    archive.UInt32(line);
    archive.String(bitmap);
}

bool CustomizeSet::Deserialize(ArchiveReader& archive) {
    // Reading goes into a temporary, so a failed archive leaves this object untouched.
    CustomizeSet read;
    archive.UInt32(&read.back);
    archive.UInt32(&read.dot);
    archive.UInt32(&read.fat);
    archive.UInt32(&read.line);
    archive.String(&read.bitmap);
    if (!archive.Ok()) return false;
    *this = std::move(read);
    return true;
}

std::vector<uint8_t> CustomizeSet::ToBytes() const {
    ArchiveWriter archive;
    Serialize(archive);
    return archive.Bytes();
}

bool CustomizeSet::FromBytes(const std::vector<uint8_t>& bytes) {
    ArchiveReader archive(bytes);
    return Deserialize(archive);
}

CustomizeSet CustomizeSet::ReadFromSettings(const Profile& settings) {
    CustomizeSet set;
    set.back = ReadColour(settings, "ViewBackColor", kDefaultBack);
    set.line = ReadColour(settings, "ViewLineColor", kDefaultLine);
    set.dot = ReadColour(settings, "ViewDotColor", kDefaultDot);
    set.fat = ReadColour(settings, "ViewFatColor", kDefaultFat);
    set.bitmap = settings.GetString(kSection, "BackBmp", std::string());
    return set;
}

bool CustomizeSet::WriteToSettings(Profile& settings) const {
    bool ok = settings.WriteInt(kSection, "ViewBackColor", static_cast<int>(back));
    // The write stands before "&& ok", so an earlier failure does not skip it; the result is true
    // only if all five writes succeed.
    ok = settings.WriteInt(kSection, "ViewLineColor", static_cast<int>(line)) && ok;
    ok = settings.WriteInt(kSection, "ViewDotColor", static_cast<int>(dot)) && ok;
    ok = settings.WriteInt(kSection, "ViewFatColor", static_cast<int>(fat)) && ok;
    ok = settings.WriteString(kSection, "BackBmp", bitmap) && ok;
    return ok;
}

}  // namespace orvando
