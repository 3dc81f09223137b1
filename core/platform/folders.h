#pragma once

#include <string>

namespace orvando {

// The program's two folders. Paths end with "/" so that file names append directly.
//  - program folder: where the executable is; it holds the plug-in folders Kfx/, Kan/, Kfm/,
//    Kvs/, the codec libraries, Skin/ and help/.
//  - home folder: where "Orvando.ini", Temp/, Cache/, Effect/ and Skin/CustomizeSet/ are
//    written: the program folder when it is writable (a portable copy or a build tree),
//    otherwise $XDG_DATA_HOME/orvando (or ~/.local/share/orvando).
struct Folders {
    std::string program;
    std::string home;

    // Resolves both for a running program: explicitHome (from --home) wins, then
    // $ORVANDO_HOME, then the rules above. The home folder is created when missing.
    static Folders Resolve(const std::string& explicitHome = std::string());

    // The folder of the running executable, from /proc/self/exe.
    static std::string ExecutableFolder();

    // A path of the program folder: relative names resolve against it, never against the
    // current directory; absolute paths stay as they are.
    std::string InProgram(const std::string& relative) const;
    std::string InHome(const std::string& relative) const;

    std::string IniPath() const { return home + "Orvando.ini"; }
};

// The user's own home folder: $HOME, else the password entry's.
std::string UserHome();

// Makes sure a folder path ends with "/".
std::string WithTrailingSlash(std::string path);

}  // namespace orvando
