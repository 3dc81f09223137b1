#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace orvando {

// Named presets kept as one file each in a folder ("<folder><name><extension>"): the list of
// names and the file operations behind an editable preset list. What a file holds is the
// caller's business; this class moves bytes only.
class PresetFolder {
  public:
    // Larger files are not presets of ours; refusing them keeps a stray file from filling
    // memory.
    static constexpr size_t kMaxFileBytes = 1 << 20;

    // Lists the titles of the files in `folder` whose extension, lower-cased, is `extension`
    // (given with its dot, in any case), sorted, each once. A folder that is missing or that we
    // cannot read and write leaves everything as it was; false then.
    bool Fill(const std::string& folder, const std::string& extension);

    const std::vector<std::string>& Names() const { return names_; }
    bool Contains(const std::string& name) const;
    // The folder as filled, ending with "/"; empty until a Fill succeeded.
    const std::string& Folder() const { return folder_; }

    // The file of a preset name: the listed file of that title, else folder + name +
    // extension. Empty for an empty name, before a successful Fill, and for a name that could
    // leave the folder ("/" or NUL in it, "." or "..").
    std::string PathOf(const std::string& name) const;

    // Creates or truncates the file and writes `bytes`; the name joins the list unless it is
    // there. False with Error() set to the system's text when the file cannot be written.
    bool Save(const std::string& name, const std::vector<uint8_t>& bytes);
    // The whole file of `name`; false when it cannot be read (Error() says why).
    bool Load(const std::string& name, std::vector<uint8_t>* bytes);
    // Removes a listed name and its file; a name not in the list changes nothing (false).
    bool Delete(const std::string& name);

    const std::string& Error() const { return error_; }

  private:
    std::vector<std::string> names_;
    std::string folder_;
    std::string extension_;
    // Listed titles whose file's extension is not written as `extension_` ("Day.KCS").
    std::map<std::string, std::string> otherCaseFiles_;
    std::string error_;
};

}  // namespace orvando
