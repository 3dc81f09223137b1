#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace orvando {

class EffectTable;

// The menu state of the commands that depend on effect and analysis plug-ins: the commands
// of the effect table, Real Fade and Sample Rate Convert. Plain data in, plain data out, so
// the document answers menu state queries without the user interface.
class EffectMenuRules {
  public:
    // What a menu state query knows.
    struct Context {
        bool hasWave = false;
        bool busy = false;        // a job or a recording runs
        bool dialogOpen = false;  // a plug-in's effect dialog is open
        bool selectionEmpty = true;
        // Whether a plug-in file exists in Kfx/ (PluginFileExists for the program folder).
        std::function<bool(const std::string&)> pluginFileExists;
    };

    struct State {
        bool enabled = false;
        bool removeItem = false;  // delete the item from its menu
        bool operator==(const State&) const = default;
    };

    explicit EffectMenuRules(const EffectTable& table) : table_(table) {}

    // The state of `command`, or nullopt when these rules do not decide it (the command
    // takes its normal state then).
    std::optional<State> StateOf(uint32_t command, const Context& context) const;

  private:
    const EffectTable& table_;
};

}  // namespace orvando
