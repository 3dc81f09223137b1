// The recorder on the null input card: the card's clock is the test's, and every frame of its
// signal says which it is, so a take shows what was written, in what order, and where a frame
// went missing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/buffer_signal.h"
#include "audio/null_input.h"
#include "audio/null_output.h"
#include "audio/recorder.h"
#include "core/platform/command_ids.h"
#include "core/platform/file_system.h"
#include "core/platform/profile.h"
#include "core/wave/wave_file_reader.h"
#include "core/wave/wave_file_writer.h"
#include "tests/support/fault_injection.h"
#include "tests/support/test_env.h"
#include "tests/support/wave_maker.h"

using namespace orvando;
using namespace orvando::test;

namespace {

constexpr auto kWait = std::chrono::seconds(5);
constexpr uint32_t kBuffer = Recorder::kBufferFrames;
constexpr uint32_t kBlock = Recorder::kStagingFrames;

// A take read back through our own reader, and what its header says.
struct Take {
    uint32_t rate = 0;
    uint32_t frames = 0;    // what the reader finds
    uint32_t riffSize = 0;  // the header's two sizes
    uint32_t dataSize = 0;
    std::vector<int16_t> samples;
};

Take ReadTake(const std::string& path) {
    Take take;
    const std::string bytes = ReadAll(path);
    if (bytes.size() >= 44) {
        take.riffSize = Le32(bytes, 4);
        take.dataSize = Le32(bytes, 40);
    }
    WaveFileReader reader;
    std::string error;
    if (!reader.Open(path, &error)) return take;
    take.rate = reader.GetFormat().rate;
    take.frames = reader.GetFrames();
    for (uint32_t at = 0; at < take.frames;) {
        uint32_t count = std::min<uint32_t>(take.frames - at, 65536);
        const uint8_t* raw = reader.ReadRaw(at, &count);
        if (count == 0) break;
        const size_t old = take.samples.size();
        take.samples.resize(old + 2 * size_t(count));
        std::memcpy(take.samples.data() + old, raw, size_t(count) * 4);
        at += count;
    }
    return take;
}

// The signal's frame numbers that the samples carry, cut into runs of consecutive frames:
// [first, last] each. A take without loss is one run from 0.
std::vector<std::pair<uint64_t, uint64_t>> Runs(const std::vector<int16_t>& samples) {
    std::vector<std::pair<uint64_t, uint64_t>> runs;
    for (size_t i = 0; i + 1 < samples.size(); i += 2) {
        const uint64_t n = NullInputSystem::FrameOf(samples[i], samples[i + 1]);
        if (!runs.empty() && n == runs.back().second + 1)
            runs.back().second = n;
        else
            runs.emplace_back(n, n);
    }
    return runs;
}

using Run = std::pair<uint64_t, uint64_t>;
using RunList = std::vector<Run>;

// A recorder on the null cards writing into RecFile.wav of a test home, as the record command
// sets it up. The test is the card's clock and the recording window (Pump).
struct RecorderTest : ::testing::Test {
    TestEnv env;
    NullInputSystem input;
    NullOutputSystem output;
    WaveFileWriter writer{nullptr};
    std::unique_ptr<Recorder> recorder;
    std::string path;
    std::vector<uint32_t> times;  // what each time display showed
    int meterPosts = 0;

    void SetUp() override {
        path = env.dir / "RecFile.wav";
        ASSERT_TRUE(writer.Open(path, nullptr));
        recorder = std::make_unique<Recorder>(input, output, writer, env.services());
    }
    void TearDown() override { recorder.reset(); }

    // The window's part: the time display (which may stop the recording) and the meters.
    void Pump() {
        for (const PostedCommand& post : env.poster.Take()) {
            if (post.target != Target::RecordingWindow) continue;
            if (post.id == cmd::kRecordTime) times.push_back(recorder->OnTimeDisplay());
            if (post.id == cmd::kRecordMeters) ++meterPosts;
        }
    }

    // The card delivers `buffers` buffers, each once the capture thread has handled the one
    // before and queued its ring again, and the window answers after each. Ends early when
    // capture stops.
    void Deliver(uint32_t buffers) {
        for (uint32_t i = 0; i < buffers && input.IsStarted(); ++i) {
            ASSERT_TRUE(input.WaitForQueue(Recorder::kBuffers, kWait));
            input.Advance(kBuffer);
            ASSERT_TRUE(input.WaitForQueue(Recorder::kBuffers, kWait));
            Pump();
        }
    }

