/*
 * Finds the target for a command id, answers whether the command may run now, and runs it. Ids
 * with a record go to their owner's target; ids only the document knows go to the EffectTable
 * slot. Targets are held as plain pointers, so each must outlive its registration.
 */
#include "app/command_router.h"

#include "app/orvando_doc.h"
#include "core/platform/command_ids.h"
#include "core/platform/file_system.h"

namespace orvando {

bool CommandTarget::OwnRule(uint32_t) const {
    return true;
}

bool CommandTarget::IsChecked(uint32_t) const {
    return false;
}

// Tests only the bits that are set, so kNone passes. kOwnRule is not looked at here; RecordEnabled
// handles it.
bool NeedsMet(const COrvandoDoc& doc, uint32_t needs) {
    const WaveStore& store = doc.Store();
    if ((needs & need::kIdle) && doc.IsBusy()) return false;
    if ((needs & need::kWave) && !doc.HasWave()) return false;
    if ((needs & need::kSelection) && store.Selection().IsEmpty()) return false;
    if ((needs & need::kClipboard) && !FileExists(store.GetClipboardPath())) return false;
    if ((needs & need::kModified) && !doc.IsModified()) return false;
    return true;
}

// With kWave | kOwnRule and no wave, the owner is not asked, so OwnRule may rely on the needs.
bool RecordEnabled(const CommandInfo& command, const COrvandoDoc& doc, const CommandTarget& owner) {
    return NeedsMet(doc, command.needs) &&
           (!(command.needs & need::kOwnRule) || owner.OwnRule(command.id));
}

CommandRouter::CommandRouter(COrvandoDoc& doc) : doc_(doc) {
    // The other slots stay null, and their commands disabled, until SetTarget fills them.
    SetTarget(CommandOwner::Document, &doc);
    SetTarget(CommandOwner::EffectTable, &doc);
}

void CommandRouter::SetTarget(CommandOwner owner, CommandTarget* target) {
    // Nobody's commands stay without a target.
    if (owner != CommandOwner::Nobody) targets_[static_cast<size_t>(owner)] = target;
}

CommandTarget* CommandRouter::TargetOf(uint32_t id) const {
    const CommandInfo* command = FindCommand(id);
    if (!command) return doc_.IsCommand(id) ? targets_[size_t(CommandOwner::EffectTable)] : nullptr;
    return targets_[static_cast<size_t>(command->owner)];
}

bool CommandRouter::IsEnabled(uint32_t id) const {
    const CommandTarget* target = TargetOf(id);
    if (!target) return false;
    const CommandInfo* command = FindCommand(id);
    // The effect and analysis rows follow the effect table's rules, which the document keeps.
    if (!command) return doc_.IsEnabled(id);
    return RecordEnabled(*command, doc_, *target);
}

bool CommandRouter::IsChecked(uint32_t id) const {
    const CommandInfo* command = FindCommand(id);
    const CommandTarget* target = TargetOf(id);
    // Effect rows have no record, so they never show as checked.
    return command && command->checks && target && target->IsChecked(id);
}

bool CommandRouter::Run(uint32_t id) {
    CommandTarget* target = TargetOf(id);
    // Enabling is tested again here because the state may have changed since a menu was drawn.
    if (!target || !IsEnabled(id)) return false;
    // Compares the target, not the id, so effect rows routed to the document are held back too.
    if (target == &doc_ && doc_.DialogOpenFlag().load() != 0) return false;
    return target->Run(id);
}

bool CommandRouter::IsRecentFolder(uint32_t id) {
    return id >= cmdid::kFirstRecentFolder && id <= cmdid::kLastRecentFolder;
}

}  // namespace orvando
