#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "app/command_table.h"

namespace orvando {

class COrvandoDoc;

// What carries out the commands of one owner: the document, the view, the main window.
// A new command needs its record in the command table and a case in its owner's Run; only a
// kOwnRule command also needs a case in OwnRule, only one that checks a case in IsChecked.
class CommandTarget {
  public:
    virtual ~CommandTarget() = default;
    // The owner's part of a kOwnRule command's rule, asked once its needs hold.
    virtual bool OwnRule(uint32_t id) const;
    // Whether a command that checks shows its check mark now.
    virtual bool IsChecked(uint32_t id) const;
    // Runs an enabled command; false when it did nothing.
    virtual bool Run(uint32_t id) = 0;
};

// Whether the document meets `needs` (need:: bits) now.
bool NeedsMet(const COrvandoDoc& doc, uint32_t needs);
// The enable rule of a command: its needs first, then its owner's own rule when it has one.
bool RecordEnabled(const CommandInfo& command, const COrvandoDoc& doc, const CommandTarget& owner);

// Routes commands by the owner their record names to the targets the program has, and
// answers their enable and check states. The document owns its own commands and the effect
// table's (the effect and analysis rows, which have no record). The main window and the
// batch program both route through one; it needs no window.
class CommandRouter {
  public:
    explicit CommandRouter(COrvandoDoc& doc);

    // The target of `owner`'s commands; nullptr when the program has none (its commands
    // are then listed and disabled).
    void SetTarget(CommandOwner owner, CommandTarget* target);

    bool IsEnabled(uint32_t id) const;
    bool IsChecked(uint32_t id) const;
    // Runs `id` when it is enabled now. While a plug-in's dialog is open the document's
    // commands are swallowed; the view's and the windows' own still run. False when nothing
    // ran.
    bool Run(uint32_t id);

    // Whether `id` is one of the open dialog's recent-folder commands, most recent first.
    static bool IsRecentFolder(uint32_t id);

  private:
    CommandTarget* TargetOf(uint32_t id) const;

    COrvandoDoc& doc_;
    std::array<CommandTarget*, static_cast<size_t>(CommandOwner::Nobody) + 1> targets_{};
};

}  // namespace orvando
