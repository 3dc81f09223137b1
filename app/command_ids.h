#pragma once

// The command ids live with the engine, which posts some of them; this name stays for the
// document's files.
#include "core/platform/command_ids.h"
