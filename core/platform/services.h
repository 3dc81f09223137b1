#pragma once

#include "core/platform/folders.h"

namespace orvando {

class Profile;
class Poster;
class UiPort;

// What the engine needs from its surroundings, handed down by whoever builds it (the
// editor, the batch program or a test). Not owned.
struct Services {
    Folders folders;
    Profile* profile;
    Poster* poster;
    UiPort* ui;
};

}  // namespace orvando
