#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/buffer_signal.h"
#include "audio/input_device.h"
#include "audio/output_device.h"
#include "core/platform/services.h"
#include "sdk/stereo_frame.h"

namespace orvando {

class WaveFileWriter;

// Captures 16-bit stereo from an input device into the document's writer: a ring of 16
// buffers of 1152 frames stays queued at the device, a capture thread takes the oldest one
// once it is done (the devices wake it when they hand a buffer back, and it looks again
// after kLongestWait in any case), and every 16 buffers go to the file in one write of
// 18,432 frames, after which the header's sizes are made right, so the file is a whole
// wave at every moment. While
// monitoring the input feeds the meters (cmd::kRecordMeters), and with monitor thru it is
// played through an output device half a ring behind. The capture thread only posts (the
// time, the meters) to the recording window; everything else runs on the user-interface
// thread, which answers cmd::kRecordTime with OnTimeDisplay and cmd::kRecordMeters by
// reading MeterSamples.
//
// A take ends by itself at the stop limit, when the wave file would grow past what its 32-bit
// sizes can say, when the disk refuses a write, and when the input device goes away; what was
// written stays, with its sizes right, and the user is told why.
class Recorder {
  public:
    static constexpr int kBuffers = 16;
    static constexpr uint32_t kBufferFrames = 1152;
    static constexpr uint32_t kBufferBytes = kBufferFrames * 4;
    static constexpr uint32_t kStagingFrames = kBuffers * kBufferFrames;  // one write
    // Monitor thru plays a buffer this many buffers after it was captured.
    static constexpr int kThruDelay = kBuffers / 2;
    // The longest the capture thread sleeps without a device's signal: a signal that never
    // comes (a device that stalls or goes away without a word) is noticed after this. Far
    // less than the ring holds (0.42 s at 44.1 kHz), and longer than a buffer takes at the
    // usual rates, so that a thread whose devices work wakes only when they say so: a poll
    // every millisecond cost more CPU than everything else of a recording together.
    static constexpr std::chrono::milliseconds kLongestWait{100};
    // The stop limit without the timer: no practical limit.
    static constexpr uint32_t kNoLimit = 4278190080u;
    // The rate list (the window's rate combo box), and the one chosen by default.
    static constexpr std::array<uint32_t, 5> kRates = {11025, 22050, 32000, 44100, 48000};
    static constexpr int kDefaultRateIndex = 3;

    static constexpr const char* kNoInputDevice = "利用可能な入力デバイスがありません";
    static constexpr const char* kOpenError = "オープンエラー";
    static constexpr const char* kResetError = "リセットエラー";
    static constexpr const char* kAddError = "アドエラー";
    static constexpr const char* kStartError = "スタートエラー";
    static constexpr const char* kStopError = "ストップエラー";
    static constexpr const char* kCloseError = "クローズエラー";
    static constexpr const char* kTooLarge =
        "The recording has stopped: the wave file has reached the largest size a wave file "
        "can hold (4 GB). What was recorded up to there is kept.";

    // `writer` is the document's writer, already open on the recording's file. Nothing is
    // owned.
    Recorder(InputSystem& input, OutputSystem& output, WaveFileWriter& writer,
             const Services& services);
    // Stops recording and monitoring.
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // The window's opening: false (with kNoInputDevice shown) when no input device accepts
    // 44.1 kHz 16-bit stereo. Otherwise reads `In`, `Freq`, `MonitorThru` and `UseVisual`
    // (section `Rec`), asks the main window for the visual window (cmdid::kUseVisual) when
    // `UseVisual` is on and it is not shown, and starts monitoring when `SoonMonitor` is on.
    bool Open();
    // The window's closing: stops recording and monitoring, then writes `In`, `Freq`,
    // `MonitorThru`, `UseVisual` and `SoonMonitor` (whether monitoring was on).
    void Close();

    // The usable input devices (the device combo box), as the system names them.
    std::vector<std::string> InputDevices();
    // The combo boxes' choices, used at the next start of capture.
    void SetDevice(int32_t index) { device_ = index; }
    int32_t Device() const { return device_; }
    void SetRateIndex(int32_t index);
    int32_t RateIndex() const { return rateIndex_; }
    uint32_t Rate() const;
    // Ignored while capture runs (the menu item is greyed then).
    void SetMonitorThru(bool on);
    bool MonitorThru() const { return monitorThru_.load() != 0; }
    void SetUseVisual(bool on) { useVisual_.store(on ? 1 : 0); }
    bool UseVisual() const { return useVisual_.load() != 0; }

