#pragma once

// A document in a test's own program and home folders, with the real plug-ins the test
// installs, a scripted user, and the posts of its jobs delivered as a main window would.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/command_ids.h"
#include "app/orvando_doc.h"
#include "core/platform/file_system.h"
#include "tests/support/test_env.h"
#include "tests/support/wave_maker.h"

namespace orvando::test {

struct DocumentTest : ::testing::Test {
    TestEnv env;
    std::unique_ptr<COrvandoDoc> doc;

    void SetUp() override { MakeDocument(); }

    // With `output`, the document has a player playing through it.
    void MakeDocument(OutputSystem* output = nullptr) {
        doc.reset();
        doc = std::make_unique<COrvandoDoc>(env.services(), output);
        env.ui.Attach(&env.poster, [this](const PostedCommand& post) { Deliver(post); });
    }

    void Deliver(const PostedCommand& post) {
        delivered.push_back(post);
        doc->DeliverToMainWindow(post);
    }
    // Every post a window received, in order.
    std::vector<PostedCommand> delivered;

    // Runs a command and waits for what it started, then hands the main window its posts.
    bool Run(uint32_t id) {
        const bool ran = doc->OnCommand(id);
        Settle();
        return ran;
    }

    void Settle() {
        doc->WaitForJobs();
        for (const PostedCommand& post : env.poster.Take())
            Deliver(post);
        doc->WaitForJobs();
    }

    // A staircase wave of `frames` frames in the test's folder, opened as the document.
    std::string OpenStaircase(uint32_t frames, const std::string& name = "take.wav") {
        const std::string path = env.dir / name;
        WriteStaircase(path, frames);
        EXPECT_TRUE(doc->Files().OpenPath(path));
        Settle();
        return path;
    }

    void Select(uint32_t start, uint32_t end, int32_t channel = SelectionRange::kBoth) {
        SelectionRange& selection = doc->Store().Selection();
        selection.start = start;
        selection.end = end;
        selection.channel = channel;
    }

    uint32_t Length() { return doc->Store().Format().GetLength(); }
    std::string CurrentPath() { return doc->Store().GetVersionPath(WaveStore::Version::Current); }
    // The left samples of the current version.
    std::vector<int16_t> Lefts() { return LeftsOf(CurrentPath()); }
    static std::vector<int16_t> LeftsOf(const std::string& path) {
        const std::vector<int16_t> samples = ReadWave16(path);
        std::vector<int16_t> lefts;
        for (size_t i = 0; i < samples.size(); i += 2)
            lefts.push_back(samples[i]);
        return lefts;
    }
    static std::vector<int16_t> Stairs(uint32_t from, uint32_t to) {
        std::vector<int16_t> lefts;
        for (uint32_t i = from; i < to; ++i)
            lefts.push_back(StairLeft(i));
        return lefts;
    }
    std::vector<std::string> StopMessages() {
        std::vector<std::string> texts;
        for (const auto& m : env.ui.Messages())
            if (m.icon == UiPort::Icon::Stop) texts.push_back(m.text);
        return texts;
    }
};

inline std::vector<int16_t> Concat(std::vector<int16_t> a, const std::vector<int16_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace orvando::test
