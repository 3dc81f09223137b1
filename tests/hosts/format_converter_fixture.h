#pragma once

// Shared by the file-format conversion tests: a program folder into which a test links the
// Kfm plug-ins and codec libraries it wants (the real ones of the build, or the test plug-ins
// of ORVANDO_TEST_KFM_DIR), and a converter on the test's services.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/platform/error.h"
#include "core/platform/job_progress.h"
#include "hosts/format_converter.h"
#include "tests/support/test_env.h"

namespace orvando::test {

class FormatConverterTest : public ::testing::Test {
  protected:
    using Direction = FormatConverter::Direction;

    void SetUp() override { ClearEnvironment(); }
    void TearDown() override { ClearEnvironment(); }

    // Nothing a developer's shell set may reach the plug-ins.
    static void ClearEnvironment() {
        for (const char* name :
             {"ORVANDO_GOGO_DLL", "FAKE_GOGO_LOG", "FAKE_GOGO_FRAMES", "FAKE_GOGO_FAIL_AT",
              "FAKE_GOGO_INIT", "FAKE_GOGO_DETECT", "FAKE_GOGO_END"})
            unsetenv(name);
    }

    // The real MP3 plug-ins, with or without the library each drives.
    void InstallDecoder(bool withLibrary = true) {
        env.InstallPlugin("Kfm/VBMP3.kfm");
        if (withLibrary) env.InstallPlugin("libvbmp3.so");
    }
    void InstallEncoder(bool withLibrary = true) {
        env.InstallPlugin("Kfm/gogo.kfm");
        if (withLibrary) env.InstallPlugin("libgogo.so");
    }

    // Links a test plug-in (e.g. "FakeDecoder.kfm") into Kfm/ under its own name or `as`.
    std::string InstallFake(const std::string& file, const std::string& as = std::string()) {
        return Link(TestLibrary(file), "Kfm/" + (as.empty() ? file : as));
    }
    // Links `source` into the program folder as `relative`.
    std::string Link(const std::string& source, const std::string& relative) {
        const std::filesystem::path target = env.folders.program + relative;
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::remove(target);
        std::filesystem::create_symlink(source, target);
        return target.string();
    }
    static std::string TestLibrary(const std::string& file) { return ORVANDO_TEST_KFM_DIR + file; }

    ConvertOutcome Convert(const std::string& input, const std::string& output,
                           Direction direction) {
        FormatConverter converter(env.services(), dialog);
        return converter.Convert(input, output, direction);
    }

    // The text Convert raised, or "" when it raised nothing.
    std::string ConvertError(const std::string& input, const std::string& output,
                             Direction direction) {
        try {
            Convert(input, output, direction);
        } catch (const OrvandoError& error) {
            return error.what();
        }
        return std::string();
    }

    std::string Kfm(const std::string& file) const { return env.folders.program + "Kfm/" + file; }
    std::string Work(const std::string& file) const { return env.dir / file; }

    // The percentages posted to the main window, in order; the other posts go to `others`.
    std::vector<int64_t> Progress(std::vector<PostedCommand>* others = nullptr) {
        std::vector<int64_t> percents;
        for (const PostedCommand& post : env.poster.Take()) {
            if (post.target == Target::MainWindow && post.id == cmd::kProgress)
                percents.push_back(post.param);
            else if (others)
                others->push_back(post);
        }
        return percents;
    }

    TestEnv env;
    JobProgress dialog{&env.poster};
};

}  // namespace orvando::test
