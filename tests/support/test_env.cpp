#include "tests/support/test_env.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace orvando::test {

TempDir::TempDir() {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/orvando-test-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern + "/";
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

TestEnv::TestEnv() {
    folders.program = dir.Path() + "program/";
    folders.home = dir.Path() + "home/";
    std::filesystem::create_directories(folders.program);
    std::filesystem::create_directories(folders.home);
    profile = std::make_unique<Profile>(folders.IniPath());
    ui.Attach(&poster);
}

Services TestEnv::services() {
    return Services{folders, profile.get(), &poster, &ui};
}

std::string BuiltFile(const std::string& relative) { return std::string(ORVANDO_BIN_DIR) + relative; }

std::string TestEnv::InstallPlugin(const std::string& relative) {
    const std::filesystem::path target = folders.program + relative;
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::remove(target);
    std::filesystem::create_symlink(BuiltFile(relative), target);
    return target.string();
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace orvando::test
