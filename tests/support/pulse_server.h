#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orvando::test {

// A private PulseAudio server with two null sinks, "test_sink" (the default) and "thru_sink",
// whose monitors give back what was played bit for bit. It lives in a folder of its own, and
// this process's PULSE_SERVER, PULSE_RUNTIME_PATH, PULSE_STATE_PATH, PULSE_CONFIG and
// PULSE_CLIENTCONFIG point at it (no file of the user's home is read: it need not be
// readable). Make it before
// PortAudio initialises (ALSA looks for a server once, when it loads its configuration).
// Clients never start a server of their own. Works as root and as any other user.
class PulseServer {
  public:
    // Without `start` the environment points at a server that is not running.
    explicit PulseServer(bool start = true);
    // Stops the server and removes the folder.
    ~PulseServer();
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    // Starts the server and waits until `pactl info` answers; false with the reason (and the
    // server's log) when it does not within a few seconds.
    bool Start(std::string* error);
    void Stop();
    bool Running() const { return pid_ > 0; }
    // The reason the constructor's start failed, empty when it worked.
    const std::string& StartError() const { return startError_; }

  private:
    std::string dir_;
    pid_t pid_ = -1;
    std::string startError_;
};

// What a source gives (test_sink's monitor unless told; 16-bit stereo at 44.1 kHz, as `parec`
// records it), kept in memory from construction until Stop.
class MonitorRecording {
  public:
    // Starts `parec` and waits until its first samples arrive (Started() says whether they did).
    explicit MonitorRecording(const std::string& source = "test_sink.monitor");
    ~MonitorRecording();
    MonitorRecording(const MonitorRecording&) = delete;
    MonitorRecording& operator=(const MonitorRecording&) = delete;

    bool Started() const { return started_; }
    size_t Frames() const;
    // Ends the recording; interleaved samples, left first.
    std::vector<int16_t> Stop();

  private:
    void Read();

    pid_t pid_ = -1;
    int fd_ = -1;
    bool started_ = false;
    std::thread reader_;
    mutable std::mutex mutex_;
    std::string bytes_;
};

// Plays interleaved 16-bit stereo at 44.1 kHz into a sink of the server (`pacat`), from
// construction on.
class SinkPlayback {
  public:
    explicit SinkPlayback(const std::vector<int16_t>& samples,
                          const std::string& sink = "test_sink");
    ~SinkPlayback();
    SinkPlayback(const SinkPlayback&) = delete;
    SinkPlayback& operator=(const SinkPlayback&) = delete;
    // Waits until everything was played; false after `seconds` (0: only looks).
    bool Wait(double seconds);

  private:
    pid_t pid_ = -1;
    std::atomic<bool> written_{false};  // all samples are in the pipe
    std::thread writer_;
};

// pacat playing the raw 16-bit stereo file `path` into `sink`: a process of its own, so that
// feeding it costs this process nothing. Ends with the object.
class FilePlayback {
  public:
    FilePlayback(const std::string& path, const std::string& sink);
    ~FilePlayback();
    FilePlayback(const FilePlayback&) = delete;
    FilePlayback& operator=(const FilePlayback&) = delete;

  private:
    pid_t pid_ = -1;
};

// The frame of `recording` (interleaved stereo) at or after frame `from` where `signal` begins:
// the first one from which its first 64 frames match within `tolerance`; -1 if none does.
long FindSignal(const std::vector<int16_t>& recording, const std::vector<int16_t>& signal,
                int tolerance = 0, size_t from = 0);
// The samples of `signal` that differ by more than `tolerance` from the recording at frame
// `offset` (those past the recording's end count too).
size_t Mismatches(const std::vector<int16_t>& recording, size_t offset,
                  const std::vector<int16_t>& signal, int tolerance = 0);

}  // namespace orvando::test
