#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/platform/library.h"

namespace orvando {

class Visual;
struct Folders;

// The visual plug-ins of the program folder's "Kvs/" (never the current directory) and the
// one loaded now. Its Visual belongs to the library and lives as long as it stays loaded.
class VisualLibrary {
  public:
    static constexpr const char* kFolder = "Kvs/";
    static constexpr size_t kMaxListed = 10;

    VisualLibrary() = default;
    ~VisualLibrary() { Free(); }
    VisualLibrary(const VisualLibrary&) = delete;
    VisualLibrary& operator=(const VisualLibrary&) = delete;

    // The file titles of the first kMaxListed plug-ins (files whose extension is ".kvs" in
    // any case), in name order.
    static std::vector<std::string> List(const Folders& folders);

    // Frees the plug-in held, then loads the one titled `name` and takes its Visual, with the
    // library's handle in its module field; nullptr when there is no such file, it does not
    // load, or it lacks GetVisual or hands out none (nothing stays loaded then).
    Visual* Load(const Folders& folders, const std::string& name);
    // Drops the visual's canvas first: the canvas is ours and must go while its code is
    // still there and before the library's own objects are destroyed.
    void Free();
    Visual* Get() const { return visual_; }

  private:
    Library library_;
    Visual* visual_ = nullptr;
};

}  // namespace orvando