    // Pumps until the recording has stopped itself.
    bool PumpUntilStopped() {
        const auto until = std::chrono::steady_clock::now() + kWait;
        while (recorder->IsRecording() || recorder->IsMonitoring()) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            Pump();
        }
        return true;
    }

    // The messages shown since the last Forget.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        const auto messages = env.ui.Messages();
        for (size_t i = forgotten; i < messages.size(); ++i)
            texts.push_back(messages[i].text);
        return texts;
    }
    void Forget() { forgotten = env.ui.Messages().size(); }
    size_t forgotten = 0;

    // A take of `frames` frames from the signal's first frame: header and samples agree.
    static void ExpectWholeTake(const Take& take, uint32_t frames) {
        EXPECT_EQ(take.frames, frames);
        EXPECT_EQ(take.dataSize, frames * 4);
        EXPECT_EQ(take.riffSize, frames * 4 + 36);
        if (frames > 0) {
            EXPECT_EQ(Runs(take.samples), (RunList{{0, frames - 1}}));
        }
    }
};

// ---- takes ----

// A take holds every buffer captured: the whole staging writes and what was staged at Stop.
TEST_F(RecorderTest, ATakeHoldsEveryCapturedBufferInOrder) {
    for (uint32_t buffers : {3u, 16u, 16u + 5u, 48u, 48u + 15u}) {
        recorder->StartRecording();
        ASSERT_TRUE(recorder->IsRecording());
        Deliver(buffers);
        recorder->StopRecording();
        ExpectWholeTake(ReadTake(path), buffers * kBuffer);
        EXPECT_EQ(ReadTake(path).rate, 44100u);
    }
    EXPECT_TRUE(recorder->Recorded());
    EXPECT_TRUE(Texts().empty());
}

// A crash loses at most what is staged: after every staging write the file is a whole wave
// of what was written, read by the program's own reader while the take goes on.
TEST_F(RecorderTest, TheFileIsAWholeWaveAfterEveryStagingWrite) {
    recorder->StartRecording();
    Deliver(15);
    ExpectWholeTake(ReadTake(path), 0);
    Deliver(1);
    ExpectWholeTake(ReadTake(path), kBlock);
    Deliver(15);
    ExpectWholeTake(ReadTake(path), kBlock);
    Deliver(1);
    ExpectWholeTake(ReadTake(path), 2 * kBlock);
    EXPECT_TRUE(recorder->IsRecording());
    recorder->StopRecording();
}

// The display runs a staging block behind the captured frames and never below zero.
TEST_F(RecorderTest, TheTimeShownIsTheCapturedFramesLessOneStagingBlock) {
    recorder->StartRecording();
    Deliver(18);
    ASSERT_EQ(times.size(), 18u);
    for (uint32_t k = 1; k <= 16; ++k)
        EXPECT_EQ(times[k - 1], 0u) << "buffer " << k;
    EXPECT_EQ(times[16], kBuffer);
    EXPECT_EQ(times[17], 2 * kBuffer);
    EXPECT_EQ(recorder->Elapsed(), 2 * kBuffer);
    recorder->StopRecording();
}

TEST_F(RecorderTest, TheStopLimitComesFromTheTimerSettingsAtEveryStart) {
    struct Case {
        int useTimer;
        const char* hour;
        const char* minute;
        const char* second;
        int rateIndex;
        uint32_t limit;
    };
    const Case cases[] = {
        {0, "0", "0", "10", 3, Recorder::kNoLimit},
        {2, "0", "0", "10", 3, Recorder::kNoLimit},  // only 1 turns the timer on
        {1, "0", "0", "10", 3, 441000},
        {1, "1", "2", "3", 0, ((1 * 60 + 2) * 60 + 3) * 11025u},
        {1, "0", "15", "", 4, 15 * 60 * 48000u},
        {1, "2", "x", "30", 1, (2 * 3600 + 30) * 22050u},
    };
    for (const Case& c : cases) {
        env.profile->WriteInt("Rec", "UseTimer", c.useTimer);
        env.profile->WriteString("Rec", "TimerHour", c.hour);
        env.profile->WriteString("Rec", "TimerMinit", c.minute);
        env.profile->WriteString("Rec", "TimerSec", c.second);
        recorder->SetRateIndex(c.rateIndex);
        recorder->StartRecording();
        EXPECT_EQ(recorder->StopLimit(), c.limit) << c.hour << ":" << c.minute << ":" << c.second;
        EXPECT_EQ(input.OpenRate(), Recorder::kRates[size_t(c.rateIndex)]);
        recorder->StopRecording();
    }
}

