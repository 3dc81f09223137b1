#include "core/platform/library.h"

#include <dlfcn.h>

#include <utility>

#include "core/platform/folders.h"

namespace orvando {

Library::~Library() {
    Close();
}

Library::Library(Library&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), error_(std::move(other.error_)) {}

Library& Library::operator=(Library&& other) noexcept {
    if (this != &other) {
        Close();
        handle_ = std::exchange(other.handle_, nullptr);
        error_ = std::move(other.error_);
    }
    return *this;
}

bool Library::Open(const Folders& folders, const std::string& path) {
    return Open(folders.InProgram(path));
}

bool Library::Open(const std::string& absolutePath) {
    Close();
    // dlopen looks a name without "/" up on the system's library path and one with a
    // relative folder up in the current directory; neither is where our plug-ins are.
    if (absolutePath.empty() || absolutePath.front() != '/') {
        error_ = "not an absolute path: " + absolutePath;
        return false;
    }
    handle_ = ::dlopen(absolutePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* text = ::dlerror();
        error_ = text ? text : "cannot load " + absolutePath;
        return false;
    }
    error_.clear();
    return true;
}

void Library::Close() {
    if (handle_) ::dlclose(handle_);
    handle_ = nullptr;
}

void* Library::Symbol(const std::string& name) const {
    return handle_ ? ::dlsym(handle_, name.c_str()) : nullptr;
}

}  // namespace orvando
