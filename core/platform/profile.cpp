#include "core/platform/profile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

namespace orvando {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// ASCII only: the names are our own, and a locale must not change which key matches.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// One line of the file: its text without the line end, and the end it had ("\n", "\r\n",
// a lone "\r" at the very end of the file, or nothing for a last line without one), so that
// a rewrite gives back the same bytes.
struct Line {
    std::string_view text;
    std::string_view end;
};

std::vector<Line> SplitLines(std::string_view text) {
    std::vector<Line> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        // A file cut short after the "\r" of a "\r\n" still ends its last line there.
        size_t next = nl == std::string_view::npos ? text.size() : nl + 1;
        size_t contentEnd = nl == std::string_view::npos ? text.size() : nl;
        if (contentEnd > start && text[contentEnd - 1] == '\r') --contentEnd;
        lines.push_back(
            {text.substr(start, contentEnd - start), text.substr(contentEnd, next - contentEnd)});
        start = next;
    }
    return lines;
}

enum class Kind { Other, Section, Key };

struct Parsed {
    Kind kind = Kind::Other;
    std::string_view name;   // section or key name, trimmed
    std::string_view value;  // key lines: the value, trimmed
    size_t valueStart = 0;   // key lines: where the value begins in the line (after blanks)
};

Parsed ParseLine(std::string_view line) {
    Parsed p;
    std::string_view t = Trim(line);
    if (t.empty() || t.front() == ';') return p;
    if (t.front() == '[') {
        std::string_view inner = t.substr(1);
        size_t close = inner.find(']');
        if (close != std::string_view::npos) inner = inner.substr(0, close);
        p.kind = Kind::Section;
        p.name = Trim(inner);
        return p;
    }
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) return p;
    p.kind = Kind::Key;
    p.name = Trim(line.substr(0, eq));
    size_t v = eq + 1;
    while (v < line.size() && IsBlank(line[v]))
        ++v;
    p.valueStart = v;
    p.value = Trim(line.substr(v));
    return p;
}

// Where section/key is in `lines`: the first section of that name (later ones of the same
// name are never consulted, as with the old profile functions) and the first key in it.
struct Location {
    std::optional<size_t> section;  // header line
    std::optional<size_t> key;      // key line
    std::optional<size_t> lastKey;  // last key line of the section
    size_t sectionEnd = 0;          // first line after the section
};

Location Locate(const std::vector<Line>& lines, std::string_view section, std::string_view key) {
    Location loc;
    for (size_t i = 0; i < lines.size(); ++i) {
        Parsed p = ParseLine(lines[i].text);
        if (!loc.section) {
            if (p.kind == Kind::Section && SameName(p.name, section)) loc.section = i;
            continue;
        }
        if (p.kind == Kind::Section) {
            loc.sectionEnd = i;
            return loc;
        }
        if (p.kind == Kind::Key) {
            loc.lastKey = i;
            if (!loc.key && SameName(p.name, key)) loc.key = i;
        }
    }
    loc.sectionEnd = lines.size();
    return loc;
}

// Lines we add get the line end the file already uses.
std::string_view LineEndOf(const std::vector<Line>& lines) {
    for (const Line& l : lines) {
        if (!l.end.empty() && l.end.back() == '\n') return l.end;
    }
    return "\n";
}

// The end a line needs once another line follows it.
std::string Terminated(std::string_view end, std::string_view eol) {
    if (end.empty()) return std::string(eol);
    if (end.back() == '\r') return std::string(end) + "\n";
    return std::string(end);
}

enum class ReadResult { Ok, Missing, Failed };

ReadResult ReadFile(const std::string& path, std::string* text) {
    text->clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    char buffer[8192];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return ReadResult::Failed;
        }
        if (n == 0) break;
        text->append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return ReadResult::Ok;
}