// 10 s at 44.1 kHz: the display passes 441,000 frames once 441,000 + 18,432 are captured,
// which is within buffer 399; the take keeps all 399.
TEST_F(RecorderTest, TheTimerStopsTheRecordingOnceTheTimeShownPassesIt) {
    env.profile->WriteInt("Rec", "UseTimer", 1);
    env.profile->WriteString("Rec", "TimerSec", "10");
    recorder->StartRecording();
    Deliver(398);
    EXPECT_TRUE(recorder->IsRecording());
    Deliver(1);
    EXPECT_FALSE(recorder->IsRecording());
    EXPECT_EQ(times.back(), 399 * kBuffer - kBlock);
    ExpectWholeTake(ReadTake(path), 399 * kBuffer);
    EXPECT_TRUE(recorder->Recorded());
    EXPECT_TRUE(recorder->RecEnabled());
    EXPECT_FALSE(input.IsOpen());
}

// Each take starts the file over: the header and the file describe only the last one.
TEST_F(RecorderTest, ASecondTakeReplacesTheFirst) {
    recorder->StartRecording();
    Deliver(40);
    recorder->StopRecording();
    recorder->StartRecording();
    Deliver(5);
    recorder->StopRecording();
    ExpectWholeTake(ReadTake(path), 5 * kBuffer);
    EXPECT_EQ(FileSize(path), 44u + 5 * kBuffer * 4);
    EXPECT_EQ(input.Opens(), 2);
}

// ---- the window's controls and monitoring ----

TEST_F(RecorderTest, TheControlsFollowTheState) {
    struct Expect {
        std::string status;
        bool combos, rec, stop, running;
    };
    const auto check = [&](const Expect& e, const char* when) {
        EXPECT_EQ(recorder->Status(), e.status) << when;
        EXPECT_EQ(recorder->CombosEnabled(), e.combos) << when;
        EXPECT_EQ(recorder->RecEnabled(), e.rec) << when;
        EXPECT_EQ(recorder->StopEnabled(), e.stop) << when;
        EXPECT_EQ(recorder->IsRunning(), e.running) << when;
        EXPECT_EQ(input.IsStarted(), e.running) << when;
    };
    check({"Stop", true, true, false, false}, "idle");
    recorder->StartRecording();
    check({"Recording", false, false, true, true}, "recording");
    recorder->StopRecording();
    check({"Stop", true, true, false, false}, "stopped");
    recorder->StartMonitoring();
    check({"Monitoring", false, true, false, true}, "monitoring");
    recorder->StartRecording();
    check({"Recording", false, false, true, true}, "recording while monitoring");
    recorder->StopRecording();
    check({"Monitoring", false, true, false, true}, "back to monitoring");
    recorder->StopMonitoring();
    check({"Stop", true, true, false, false}, "monitoring off");
    EXPECT_EQ(input.Opens(), 4) << "recording from monitoring opens the device anew";
}

// Monitoring shows the input on the meters and writes nothing.
TEST_F(RecorderTest, MonitoringFeedsTheMetersWithTheLastBuffer) {
    recorder->StartMonitoring();
    Deliver(3);
    EXPECT_EQ(meterPosts, 3);
    const std::vector<StereoFrame> meters = recorder->MeterSamples();
    ASSERT_EQ(meters.size(), kBuffer);
    for (uint32_t i : {0u, 1u, kBuffer - 1}) {
        EXPECT_EQ(meters[i].left, NullInputSystem::Left(2 * kBuffer + i)) << i;
        EXPECT_EQ(meters[i].right, NullInputSystem::Right(2 * kBuffer + i)) << i;
    }
    recorder->StopMonitoring();
    EXPECT_EQ(FileSize(path), 0u);
    EXPECT_FALSE(recorder->Recorded());
    meterPosts = 0;
    recorder->StartRecording();
    Deliver(2);
    recorder->StopRecording();
    EXPECT_EQ(meterPosts, 0) << "recording alone leaves the meters alone";
}