    // The Rec button (and Space): begins the file again and captures into it.
    void StartRecording();
    // The Stop button (and Space, and the limits): writes what is staged, fixes the sizes,
    // and tells the user of input that was lost.
    void StopRecording();
    // The Monitor button.
    void StartMonitoring();
    void StopMonitoring();

    bool IsRecording() const { return recording_.load() != 0; }
    bool IsMonitoring() const { return monitoring_.load() != 0; }
    bool IsRunning() const { return running_.load() != 0; }
    // A recording was stopped at least once: the document takes the file.
    bool Recorded() const { return recorded_.load() != 0; }
    // The window's controls: the combo boxes while nothing captures, Rec and Stop by turns.
    bool CombosEnabled() const { return combosEnabled_; }
    bool RecEnabled() const { return !stopEnabled_; }
    bool StopEnabled() const { return stopEnabled_; }
    // "Recording", "Monitoring" or "Stop".
    std::string Status() const;

    // cmd::kRecordTime: the elapsed frames to show (captured frames less one staging block,
    // never below 0); stops recording once they pass the stop limit, or when the take ended
    // by itself.
    uint32_t OnTimeDisplay();
    uint32_t Elapsed() const;
    // Frames after which recording stops; set at every start from the timer settings.
    uint32_t StopLimit() const { return stopLimit_; }
    // cmd::kRecordMeters: the last buffer as floats in 16-bit scale (a newer one may have
    // replaced the one the post was for).
    std::vector<StereoFrame> MeterSamples() const;

    // How often the capture thread woke from its wait since the recorder was made: woken by
    // a device's signal, or at kLongestWait with none. Any thread.
    struct Wakes {
        uint64_t signalled = 0;
        uint64_t timedOut = 0;
    };
    Wakes CaptureWakes() const { return {signalled_.load(), timedOut_.load()}; }

  private:
    // Why the capture thread ended a take by itself.
    enum class TakeEnd : int32_t { None, TooLarge, WriteFailed, DeviceGone };

    void SetUpBuffers();
    bool StartCapture();
    void StopCapture();
    void OpenThru();
    void CloseThru();
    // Ends capture of any kind: the thread, the monitor-thru output, the device.
    void CloseThruAfterThread();
    // StopRecording, telling `why` (when not empty) before the loss of input.
    void StopRecordingSaying(const std::string& why);
    // running := 0 and waits for the capture thread to end.
    void EndThread(std::chrono::milliseconds poll);
    void Capture();
    void ToMeters(int index);
    // Capture thread: writes `buffers` staged buffers unless the file cannot take them.
    void WriteStaged(int buffers);
    void EndTake(TakeEnd why, const std::string& text);
    // Stops whatever the take's end leaves running and tells the user why.
    void FinishEndedTake();
    uint32_t TimerLimit() const;
    void Show(const std::string& text);
    void Post(uint32_t id);

    InputSystem& input_;
    OutputSystem& output_;
    WaveFileWriter& writer_;
    Services services_;

    std::atomic<int32_t> recording_{0};
    std::atomic<int32_t> running_{0};
    std::atomic<int32_t> monitoring_{0};
    std::atomic<int32_t> recorded_{0};
    std::atomic<int32_t> alive_{0};
    std::atomic<int32_t> monitorThru_{0};
    std::atomic<int32_t> useVisual_{0};
    uint32_t stopLimit_ = kNoLimit;
    int32_t device_ = 0;
    int32_t rateIndex_ = kDefaultRateIndex;
    bool combosEnabled_ = true;
    bool stopEnabled_ = false;

    mutable std::mutex meterLock_;
    std::vector<StereoFrame> meterSamples_;

    std::unique_ptr<InputDevice> inputDevice_;
    std::unique_ptr<OutputDevice> thru_;
    std::array<std::vector<int16_t>, kBuffers> ring_;
    std::array<InputBuffer, kBuffers> captures_;
    std::array<OutputBuffer, kBuffers> plays_;
    std::vector<int16_t> staging_;
    int staged_ = 0;                     // capture thread only
    std::atomic<uint64_t> captured_{0};  // bytes of the take's buffers so far
    std::atomic<uint64_t> lost_{0};      // frames the device dropped during the take
    std::thread thread_;
    // Both devices of a capture notify it when they hand a buffer back.
    BufferSignal doneSignal_;
    std::atomic<uint64_t> signalled_{0};
    std::atomic<uint64_t> timedOut_{0};

    std::atomic<int32_t> takeEnd_{0};  // a TakeEnd, set by the capture thread
    mutable std::mutex endLock_;
    std::string endText_;
};

}  // namespace orvando
