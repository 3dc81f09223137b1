// The ini text rules on arbitrary text and names: no crash, and a value written is read back
// whenever the file can hold it.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/platform/profile.h"

using namespace orvando;

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool HasOuterBlanks(const std::string& s) {
    return !s.empty() && (IsBlank(s.front()) || IsBlank(s.back()));
}

// Whether "[section]" and "key=value" lines written from these come back as they are.
bool Representable(const std::string& section, const std::string& key, const std::string& value) {
    for (const std::string* s : {&section, &key, &value}) {
        if (s->find_first_of("\r\n") != std::string::npos || HasOuterBlanks(*s)) return false;
    }
    return section.find_first_of("[]=;") == std::string::npos &&
           key.find_first_of("[]=;") == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Three length bytes, then the section, key and value, then the text of the file.
    if (size < 3) return 0;
    size_t lengths[3] = {data[0] % 16u, data[1] % 16u, data[2] % 32u};
    const char* p = reinterpret_cast<const char*>(data) + 3;
    size_t left = size - 3;
    std::string parts[3];
    for (int i = 0; i < 3; ++i) {
        const size_t n = lengths[i] < left ? lengths[i] : left;
        parts[i].assign(p, n);
        p += n;
        left -= n;
    }
    const std::string& section = parts[0];
    const std::string& key = parts[1];
    const std::string& value = parts[2];
    const std::string text(p, left);

    std::string before;
    const bool hadKey = Profile::FindValue(text, section, key, &before);
    if (hadKey) Profile::ParseInt(before);

    const std::string written = Profile::WithValue(text, section, key, value);
    std::string after;
    const bool found = Profile::FindValue(written, section, key, &after);
    Profile::ParseInt(value);

    if (Representable(section, key, value)) {
        if (!found || after != value) std::abort();
        // Writing the same value again changes nothing.
        if (Profile::WithValue(written, section, key, value) != written) std::abort();
    }
    // Adding a key only adds lines.
    if (!hadKey && written.size() <= text.size()) std::abort();
    // A number written as text reads back as that number.
    const int n = Profile::ParseInt(value);
    if (Profile::ParseInt(std::to_string(n)) != n) std::abort();
    return 0;
}
