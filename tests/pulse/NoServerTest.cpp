// With PULSE_SERVER naming a server that is not there, every service gives up at once and quietly.

#include "SoundError.h"
#include "SoundPlayer.h"
#include "SoundRecorder.h"
#include "SoundServer.h"
#include "SoundTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

using namespace platform::pulse;

namespace {

class NoServer : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* s = std::getenv("PULSE_SERVER")) {
            saved_ = s;
        }
        ::setenv("PULSE_SERVER", "unix:/nonexistent/pulse/native", 1);
    }
    void TearDown() override {
        if (saved_) {
            ::setenv("PULSE_SERVER", saved_->c_str(), 1);
        } else {
            ::unsetenv("PULSE_SERVER");
        }
    }

private:
    std::optional<std::string> saved_;
};

} // namespace

TEST_F(NoServer, ServerQuestionsAnswerNothing) {
    EXPECT_FALSE(SoundServer::Reachable());
    EXPECT_TRUE(SoundServer::Sources().empty());
}

TEST_F(NoServer, PlayerStaysSilent) {
    SoundPlayer player(WavSound::Parse(soundtest::ToneWav(8000, 1, 16, 440, 0.5)));
    player.Play();
    player.Play();
}

TEST_F(NoServer, RecorderRefusesWithAReason) {
    try {
        SoundRecorder recorder({}, [](auto) {});
        FAIL() << "recorded without a server";
    } catch (const SoundError& e) {
        EXPECT_FALSE(std::string(e.what()).empty());
    }
}