bool WriteAllTo(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Writes a temporary file beside `path` and renames it over, so that a crash or a full
// disk leaves either the old file or the new one, never half of it.
bool ReplaceFile(const std::string& path, const std::string& text) {
    static std::atomic<unsigned> counter{0};
    const std::string temp =
        path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    // Whoever made the file private keeps it private.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
    bool ok = WriteAllTo(fd, text) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

// Holds an exclusive lock on the folder of `path` while it lives: writers in other
// processes (the editor and the batch program share one home) wait for each other, so each
// re-reads the file the last one left. The folder, not a lock file beside the ini, so that
// the home holds nothing but the ini.
class FolderLock {
  public:
    explicit FolderLock(const std::string& path) {
        const size_t slash = path.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
        fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0) return;
        int rc;
        while ((rc = ::flock(fd_, LOCK_EX)) != 0 && errno == EINTR) {
        }
        if (rc != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~FolderLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool Held() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

}  // namespace

Profile::Profile(std::string path) : path_(std::move(path)) {}

bool Profile::FindValue(const std::string& text, const std::string& section, const std::string& key,
                        std::string* value) {
    std::vector<Line> lines = SplitLines(text);
    Location loc = Locate(lines, section, key);
    if (!loc.key) return false;
    if (value) *value = std::string(ParseLine(lines[*loc.key].text).value);
    return true;
}

std::string Profile::WithValue(const std::string& text, const std::string& section,
                               const std::string& key, const std::string& value) {
    std::vector<Line> lines = SplitLines(text);
    const std::string_view eol = LineEndOf(lines);
    Location loc = Locate(lines, section, key);

    std::string out;
    out.reserve(text.size() + section.size() + key.size() + value.size() + 8);
    const std::string keyLine = key + "=" + value;
    // A new key goes after the section's last key, or right below its header, so that the
    // blank lines and comments that lead into the next section stay in front of it. A new
    // section goes at the end.
    std::optional<size_t> insertAfter;
    if (!loc.key) {
        if (loc.section) {
            insertAfter = loc.lastKey ? *loc.lastKey : *loc.section;
        } else if (!lines.empty()) {
            insertAfter = lines.size() - 1;
        }
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        if (loc.key && i == *loc.key) {
            // The key keeps its spelling and spacing; only the value changes.
            out.append(l.text.substr(0, ParseLine(l.text).valueStart));
            out.append(value);
            out.append(l.end);
        } else {
            out.append(l.text);
            out.append(insertAfter == i ? Terminated(l.end, eol) : std::string(l.end));
        }
        if (insertAfter == i && loc.section) out.append(keyLine).append(eol);
    }
    if (!loc.section) {
        out.append("[").append(section).append("]").append(eol);
        out.append(keyLine).append(eol);
    }
    return out;
}

int Profile::ParseInt(const std::string& value) {
    size_t i = 0;
    while (i < value.size() && IsBlank(value[i]))
        ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == '-' || value[i] == '+')) negative = value[i++] == '-';
    // Accumulate as a negative number, whose range includes INT_MIN, and clamp on overflow.
    long long n = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        n = n * 10 - (value[i] - '0');
        if (n < static_cast<long long>(INT_MIN) - 1) n = static_cast<long long>(INT_MIN) - 1;
    }
    if (negative) return n < INT_MIN ? INT_MIN : static_cast<int>(n);
    return -n > INT_MAX ? INT_MAX : static_cast<int>(-n);
}

Profile::~Profile() {
    Flush();
}

bool Profile::ReadWithHeld(std::string* text) const {
    if (ReadFile(path_, text) == ReadResult::Failed) return false;
    for (const Entry& e : held_)
        *text = WithValue(*text, e.section, e.key, e.value);
    return true;
}

int Profile::GetInt(const std::string& section, const std::string& key, int defaultValue) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string text, value;
    if (!ReadWithHeld(&text) || !FindValue(text, section, key, &value)) return defaultValue;
    return ParseInt(value);
}

std::string Profile::GetString(const std::string& section, const std::string& key,
                               const std::string& defaultValue) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string text, value;
    if (!ReadWithHeld(&text) || !FindValue(text, section, key, &value)) return defaultValue;
    return value;
}

bool Profile::WriteInt(const std::string& section, const std::string& key, int value) {
    return WriteString(section, key, std::to_string(value));
}

bool Profile::WriteString(const std::string& section, const std::string& key,
                          const std::string& value) {
    return WriteStrings({Entry{section, key, value}});
}

bool Profile::WriteStrings(const std::vector<Entry>& entries) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (hold_) {
        held_.insert(held_.end(), entries.begin(), entries.end());
        return true;
    }
    return Apply(entries);
}

void Profile::HoldWrites() {
    std::lock_guard<std::mutex> lock(mutex_);
    hold_ = true;
}

bool Profile::Flush() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (held_.empty()) return true;
    const bool written = Apply(held_);
    held_.clear();
    return written;
}

bool Profile::Apply(const std::vector<Entry>& entries) {
    const FolderLock others(path_);
    if (!others.Held()) return false;
    std::string text;
    const ReadResult read = ReadFile(path_, &text);
    // A file that exists but cannot be read must not be replaced by one holding only these.
    if (read == ReadResult::Failed) return false;
    std::string updated = text;
    for (const Entry& e : entries)
        updated = WithValue(updated, e.section, e.key, e.value);
    // Values written again as they stand cost no rewrite (and no sync) of the file.
    if (read == ReadResult::Ok && updated == text) return true;
    return ReplaceFile(path_, updated);
}

}  // namespace orvando
