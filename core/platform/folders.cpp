/*
 * Works out the folder the program runs from and the one it writes to. Resolve fills in both, and
 * InProgram and InHome then only join strings, which works because a folder that was found ends
 * with "/".
 */
#include "core/platform/folders.h"

#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

namespace orvando {

namespace {

// An unset variable and an empty one look the same to callers, so both fall through to the next
// choice.
std::string EnvOrEmpty(const char* name) {
    const char* value = getenv(name);
    return value ? std::string(value) : std::string();
}

// A home given on the command line or in the environment is taken relative to where the
// user typed it, once, so that later changes of the current directory do not move it.
std::string Absolute(const std::string& path) {
    std::error_code ec;
    std::filesystem::path abs = std::filesystem::absolute(path, ec);
    return ec ? path : abs.lexically_normal().string();
}

}  // namespace

std::string UserHome() {
    std::string home = EnvOrEmpty("HOME");
    if (!home.empty()) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/";
}

std::string WithTrailingSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

std::string Folders::ExecutableFolder() {
    std::vector<char> buffer(256);
    for (;;) {
        ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return std::string();
        // readlink adds no terminator and cuts silently, so a result that fills the buffer counts
        // as cut: 256 bytes lead to a second try with 512.
        if (static_cast<size_t>(n) < buffer.size()) {
            std::string path(buffer.data(), static_cast<size_t>(n));
            return path.substr(0, path.rfind('/') + 1);
        }
        // Possibly cut short: try again with more room.
        buffer.resize(buffer.size() * 2);
    }
}

Folders Folders::Resolve(const std::string& explicitHome) {
    Folders folders;
    // Empty when /proc/self/exe cannot be read; unless a home is given, the writable test below is
    // then skipped and the user's data folder is used.
    folders.program = ExecutableFolder();
    std::string home = explicitHome;
    if (home.empty()) home = EnvOrEmpty("ORVANDO_HOME");
    if (!home.empty()) {
        home = Absolute(home);
    } else if (!folders.program.empty() && ::access(folders.program.c_str(), W_OK) == 0) {
        home = folders.program;
    } else {
        std::string data = EnvOrEmpty("XDG_DATA_HOME");
        if (data.empty()) data = WithTrailingSlash(UserHome()) + ".local/share";
        home = WithTrailingSlash(data) + "orvando";
    }
    folders.home = WithTrailingSlash(home);
    std::error_code ec;
    // A failure is not reported: the path comes back even if the folder could not be made.
    std::filesystem::create_directories(folders.home, ec);
    return folders;
}

std::string Folders::InProgram(const std::string& relative) const {
    if (!relative.empty() && relative.front() == '/') return relative;
    return program + relative;
}

std::string Folders::InHome(const std::string& relative) const {
    if (!relative.empty() && relative.front() == '/') return relative;
    return home + relative;
}

}  // namespace orvando
