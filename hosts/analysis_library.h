#pragma once

#include <string>

#include "core/platform/library.h"

namespace orvando {

class Analyzer;
struct Folders;

// Holds one analysis plug-in from the program folder's "Kan/" (never the current directory).
// Its analyser belongs to the library and lives exactly as long as it stays loaded.
class AnalysisLibrary {
  public:
    // Frees the library held, loads Kan/<fileName> and asks it for its analyser; nullptr when
    // the file does not load, lacks GetAnaly or hands out none (nothing stays loaded then).
    Analyzer* Load(const Folders& folders, const std::string& fileName);
    void Free();
    Analyzer* Get() const { return analyzer_; }

    // Whether Kan/<fileName> is in the program folder (a dangling link counts as missing).
    static bool Exists(const Folders& folders, const std::string& fileName);
    // The plug-in's path: the program folder + "Kan/" + fileName.
    static std::string PathOf(const Folders& folders, const std::string& fileName);

  private:
    Library library_;
    Analyzer* analyzer_ = nullptr;
};

}  // namespace orvando
