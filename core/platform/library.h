#pragma once

#include <string>

namespace orvando {

struct Folders;

// A shared library loaded by path with dlopen and unloaded by the destructor. Relative
// paths resolve against the program folder, never the current directory.
class Library {
  public:
    Library() = default;
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    Library(Library&& other) noexcept;
    Library& operator=(Library&& other) noexcept;

    // Loads `path` (absolute, or relative to folders.program). False with Error() set when it
    // cannot be loaded; a library loaded before is freed first.
    bool Open(const Folders& folders, const std::string& path);
    bool Open(const std::string& absolutePath);
    void Close();
    bool IsOpen() const { return handle_ != nullptr; }
    // The loader's handle, for a plug-in that looks itself up through it; nullptr when closed.
    void* Handle() const { return handle_; }

    // The address of an exported symbol, or nullptr.
    void* Symbol(const std::string& name) const;
    template <typename F>
    F Function(const std::string& name) const {
        return reinterpret_cast<F>(Symbol(name));
    }

    const std::string& Error() const { return error_; }

  private:
    void* handle_ = nullptr;
    std::string error_;
};

}  // namespace orvando
