/*
 * Moves the sheet's settings from the profile into editable values and back. Read fills the
 * values, turning numbers into text; Check parses those texts and tries the folder, stopping at
 * the first value it refuses; Accept runs Check and then hands the entries to the profile in one
 * call. Accept parses the number texts a second time and relies on Check having passed them, so a
 * number field added to one needs its test in the other.
 */
#include "view/option_pages.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/platform/folders.h"

namespace orvando {
namespace {

std::string Between(int least, int greatest) {
    return "Please enter an integer between " + std::to_string(least) + " and " +
           std::to_string(greatest) + ".";
}

// Text made up of blanks alone comes back empty: the first loop runs to the end and leaves the
// second nothing to do.
std::string Trimmed(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    // The cast matters for non-ASCII text such as folder names: where char is signed those bytes
    // are negative, and std::isspace is undefined for them.
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

}  // namespace

OptionPages OptionPages::Read(const Profile& settings, const std::string& workingFolder,
                              std::vector<std::string> devices) {
    OptionPages pages;
    pages.setSelWithMark = settings.GetInt("Option", "SetSelWithMark", 1) != 0;
    pages.recPriority = settings.GetInt("Rec", "Priority", 1) != 0;

    pages.workingFolder = workingFolder;
    pages.useCache = settings.GetInt("File", "UseCache", 1) != 0;
    // The number is shown as stored, without a range test. A stored 5000 appears as "5000" and is
    // refused by Check when the sheet is accepted.
    pages.cacheNumText = std::to_string(settings.GetInt("File", "CacheNum", 10));
    pages.always24bit = settings.GetInt("File", "Always24bit", 0) != 0;
    pages.undoDepthText = std::to_string(WaveStore::UndoDepthSetting(&settings));

    const int priority = settings.GetInt("Play", "Priority", 1);
    // Any other value runs the ticks time-critical, which is what 最高 stands for.
    pages.playPriority = priority >= 0 && priority <= 3 ? priority : 3;
    pages.devices = std::move(devices);
    pages.dev = settings.GetInt("Play", "Dev", 0);
    pages.bufSizeText = std::to_string(settings.GetInt("Play", "BufSize", 50));
    pages.openSoonPlay = settings.GetInt("Play", "OpenSoonPlay", 1) != 0;
    return pages;
}

std::vector<std::string> OptionPages::PlayPriorityNames() {
    return {"低い", "普通", "高い", "最高"};
}

std::optional<int> OptionPages::ParseWhole(const std::string& text) {
    const std::string digits = Trimmed(text);
    if (digits.empty()) return std::nullopt;
    int value = 0;
    const char* end = digits.data() + digits.size();
    // std::from_chars takes neither leading blanks nor a plus sign, so " 50 " works because of the
    // trimming and "+50" is refused. "12a" stops before the end, and a number too large for int
    // sets the error. A minus sign is read, so the callers' range tests have to catch negatives.
    const auto [stop, error] = std::from_chars(digits.data(), end, value);
    if (error != std::errc() || stop != end) return std::nullopt;
    return value;
}

std::string OptionPages::FolderTrouble(const std::string& folder) {
    std::error_code ec;
    // With the error code this overload returns false instead of throwing, so a folder that cannot
    // be examined is reported as not existing.
    if (!std::filesystem::is_directory(folder, ec))
        return "The working folder " + folder + " does not exist.";
    // Tried rather than asked of the permissions: a read-only mount or an access list says
    // no as surely as the mode bits do.
    std::string probe = WithTrailingSlash(folder) + ".orvando-probe-XXXXXX";
    // mkstemp writes the unique name over the X's in place. It therefore needs the string's own
    // buffer, and probe afterwards holds the name to unlink.
    const int fd = ::mkstemp(probe.data());
    if (fd < 0)
        return "The working folder " + folder + " cannot be written (" + std::strerror(errno) +
               ").";
    ::close(fd);
    ::unlink(probe.c_str());
    return std::string();
}

std::optional<OptionPages::Refusal> OptionPages::Check(const std::string& homeFolder,
                                                       std::string* folder) const {
    const std::string typed = Trimmed(workingFolder);
    if (typed.empty()) return Refusal{kFilePage, "Please enter the working folder.", kFolderField};
    // A relative name is made absolute from the home folder, as the store would read it, so
    // that the setting shows plainly where the files go.
    std::filesystem::path path(typed);
    if (path.is_relative()) path = std::filesystem::path(homeFolder) / path;
    // Dots are resolved in the text alone, without following symbolic links: "sub/../waves" under
    // "/home" becomes "/home/waves/".
    const std::string absolute = WithTrailingSlash(path.lexically_normal().string());
    const std::string trouble = FolderTrouble(absolute);
    if (!trouble.empty()) return Refusal{kFilePage, trouble, kFolderField};
    const std::optional<int> cacheNum = ParseWhole(cacheNumText);
    if (!cacheNum || *cacheNum < kLeastCacheNum || *cacheNum > kGreatestCacheNum)
        return Refusal{kFilePage, Between(kLeastCacheNum, kGreatestCacheNum), kCacheNumField};
    const std::optional<int> undoDepth = ParseWhole(undoDepthText);
    if (!undoDepth || *undoDepth < kLeastUndoDepth || *undoDepth > kGreatestUndoDepth)
        return Refusal{kFilePage, Between(kLeastUndoDepth, kGreatestUndoDepth), kUndoDepthField};
    const std::optional<int> bufSize = ParseWhole(bufSizeText);
    if (!bufSize || *bufSize < kLeastBufSize || *bufSize > kGreatestBufSize)
        return Refusal{kPlayPage, Between(kLeastBufSize, kGreatestBufSize), kBufSizeField};
    // Set only once every value has passed, so a refusal leaves the caller's string as it was. A
    // null pointer asks for the check alone.
    if (folder) *folder = absolute;
    return std::nullopt;
}

bool OptionPages::Accept(Profile& settings, const std::string& homeFolder, Refusal* refusal) const {
    std::string folder;
    // This has to come before the entries are built: they dereference ParseWhole's results, which
    // are known to hold a number only after Check has passed.
    if (const std::optional<Refusal> refused = Check(homeFolder, &folder)) {
        if (refusal) *refusal = *refused;
        return false;
    }
    const auto flag = [](bool on) { return std::string(on ? "1" : "0"); };
    // The numbers are stored as parsed, not as typed, so " 050 " is written as "50".
    std::vector<Profile::Entry> entries = {
        {"Option", "SetSelWithMark", flag(setSelWithMark)},
        {"Rec", "Priority", flag(recPriority)},
        {"File", "WorkingFolder", folder},
        {"File", "UseCache", flag(useCache)},
        {"File", "CacheNum", std::to_string(*ParseWhole(cacheNumText))},
        {"File", "Always24bit", flag(always24bit)},
        {"File", "UndoDepth", std::to_string(*ParseWhole(undoDepthText))},
        {"Play", "Priority", std::to_string(playPriority)},
        {"Play", "BufSize", std::to_string(*ParseWhole(bufSizeText))},
        {"Play", "OpenSoonPlay", flag(openSoonPlay)}};
    // Without a device to choose from, the stored choice waits for the device to return.
    if (HasDevices()) entries.push_back({"Play", "Dev", std::to_string(dev)});
    // One rewrite of the file for the whole sheet.
    const bool ok = settings.WriteStrings(entries);
    // A failed write is no single value's fault, so the refusal names the first page and keeps the
    // default kNoField.
    if (!ok && refusal) *refusal = Refusal{kSystemPage, "Cannot write " + settings.GetPath() + "."};
    return ok;
}

}  // namespace orvando