// With monitor thru the output plays each captured buffer 8 buffers later (silence before).
TEST_F(RecorderTest, MonitorThruPlaysTheInputHalfARingLater) {
    env.profile->WriteInt("Play", "Dev", 0);
    recorder->SetMonitorThru(true);
    recorder->StartMonitoring();
    ASSERT_TRUE(output.IsOpen());
    EXPECT_EQ(output.OpenRate(), 44100u);
    ASSERT_TRUE(output.WaitForQueue(Recorder::kBuffers, kWait));
    const uint32_t steps = 30;
    for (uint32_t k = 0; k < steps; ++k) {
        ASSERT_TRUE(input.WaitForQueue(Recorder::kBuffers, kWait));
        input.Advance(kBuffer);
        ASSERT_TRUE(input.WaitForQueue(Recorder::kBuffers, kWait));
        output.Advance(kBuffer);
        ASSERT_TRUE(output.WaitForQueue(Recorder::kBuffers, kWait));
        Pump();
    }
    recorder->SetMonitorThru(false);
    EXPECT_TRUE(recorder->MonitorThru()) << "not changed while capture runs";
    recorder->StopMonitoring();
    EXPECT_FALSE(output.IsOpen());
    const std::vector<int16_t> played = output.Played();
    ASSERT_EQ(played.size(), 2 * size_t(steps) * kBuffer);
    const size_t delay = 2 * size_t(Recorder::kThruDelay) * kBuffer;
    EXPECT_TRUE(std::all_of(played.begin(), played.begin() + long(delay),
                            [](int16_t s) { return s == 0; }));
    EXPECT_EQ(Runs({played.begin() + long(delay), played.end()}),
              (RunList{{0, (steps - Recorder::kThruDelay) * kBuffer - 1}}));
    EXPECT_EQ(meterPosts, int(steps + Recorder::kBuffers))
        << "the meters show what is played, the silence first queued too";
}

TEST_F(RecorderTest, AMonitorThruOutputThatWillNotOpenLeavesCaptureRunning) {
    NullOutputSystem::Faults faults;
    faults.openError = "The output is busy.";
    output.SetFaults(faults);
    recorder->SetMonitorThru(true);
    recorder->StartRecording();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"The output is busy."}));
    EXPECT_TRUE(recorder->IsRecording());
    Deliver(20);
    recorder->StopRecording();
    ExpectWholeTake(ReadTake(path), 20 * kBuffer);
}

// ---- the capture thread's sleep ----

// Idle, the capture thread sleeps: it wakes at its longest wait, not every millisecond.
// Each buffer the input fills, and each one monitor thru has played, wakes it by the devices'
// signal: the card hands the buffer back while the thread sleeps, and the wake says it was
// signalled, not timed out.
TEST_F(RecorderTest, TheCaptureThreadSleepsUntilADeviceHandsABufferBack) {
    using Clock = std::chrono::steady_clock;
    const auto wakes = [&] {
        const Recorder::Wakes w = recorder->CaptureWakes();
        return std::pair<uint64_t, uint64_t>(w.signalled, w.timedOut);
    };
    // Wakes the longest wait allows in the time since `from`, and the one in progress.
    const auto timeouts = [](Clock::time_point from) {
        return uint64_t((Clock::now() - from) / Recorder::kLongestWait) + 2;
    };
    env.profile->WriteInt("Play", "Dev", 0);
    recorder->SetMonitorThru(true);
    recorder->StartMonitoring();
    recorder->StartRecording();
    ASSERT_TRUE(input.WaitForQueue(Recorder::kBuffers, kWait));
    ASSERT_TRUE(output.WaitForQueue(Recorder::kBuffers, kWait));
    BufferSignal* signal = input.DoneSignal();
    ASSERT_NE(signal, nullptr);

    auto [signalled, timedOut] = wakes();
    Clock::time_point start = Clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    auto [idleSignalled, idleTimedOut] = wakes();
    EXPECT_EQ(idleSignalled, signalled) << "no device said anything";
    EXPECT_LE(idleTimedOut - timedOut, timeouts(start));

    struct Source {
        const char* what;
        std::function<void()> handBack;  // one buffer done
        std::function<bool()> requeued;  // the capture thread has queued it again
    };
    const Source sources[] = {
        {"input", [&] { input.Advance(kBuffer); },
         [&] { return input.WaitForQueue(Recorder::kBuffers, kWait); }},
        {"monitor thru", [&] { output.Advance(kBuffer); },
         [&] { return output.WaitForQueue(Recorder::kBuffers, kWait); }},
    };
    constexpr uint64_t kSteps = 32;
    for (const Source& source : sources) {
        std::tie(signalled, timedOut) = wakes();
        start = Clock::now();
        for (uint64_t k = 0; k < kSteps; ++k) {
            const auto until = Clock::now() + kWait;
            while (!signal->Waiting() && Clock::now() < until)
                std::this_thread::yield();
            source.handBack();
            ASSERT_TRUE(source.requeued()) << source.what;
        }
        const auto [nowSignalled, nowTimedOut] = wakes();
        // A timeout that ends the wait just as the buffer comes back takes it without the
        // signal; that is rare, never half the time.
        EXPECT_GE(nowSignalled - signalled, kSteps / 2) << source.what;
        EXPECT_LE(nowSignalled - signalled, kSteps) << source.what;
        EXPECT_LE(nowTimedOut - timedOut, timeouts(start)) << source.what;
    }
    recorder->StopRecording();
    ExpectWholeTake(ReadTake(path), kSteps * kBuffer);
}

