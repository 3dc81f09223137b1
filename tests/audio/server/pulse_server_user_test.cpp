// The test server as an ordinary user. A program of its own: libpulse does not work in a
// child forked from a process that has used it, as the other sound tests' process has.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "audio/portaudio/portaudio_system.h"
#include "tests/support/pulse_server.h"
#include "tests/support/test_env.h"

namespace orvando {
namespace {

TEST(PulseServerTest, StartsForAnOrdinaryUserWithAnUnreadableHome) {
    test::TempDir dir;
    test::AsUnprivilegedUser(dir, [&] {
        ::setenv("TMPDIR", dir.Path().c_str(), 1);
        test::PulseServer server;
        ASSERT_TRUE(server.Running()) << server.StartError();
        PortAudioSystem system;
        EXPECT_FALSE(system.UsableDevices().empty());
        std::string error;
        EXPECT_TRUE(system.MakeDevice(-1)->Open(44100, &error)) << error;
    });
}

}  // namespace
}  // namespace orvando
