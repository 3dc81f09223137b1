#pragma once

#include <string>

#include "core/platform/poster.h"
#include "core/platform/ui_port.h"
#include "core/store/wave_store.h"

namespace orvando {

// What every run says when it ends or fails.
inline void TellUser(WaveStore& store, const std::string& text) {
    if (UiPort* ui = store.GetServices().ui) ui->ShowMessage(text, UiPort::Icon::Stop);
}

inline void PostRunFinished(WaveStore& store) {
    if (Poster* poster = store.GetServices().poster)
        poster->Post(Target::MainWindow, cmd::kJobFinished, 0);
}

// A run whose result would not fit a wave file ends before it starts, as cancelled.
inline void RefuseTooLarge(WaveStore& store) {
    store.AbortFlag().store(1);
    TellUser(store, "The result is too large for a wave file (4 GB).");
    PostRunFinished(store);
}

}  // namespace orvando