// ---- the window's opening and closing ----

TEST_F(RecorderTest, WithoutAnInputDeviceTheWindowDoesNotOpen) {
    NullInputSystem none(std::vector<std::string>{});
    Recorder alone(none, output, writer, env.services());
    EXPECT_FALSE(alone.Open());
    EXPECT_EQ(Texts(), (std::vector<std::string>{Recorder::kNoInputDevice}));
}

TEST_F(RecorderTest, OpeningReadsTheSettingsAndClosingWritesThemBack) {
    NullInputSystem two({"First", "Second"});
    Recorder rec(two, output, writer, env.services());
    env.profile->WriteInt("Rec", "In", 1);
    env.profile->WriteInt("Rec", "Freq", 1);
    env.profile->WriteInt("Rec", "UseVisual", 1);
    env.profile->WriteInt("Rec", "SoonMonitor", 1);
    env.profile->WriteInt("VisualDlg", "Use", 0);
    ASSERT_TRUE(rec.Open());
    EXPECT_EQ(rec.Device(), 1);
    EXPECT_EQ(rec.InputDevices(), (std::vector<std::string>{"First", "Second"}));
    EXPECT_EQ(rec.Rate(), 22050u);
    EXPECT_TRUE(rec.UseVisual());
    EXPECT_FALSE(rec.MonitorThru());
    EXPECT_TRUE(rec.IsMonitoring()) << "SoonMonitor";
    EXPECT_EQ(two.LastDeviceMade(), 1);
    EXPECT_EQ(two.OpenRate(), 22050u);
    EXPECT_TRUE(env.poster.Contains(Target::MainWindow, cmdid::kUseVisual));
    rec.SetUseVisual(false);
    rec.Close();
    EXPECT_FALSE(two.IsOpen());
    EXPECT_EQ(env.profile->GetInt("Rec", "SoonMonitor", -1), 1) << "monitoring was on";
    EXPECT_EQ(env.profile->GetInt("Rec", "UseVisual", -1), 0);
    EXPECT_EQ(env.profile->GetInt("Rec", "In", -1), 1);
    EXPECT_EQ(env.profile->GetInt("Rec", "Freq", -1), 1);
    EXPECT_EQ(env.profile->GetInt("Rec", "MonitorThru", -1), 0);

    env.poster.Take();
    env.profile->WriteInt("Rec", "SoonMonitor", 0);
    env.profile->WriteInt("Rec", "In", 2);    // a device that has gone: the first
    env.profile->WriteInt("Rec", "Freq", 9);  // not a rate of the list: the default
    env.profile->WriteInt("Rec", "MonitorThru", 1);
    env.profile->WriteInt("Rec", "UseVisual", 1);
    env.profile->WriteInt("VisualDlg", "Use", 1);
    ASSERT_TRUE(rec.Open());
    EXPECT_EQ(rec.Rate(), 44100u);
    EXPECT_EQ(rec.Device(), 0);
    EXPECT_TRUE(rec.MonitorThru());
    EXPECT_FALSE(env.poster.Contains(Target::MainWindow, cmdid::kUseVisual))
        << "the visual window is shown already";
    rec.StartRecording();
    rec.Close();
    EXPECT_FALSE(rec.IsRecording());
    EXPECT_FALSE(rec.IsMonitoring());
    EXPECT_TRUE(rec.Recorded()) << "closing stops the recording first";
    EXPECT_EQ(env.profile->GetInt("Rec", "SoonMonitor", -1), 0);
}

