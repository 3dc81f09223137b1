#pragma once

#include <mutex>
#include <string>

namespace orvando {

// The settings store on "Orvando.ini", with the semantics of the old profile functions:
// a missing file, section or key gives the caller's default; an integer is read from the
// leading digits of the value (a value without digits reads as 0); a write creates the file
// and the section at once and keeps every other line of the file as it was. Section and key
// names compare without regard to case. Every call reads or writes the file, so two stores
// on one path (or another program) see each other's writes. A write re-reads the file under
// a lock shared with other processes and replaces it whole, so writes of different keys from
// several programs all survive; a write that changes nothing leaves the file alone. Thread
// safe.
class Profile {
  public:
    explicit Profile(std::string path);

    const std::string& GetPath() const { return path_; }

    int GetInt(const std::string& section, const std::string& key, int defaultValue) const;
    std::string GetString(const std::string& section, const std::string& key,
                          const std::string& defaultValue) const;

    // Return false when the file cannot be written (nothing else changes then).
    bool WriteInt(const std::string& section, const std::string& key, int value);
    bool WriteString(const std::string& section, const std::string& key, const std::string& value);

    // The parsing rules on the text of a file, for the fuzz target and the tests: true with
    // *value set when section/key is present in `text`.
    static bool FindValue(const std::string& text, const std::string& section,
                          const std::string& key, std::string* value);
    // `text` with section/key set to value (adding the section or key where missing).
    static std::string WithValue(const std::string& text, const std::string& section,
                                 const std::string& key, const std::string& value);
    // Leading-digits integer parse: optional blanks, optional sign, digits.
    static int ParseInt(const std::string& value);

  private:
    std::string path_;
    mutable std::mutex mutex_;
};

}  // namespace orvando
