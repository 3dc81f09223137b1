#pragma once

#include <cstdint>
#include <string>

#include "app/command_router.h"

namespace orvando {

class COrvandoDoc;
class InputSystem;
class OutputSystem;

// The record command (cmdid::kRecord, also the play bar's record button): closes the
// document, runs the recording window through the UiPort on the take's file in the own
// working folder, and opens what was recorded as a new, modified document. The document has
// one only when it has sound cards to record from and to monitor through. User-interface
// thread.
class RecordCommand : public CommandTarget {
  public:
    static constexpr const char* kCloseQuestion = "May I close this file?";
    static constexpr const char* kTakeFile = "RecFile.wav";

    RecordCommand(COrvandoDoc& doc, InputSystem& input, OutputSystem& output)
        : doc_(doc), input_(input), output_(output) {}
    RecordCommand(const RecordCommand&) = delete;
    RecordCommand& operator=(const RecordCommand&) = delete;

    bool Run(uint32_t id) override;

    // The path name a take is given: the most recent folder followed by "/RecFile.wav", or
    // the user's home folder's when there is none. Saving it asks where first.
    static std::string TakePathName(const COrvandoDoc& doc);

  private:
    void Record();

    COrvandoDoc& doc_;
    InputSystem& input_;
    OutputSystem& output_;
};

}  // namespace orvando