// ---- failures of the device's steps ----

using IF = NullInputSystem::Faults;
IF InputFault(std::string IF::*field, std::string text) {
    IF faults;
    faults.*field = std::move(text);
    return faults;
}

// A start that fails tells its step and leaves the flags, so that Stop still works.
TEST_F(RecorderTest, AFailedStartSaysWhichStepFailed) {
    struct Case {
        IF faults;
        std::string text;
    };
    const Case cases[] = {
        {InputFault(&IF::openError, "busy"), std::string(Recorder::kOpenError) + "\nbusy"},
        {InputFault(&IF::resetError, "no"), std::string(Recorder::kResetError) + "\nno"},
        {InputFault(&IF::addError, "full"), std::string(Recorder::kAddError) + "\nfull"},
        {InputFault(&IF::startError, "dead"), std::string(Recorder::kStartError) + "\ndead"},
    };
    for (const Case& c : cases) {
        input.SetFaults(c.faults);
        Forget();
        recorder->StartRecording();
        EXPECT_EQ(Texts(), (std::vector<std::string>{c.text}));
        EXPECT_TRUE(recorder->IsRecording());
        EXPECT_TRUE(recorder->StopEnabled());
        EXPECT_FALSE(input.IsOpen()) << c.text;
        recorder->StopRecording();
        EXPECT_FALSE(recorder->IsRecording());
        EXPECT_TRUE(recorder->CombosEnabled());
        ExpectWholeTake(ReadTake(path), 0);
    }
}

TEST_F(RecorderTest, AFailedStopSaysWhichStepFailedAndKeepsTheTake) {
    struct Case {
        IF faults;
        std::string text;
    };
    const Case cases[] = {
        {InputFault(&IF::stopError, "a"), std::string(Recorder::kStopError) + "\na"},
        {InputFault(&IF::closeError, "b"), std::string(Recorder::kCloseError) + "\nb"},
    };
    for (const Case& c : cases) {
        input.SetFaults({});
        Forget();
        recorder->StartRecording();
        Deliver(17);
        input.SetFaults(c.faults);
        recorder->StopRecording();
        EXPECT_EQ(Texts(), (std::vector<std::string>{c.text}));
        EXPECT_FALSE(input.IsOpen());
        ExpectWholeTake(ReadTake(path), 17 * kBuffer);
    }
}

// A file whose header cannot be written is no take: nothing starts, and monitoring goes on.
TEST_F(RecorderTest, AHeaderThatCannotBeWrittenStartsNothing) {
    recorder->StartMonitoring();
    {
        FileSizeLimit limit(20);
        recorder->StartRecording();
    }
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Cannot write \"RecFile.wav\": File too large."}));
    EXPECT_FALSE(recorder->IsRecording());
    EXPECT_TRUE(recorder->IsMonitoring());
    EXPECT_TRUE(input.IsStarted()) << "monitoring captures again";
    EXPECT_TRUE(recorder->RecEnabled());
    recorder->StopMonitoring();
    Forget();
    writer.Close();
    recorder->StartRecording();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"The recording's file is not open."}));
    EXPECT_FALSE(input.IsOpen());
}

// ---- takes that end by themselves ----

// Past what the 32-bit sizes can say the take stops at the last whole staging block that fits
// (a writer whose largest file is lowered to just over three blocks).
TEST_F(RecorderTest, ATakeStopsAtTheLargestWaveFile) {
    writer.SetLargestFile(44 + 3 * uint64_t(kBlock) * 4 + 1000);
    recorder->StartRecording();
    Deliver(100);
    EXPECT_FALSE(recorder->IsRecording());
    EXPECT_EQ(times.size(), 64u + 1) << "stopped when the fourth block was due (64 buffers, "
                                        "and the end of the take)";
    EXPECT_EQ(Texts(), (std::vector<std::string>{Recorder::kTooLarge}));
    ExpectWholeTake(ReadTake(path), 3 * kBlock);
    EXPECT_TRUE(recorder->Recorded());
}

TEST_F(RecorderTest, AWaveFileCanHoldAboutSixHoursAtMost) {
    // 16-bit stereo at 44.1 kHz: 1,073,741,814 frames fit the 32-bit sizes.
    ASSERT_EQ(writer.BeginFile(44100, 16, 2, 0), WaveFileWriter::Begin::Started);
    EXPECT_EQ(writer.RoomFrames(), (0xFFFFFFFFu - 36) / 4);
}

