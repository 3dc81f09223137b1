#pragma once

// Shared by the run tests here and in tests/ops: a store on a temporary home with one user
// file open, small stages whose output is known by hand, and readers of the files they make.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/pipeline/passing_stage.h"
#include "core/pipeline/stream_stage.h"
#include "core/platform/file_system.h"
#include "core/platform/poster.h"
#include "core/store/wave_store.h"
#include "core/wave/wave_file_writer.h"
#include "tests/support/fault_injection.h"
#include "tests/support/test_env.h"
#include "tests/support/wave_maker.h"

namespace orvando::test {

// The fields of the 44-byte header the engine writes.
struct HeaderFields {
    bool riff = false;
    uint32_t riffSize = 0;
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint16_t bits = 0;
    uint32_t dataBytes = 0;
    uint64_t fileBytes = 0;
};

inline HeaderFields ReadHeader(const std::string& path) {
    const std::string b = ReadAll(path);
    HeaderFields h;
    h.fileBytes = b.size();
    if (b.size() < 44) return h;
    h.riff = b.compare(0, 4, "RIFF") == 0 && b.compare(8, 8, "WAVEfmt ") == 0 &&
             b.compare(36, 4, "data") == 0;
    h.riffSize = Le32(b, 4);
    h.formatTag = Le16(b, 20);
    h.channels = Le16(b, 22);
    h.rate = Le32(b, 24);
    h.bits = Le16(b, 34);
    h.dataBytes = Le32(b, 40);
    return h;
}

// The bytes after the 44-byte header.
inline std::string DataBytes(const std::string& path) {
    const std::string b = ReadAll(path);
    return b.size() < 44 ? std::string() : b.substr(44);
}

inline std::pair<int, int> Stair(uint32_t i) {
    return {StairLeft(i), StairRight(i)};
}

using FrameFn = std::function<std::pair<int, int>(uint32_t)>;

// A 16-bit stereo file of exactly `frames` frames whose frame i is expected(i); names the
// first frame that differs.
inline ::testing::AssertionResult StereoFramesAre(const std::string& path, uint32_t frames,
                                                  const FrameFn& expected) {
    const HeaderFields h = ReadHeader(path);
    if (!h.riff) return ::testing::AssertionFailure() << path << " is no wave written by us";
    if (h.channels != 2 || h.bits != 16)
        return ::testing::AssertionFailure()
               << path << " has " << h.channels << " channels of " << h.bits << " bits";
    if (h.dataBytes != uint64_t(frames) * 4 || h.fileBytes != 44 + uint64_t(frames) * 4)
        return ::testing::AssertionFailure()
               << path << ": header announces " << h.dataBytes / 4 << " frames, file holds "
               << (h.fileBytes - 44) / 4 << ", expected " << frames;
    // ReadWave16 copies into an empty vector's null data for a header-only file (UBSan).
    if (frames == 0) return ::testing::AssertionSuccess();
    const std::vector<int16_t> s = ReadWave16(path);
    for (uint32_t i = 0; i < frames; ++i) {
        const auto [l, r] = expected(i);
        if (s[2 * size_t(i)] != l || s[2 * size_t(i) + 1] != r)
            return ::testing::AssertionFailure()
                   << path << " frame " << i << " is (" << s[2 * size_t(i)] << ", "
                   << s[2 * size_t(i) + 1] << "), expected (" << l << ", " << r << ")";
    }
    return ::testing::AssertionSuccess();
}

// A 16-bit mono file of exactly `frames` samples, sample i being expected(i).
inline ::testing::AssertionResult MonoSamplesAre(const std::string& path, uint32_t frames,
                                                 const std::function<int(uint32_t)>& expected) {
    const HeaderFields h = ReadHeader(path);
    if (!h.riff || h.channels != 1 || h.bits != 16)
        return ::testing::AssertionFailure() << path << " is no 16-bit mono wave";
    if (h.dataBytes != uint64_t(frames) * 2 || h.fileBytes != 44 + uint64_t(frames) * 2)
        return ::testing::AssertionFailure()
               << path << " announces " << h.dataBytes / 2 << " frames, expected " << frames;
    if (frames == 0) return ::testing::AssertionSuccess();
    const std::vector<int16_t> s = ReadWave16(path);
    for (uint32_t i = 0; i < frames; ++i)
        if (s[i] != expected(i))
            return ::testing::AssertionFailure()
                   << path << " sample " << i << " is " << s[i] << ", expected " << expected(i);
    return ::testing::AssertionSuccess();
}

// Names of the files in `folder` (not its subfolders), sorted.
inline std::vector<std::string> FileNames(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        if (e.is_regular_file()) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The files of a working folder by name; those in the own folders of programs ("Orvando-…/")
// as "own/NAME", without the lock files.
inline std::vector<std::string> WorkFiles(const std::string& work) {
    std::vector<std::string> names = FileNames(work);
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(work, ec)) {
        if (!e.is_directory() || e.path().filename().string().rfind("Orvando-", 0) != 0) continue;
        for (const std::string& n : FileNames(e.path().string()))
            if (n != "lock") names.push_back("own/" + n);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// How many own folders of programs a working folder holds.
inline size_t OwnFolders(const std::string& work) {
    size_t count = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(work, ec))
        if (e.is_directory() && e.path().filename().string().rfind("Orvando-", 0) == 0) ++count;
    return count;
}

// Forwards every block unchanged.
class PassStage : public StreamStage {
  public:
    bool Process(const StereoFrame* frames, uint32_t count, uint32_t position) override {
        calls.emplace_back(position, count);
        sink->Write(frames, count);
        return true;
    }
    void AdjustLength(uint32_t*) override {}
    std::vector<std::pair<uint32_t, uint32_t>> calls;  // position, count
};

// Passes every block on as a stage that leaves the samples as they are: in the file's own
// bytes, written on the writer's thread, when the version keeps the format.
class KeepStage : public PassingStage {
  public:
    bool Pass(const StageBlock& block, uint32_t count, uint32_t position) override {
        calls.emplace_back(position, count);
        block.WriteTo(*sink, count);
        return true;
    }
    void AdjustLength(uint32_t*) override {}
    std::vector<std::pair<uint32_t, uint32_t>> calls;  // position, count
};

// Inserts `count` silent frames at the selection start, inside the block that reaches it.
class InsertStage : public StreamStage {
  public:
    explicit InsertStage(uint32_t count) : count_(count) {}
    bool Process(const StereoFrame* frames, uint32_t count, uint32_t position) override {
        calls.emplace_back(position, count);
        const uint64_t end = uint64_t(position) + count;
        if (!done_ && selectionStart >= position && selectionStart <= end) {
            const uint32_t before = selectionStart - position;
            sink->Write(frames, before);
            const std::vector<StereoFrame> silence(count_, StereoFrame{0, 0});
            sink->Write(silence.data(), count_);
            sink->Write(frames + before, count - before);
            done_ = true;
        } else {
            sink->Write(frames, count);
        }
        return true;
    }
    void AdjustLength(uint32_t* length) override {
        if (marks) marks->OnInsertFrames(selectionStart, selectionStart + count_);
        *length += count_;
    }
    std::vector<std::pair<uint32_t, uint32_t>> calls;

  private:
    uint32_t count_;
    bool done_ = false;
};

// Pushes `count` frames of value `value` only once the driver hands it an empty block, so
// it relies on the blocks past the end of the wave.
class AppendStage : public StreamStage {
  public:
    AppendStage(uint32_t count, StereoFrame value) : count_(count), value_(value) {}
    bool Process(const StereoFrame* frames, uint32_t count, uint32_t position) override {
        calls.emplace_back(position, count);
        sink->Write(frames, count);
        if (count == 0 && !done_) {
            const std::vector<StereoFrame> tail(count_, value_);
            sink->Write(tail.data(), count_);
            done_ = true;
        }
        return true;
    }
    void AdjustLength(uint32_t* length) override { *length += count_; }
    std::vector<std::pair<uint32_t, uint32_t>> calls;

  private:
    uint32_t count_;
    StereoFrame value_;
    bool done_ = false;
};

// Blocks of a wave of `frames` frames as the driver hands them out.
inline std::vector<std::pair<uint32_t, uint32_t>> BlocksOf(uint32_t frames) {
    std::vector<std::pair<uint32_t, uint32_t>> blocks;
    for (uint32_t p = 0; p < frames; p += kBlockFrames)
        blocks.emplace_back(p, std::min(kBlockFrames, frames - p));
    return blocks;
}

// A store on the fixture's home, its poster a TriggerPoster; the user's file is "take.wav"
// beside (not in) the working folder.
class StoreTest : public ::testing::Test {
  protected:
    // `action` runs at progress post number `at` (0: never).
    void MakeStore(int at = 0, std::function<void()> action = {}) {
        store.reset();
        trigger = std::make_unique<TriggerPoster>(at, std::move(action));
        Services services = env.services();
        services.poster = trigger.get();
        store = std::make_unique<WaveStore>(services);
    }
    // Aborts the run at progress post number `at`, as the cancel button does.
    void MakeStoreCancellingAt(int at) {
        MakeStore(at, [this] { store->AbortFlag().store(1); });
    }
    void Open(const std::string& path) {
        if (!store) MakeStore();
        store->Load(path, true);
    }
    void OpenStaircase(uint32_t frames) {
        WriteStaircase(userPath, frames);
        userBytes = ReadAll(userPath);
        Open(userPath);
    }
    // The working folder the store uses (a setting may move it).
    std::string Work() const { return store ? store->WorkingFolder() : env.WorkFolder(); }
    // This program's own folder inside the working folder, where its working files are.
    std::string Own() const { return FolderOf(store->GetTempPath()); }
    std::string Version(int n) const { return Own() + "take" + std::to_string(n) + ".wav"; }
    // The job that drives a run clears the flag before it starts.
    void StartJob() { store->AbortFlag().store(0); }
    std::vector<uint32_t> Marks() const { return store->Marks().Positions(); }
    void SetMarks(std::initializer_list<uint32_t> marks) {
        store->Marks().Clear();
        for (uint32_t m : marks)
            store->Marks().Add(m);
    }
    void Select(uint32_t start, uint32_t end, int32_t channel = SelectionRange::kBoth) {
        store->Selection().start = start;
        store->Selection().end = end;
        store->Selection().channel = channel;
    }
    bool Told(const std::string& part) const {
        for (const auto& m : env.ui.Messages())
            if (m.text.find(part) != std::string::npos) return true;
        return false;
    }
    std::string AllMessages() const {
        std::string all;
        for (const auto& m : env.ui.Messages())
            all += "[" + m.text + "] ";
        return all;
    }

    TestEnv env;
    std::unique_ptr<TriggerPoster> trigger;
    std::unique_ptr<WaveStore> store;
    std::string userPath = env.dir / "take.wav";
    std::string userBytes;
};

}  // namespace orvando::test
