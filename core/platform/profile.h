#pragma once

#include <mutex>
#include <string>
#include <vector>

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

    struct Entry {
        std::string section;
        std::string key;
        std::string value;
    };

    // Return false when the file cannot be written (nothing else changes then).
    bool WriteInt(const std::string& section, const std::string& key, int value);
    bool WriteString(const std::string& section, const std::string& key, const std::string& value);
    // Several keys in one rewrite of the file, in order.
    bool WriteStrings(const std::vector<Entry>& entries);

    // From now on writes wait in this store until Flush, which applies them all in one
    // rewrite; this store's reads see them at once, other programs at the Flush. For a short
    // run that writes many keys (the batch program). The destructor flushes what is left.
    void HoldWrites();
    // False when the held writes could not be written (they are dropped then).
    bool Flush();
    ~Profile();
    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;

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
    // The file's text with the held writes applied; false when the file cannot be read.
    bool ReadWithHeld(std::string* text) const;
    // Applies the entries to the file under the lock shared with other programs.
    bool Apply(const std::vector<Entry>& entries);

    std::string path_;
    mutable std::mutex mutex_;
    bool hold_ = false;
    std::vector<Entry> held_;
};

}  // namespace orvando