// A disk that refuses a write (the kernel's file size limit stands in for a full disk) ends
// the take; what was written before stays, with sizes that say so.
TEST_F(RecorderTest, AFailedWriteStopsTheTakeAndKeepsWhatWasWritten) {
    {
        FileSizeLimit limit(44 + 2 * uint64_t(kBlock) * 4 + 1000);
        recorder->StartRecording();
        Deliver(60);
        EXPECT_FALSE(recorder->IsRecording());
    }
    EXPECT_EQ(times.size(), 48u + 1) << "the third write failed";
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0],
              "Cannot write \"RecFile.wav\": File too large. The recording has "
              "stopped; what was recorded before is kept.");
    ExpectWholeTake(ReadTake(path), 2 * kBlock);
}

// The same on a disk that is really full (a small tmpfs, which only root can mount).
TEST_F(RecorderTest, AFullDiskStopsTheTakeAndKeepsWhatWasWritten) {
    SmallDisk disk(env.dir / "disk", 64 * 4096);
    if (!disk.Mounted()) GTEST_SKIP() << "mounting a small disk needs root";
    path = disk.Path() + "/RecFile.wav";
    ASSERT_TRUE(writer.Open(path, nullptr));
    recorder->StartRecording();
    Deliver(100);
    EXPECT_FALSE(recorder->IsRecording());
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Cannot write \"RecFile.wav\": No space left on "
                                                 "device. The recording has stopped; what was "
                                                 "recorded before is kept."}));
    ExpectWholeTake(ReadTake(path), 3 * kBlock);
}

// Frames the card had to drop while the capture thread was late are told after Stop, and the
// take shows the gap where they were.
TEST_F(RecorderTest, InputLostWhileTheRecorderWasLateIsToldAfterStop) {
    recorder->StartRecording();
    Deliver(4);
    // The whole ring and 10 ms more arrive before the thread has queued anything again.
    ASSERT_TRUE(input.WaitForQueue(Recorder::kBuffers, kWait));
    input.Advance(Recorder::kBuffers * kBuffer + 441);
    Deliver(4);
    EXPECT_TRUE(Texts().empty()) << "nothing is said while recording";
    recorder->StopRecording();
    EXPECT_EQ(Texts(), (std::vector<std::string>{
                           "10 ms of input were lost: the recorder did not take the sound from "
                           "the input device in time (the computer was too busy)."}));
    const Take take = ReadTake(path);
    EXPECT_EQ(take.frames, 24 * kBuffer);
    const uint64_t gap = 20 * kBuffer;
    EXPECT_EQ(Runs(take.samples),
              (RunList{{0, gap - 1}, {gap + 441, gap + 441 + 4 * kBuffer - 1}}));

    Forget();
    recorder->StartRecording();
    Deliver(3);
    recorder->StopRecording();
    EXPECT_TRUE(Texts().empty()) << "a take without loss says nothing";
}

TEST_F(RecorderTest, AnInputThatGoesAwayEndsTheTakeAndKeepsIt) {
    recorder->StartMonitoring();
    recorder->StartRecording();
    Deliver(20);
    input.GoAway("The sound card was unplugged.");
    ASSERT_TRUE(PumpUntilStopped());
    EXPECT_EQ(Texts(), (std::vector<std::string>{"The recording has stopped: The sound card was "
                                                 "unplugged.\nWhat was recorded before is kept."}));
    EXPECT_FALSE(input.IsOpen());
    EXPECT_FALSE(recorder->IsMonitoring()) << "nothing comes from that device any more";
    EXPECT_TRUE(recorder->CombosEnabled());
    EXPECT_TRUE(recorder->Recorded());
    ExpectWholeTake(ReadTake(path), 20 * kBuffer);
}

TEST_F(RecorderTest, AnInputThatGoesAwayEndsMonitoring) {
    recorder->StartMonitoring();
    Deliver(2);
    input.GoAway("The sound server has gone.");
    ASSERT_TRUE(PumpUntilStopped());
    EXPECT_EQ(Texts(), (std::vector<std::string>{"The sound server has gone."}));
    EXPECT_FALSE(recorder->Recorded());
    EXPECT_TRUE(recorder->CombosEnabled());
}

}  // namespace
