#pragma once

#include <cstdint>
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
    TellUser(store, RefusalText(WaveFileWriter::Begin::TooLarge));
    PostRunFinished(store);
}

// Begins the file of `writer`, telling the user why it was refused; false when not begun.
inline bool BeginTelling(WaveStore& store, WaveFileWriter& writer, uint32_t rate, uint32_t bits,
                         uint32_t channels, uint32_t total) {
    const WaveFileWriter::Begin begun = writer.BeginFile(rate, bits, channels, total);
    if (const std::string text = RefusalText(begun); !text.empty()) TellUser(store, text);
    return begun == WaveFileWriter::Begin::Started;
}

}  // namespace orvando
