#pragma once

#include <cstdint>

namespace orvando {

// What the Set Selection dialog is given and, on OK, gives back: positions in frames.
struct SelectionDialogValues {
    uint32_t rate = 44100;
    uint32_t total = 0;
    uint32_t start = 0;
    uint32_t end = 0;
    int32_t channel = 1;  // 0 left only, 1 both, 2 right only
};

// What the waveform view model asks of its window. Called on the user-interface thread from
// inside the model's input and command functions.
class ViewHost {
  public:
    virtual ~ViewHost() = default;
    // Paint now, before returning (a drag step or a command changed what is shown).
    virtual void RepaintNow() = 0;
    // The zoom or the selection changed: the status panes and the play bar's S, E and B.
    virtual void StatusChanged() = 0;
    // The 35 ms drag tick that drives auto-scrolling.
    virtual void StartDragTick() = 0;
    virtual void StopDragTick() = 0;
    // The scroll bar's thumb moved to `thumb` (0 … 100,000).
    virtual void ThumbChanged(int32_t thumb) = 0;
    // Pop-up menus at the pointer: the mark strip's, the wave's editing menu, the Edit menu.
    virtual void OpenMarkMenu() = 0;
    virtual void OpenEditPopup() = 0;
    virtual void OpenEditMenu() = 0;
    // A command posted to the view, as a double click posts Play or Both Ends Silence Insert.
    virtual void PostToView(uint32_t id) = 0;
    // The play control bar's time display and position slider follow the play position.
    virtual void RefreshPlayBar() = 0;
    // The play control bar's time displays go blank (a new document, another wave).
    virtual void ClearPlayBar() = 0;
    // The time display's second line while a mark is dragged; index −1 clears it.
    virtual void ShowMarkDrag(int index, uint32_t frame) = 0;
    // Whether an effect dialog is open (clicks then leave the play range alone).
    virtual bool EffectDialogOpen() const = 0;
    // The Set Selection dialog; false on Cancel.
    virtual bool AskSelection(SelectionDialogValues* values) = 0;
};

}  // namespace orvando
