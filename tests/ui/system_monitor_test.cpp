// The system monitor: its readings of /proc parsed from known texts, the arithmetic of the
// bars, the real files of this machine, and the strip's timer following SysMon/Use.
#include <gtest/gtest.h>

#include <QProgressBar>
#include <cstdint>

#include "core/platform/profile.h"
#include "tests/support/test_env.h"
#include "ui/system_monitor.h"
#include "ui/system_monitor_model.h"

namespace orvando::test {
namespace {

using Model = SystemMonitorModel;

// The model's memory figures are in bytes while /proc/meminfo counts in kB: 262144 kB x 1024 = 256
// x kMiB.
constexpr uint64_t kMiB = 1048576;

// CpuTimes holds idle, then total. In the first case idle is 800 + 40 (idle and iowait) = 840, and
// the total is the first eight fields, 100 + 5 + 50 + 800 + 40 + 3 + 2 + 0 = 1000. The 7 of guest
// time is left out, because Linux already counts it in user.
TEST(SystemMonitorModelTest, ProcessorTimesComeFromTheCpuLine) {
    const struct {
        const char* text;
        std::optional<Model::CpuTimes> times;
    } cases[] = {
        // user nice system idle iowait irq softirq steal guest guest_nice
        {"cpu  100 5 50 800 40 3 2 0 7 0\ncpu0 50 2 25 400 20 1 1 0 0 0\n",
         Model::CpuTimes{840, 1000}},
        {"intr 5\ncpu 10 0 10 80\n", Model::CpuTimes{80, 100}},  // an old kernel: 4 fields
        {"cpu0 1 2 3 4\n", std::nullopt},                        // no total line
        {"cpu 1 2\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Model::ParseStat(c.text), c.times) << c.text;
}

// The load is the part of the elapsed total that was not idle, in percent: from {800, 1000} to
// {833, 1100}, 33 of 100 ticks were idle, so 67. Readings that give no meaningful share yield no
// value, not 0.
TEST(SystemMonitorModelTest, TheLoadIsTheBusyShareBetweenTwoReadings) {
    const struct {
        Model::CpuTimes before, after;
        std::optional<int> load;
    } cases[] = {
        {{800, 1000}, {850, 1100}, 50},           {{800, 1000}, {900, 1100}, 0},
        {{800, 1000}, {800, 1300}, 100},          {{800, 1000}, {833, 1100}, 67},
        {{800, 1000}, {800, 1000}, std::nullopt},  // no time passed
        {{800, 1000}, {700, 1100}, std::nullopt},  // a counter went back
    };
    for (const auto& c : cases)
        EXPECT_EQ(Model::LoadBetween(c.before, c.after), c.load)
            << c.after.idle << " " << c.after.total;
}

TEST(SystemMonitorModelTest, MemoryIsTheAvailableShareOfTheTotal) {
    // MemFree is far below MemAvailable here, so the expected 100 MiB can come from MemAvailable
    // alone.
    const std::string modern =
        "MemTotal:       262144 kB\nMemFree:  1000 kB\n"
        "MemAvailable:   102400 kB\nBuffers: 5 kB\n";
    EXPECT_EQ(Model::ParseMeminfo(modern), (Model::Memory{256 * kMiB, 100 * kMiB}));
    // Without MemAvailable: free + buffers + cache.
    const std::string old = "MemTotal: 1000 kB\nMemFree: 100 kB\nBuffers: 20 kB\nCached: 30 kB\n";
    // 100 + 20 + 30 = 150 kB.
    EXPECT_EQ(Model::ParseMeminfo(old), (Model::Memory{1000 * 1024, 150 * 1024}));
    // With the total missing or zero there is no share to work out, so there is no reading at all.
    EXPECT_EQ(Model::ParseMeminfo("MemFree: 5 kB\n"), std::nullopt);
    EXPECT_EQ(Model::ParseMeminfo("MemTotal: 0 kB\nMemFree: 0 kB\n"), std::nullopt);

    // 100 MB free of 256 MB.
    EXPECT_EQ(Model::MemoryPercent({256 * kMiB, 100 * kMiB}), 39);
    EXPECT_EQ(Model::MemoryText({256 * kMiB, 100 * kMiB}), "100.0 MB");
    EXPECT_EQ(Model::MemoryText({256 * kMiB, kMiB / 2}), "0.5 MB");
    // Multiplying such a value by 100 in 64 bits would overflow. The answer is 49 and not 50
    // because half of the odd UINT64_MAX is rounded down, which leaves just under 50 %, and the
    // fraction is cut off.
    EXPECT_EQ(Model::MemoryPercent({UINT64_MAX, UINT64_MAX / 2}), 49);
    EXPECT_EQ(Model::MemoryPercent({UINT64_MAX, UINT64_MAX}), 100);
    EXPECT_EQ(Model::MemoryPercent({0, 0}), 0);
    EXPECT_EQ(Model::LoadText(7), "7 %");
}

TEST(SystemMonitorModelTest, ReadsItsFolderAndGoesOnWithoutTheProcessorFile) {
    TempDir proc;
    WriteAll(proc / "stat", "cpu 100 0 100 800 0 0 0 0\n");
    WriteAll(proc / "meminfo", "MemTotal: 2048 kB\nMemAvailable: 512 kB\n");
    // The model must be made between the two writes: it takes its first reading on construction,
    // and Load() compares the second file with it. The total grows from 1000 to 1100 and idle from
    // 800 to 840, so 60 of 100 ticks were busy.
    Model model(proc.Path());
    WriteAll(proc / "stat", "cpu 130 0 130 840 0 0 0 0\n");
    EXPECT_EQ(model.Load(), 60);
    EXPECT_EQ(model.ReadMemory(), (Model::Memory{2048 * 1024, 512 * 1024}));

    std::filesystem::remove(proc / "stat");
    // Without the file there is no load, yet the memory reading beside it still works.
    EXPECT_EQ(model.Load(), std::nullopt);
    EXPECT_EQ(model.ReadMemory(), (Model::Memory{2048 * 1024, 512 * 1024}));
}

TEST(SystemMonitorModelTest, TheRealProcFilesOfThisMachineRead) {
    Model model;
    const auto memory = model.ReadMemory();
    ASSERT_TRUE(memory.has_value());
    EXPECT_GT(memory->total, 0u);
    EXPECT_LE(memory->available, memory->total);
    const int percent = Model::MemoryPercent(*memory);
    EXPECT_GE(percent, 0);
    EXPECT_LE(percent, 100);
    // There may be no load here: the two readings can follow so closely that the counters have not
    // moved.
    if (const auto load = model.Load()) {
        EXPECT_GE(*load, 0);
        EXPECT_LE(*load, 100);
    }
}

TEST(SystemMonitorTest, TheTimerRunsOnlyWhenTheMonitorIsOn) {
    TestEnv env;
    {
        SystemMonitor off(*env.profile);
        EXPECT_FALSE(off.IsRunning());
        EXPECT_TRUE(off.MemoryText().isEmpty());
    }
    // Written before the monitor is made, because its constructor decides from this key whether to
    // start.
    env.profile->WriteInt("SysMon", "Use", 1);
    SystemMonitor on(*env.profile);
    EXPECT_TRUE(on.IsRunning());
    // Started with a reading: the memory part shows at once.
    EXPECT_TRUE(on.MemoryText().endsWith(" MB")) << on.MemoryText().toStdString();
    EXPECT_GE(on.MemoryBar()->value(), 0);
    EXPECT_LE(on.MemoryBar()->value(), 100);
    env.profile->WriteInt("SysMon", "Use", 0);
    // The changed setting takes effect through this call.
    on.StartOrStop();
    EXPECT_FALSE(on.IsRunning());

    on.SavePosition();
    // The default is a number no window would plausibly have as its position, so getting anything
    // else back means the key was written.
    EXPECT_NE(env.profile->GetInt("SysMon", "top", -12345), -12345);
}

}  // namespace
}  // namespace orvando::test
