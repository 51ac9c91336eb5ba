// With PULSE_SERVER naming a server that is not there, or one that takes connections and never
// answers, every service gives up within its timeout and quietly.

#include "PcmPlayer.h"
#include "SoundError.h"
#include "SoundPlayer.h"
#include "SoundRecorder.h"
#include "SoundServer.h"
#include "SoundTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace platform::pulse;

namespace {

enum class Server { Missing, Silent };
void PrintTo(Server s, std::ostream* os) {
    *os << (s == Server::Missing ? "missing" : "silent");
}

class NoServer : public ::testing::TestWithParam<Server> {
protected:
    void SetUp() override {
        if (const char* s = std::getenv("PULSE_SERVER")) {
            saved_ = s;
        }
        std::string address = "unix:/nonexistent/pulse/native";
        if (GetParam() == Server::Silent) {
            // Listens, so connecting succeeds, but never says a word.
            socketPath_ = std::filesystem::temp_directory_path() / ("silent-" + std::to_string(::getpid()));
            std::filesystem::remove(socketPath_);
            listener_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            std::strncpy(addr.sun_path, socketPath_.c_str(), sizeof(addr.sun_path) - 1);
            ASSERT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
            ASSERT_EQ(::listen(listener_, 16), 0);
            address = "unix:" + socketPath_.string();
        }
        ::setenv("PULSE_SERVER", address.c_str(), 1);
    }
    void TearDown() override {
        if (saved_) {
            ::setenv("PULSE_SERVER", saved_->c_str(), 1);
        } else {
            ::unsetenv("PULSE_SERVER");
        }
        if (listener_ >= 0) {
            ::close(listener_);
            std::filesystem::remove(socketPath_);
        }
    }

    static constexpr std::chrono::milliseconds kTimeout{300};

private:
    std::optional<std::string> saved_;
    std::filesystem::path socketPath_;
    int listener_ = -1;
};

} // namespace

TEST_P(NoServer, ServerQuestionsAnswerNothing) {
    EXPECT_FALSE(SoundServer::Reachable(kTimeout));
    EXPECT_TRUE(SoundServer::Sources(kTimeout).empty());
}

TEST_P(NoServer, PlayerStaysSilentAndQuitsWhileStillConnecting) {
    SoundPlayer player(WavSound::Parse(soundtest::ToneWav(8000, 1, 16, 440, 0.5)));
    player.Play();
    player.Play();
}

// The recorder never holds its caller: it opens in the background, and its result says why the
// recording has no sound. Destroyed while still connecting, it ends at once: a start or an end
// that waited for the server would take its 30 s deadline, far above the 2 s allowed.
TEST_P(NoServer, RecorderReturnsAtOnceAndTellsWhyThereIsNoSound) {
    using Clock = std::chrono::steady_clock;
    {
        SoundRecorder recorder(
            {}, [](auto) {}, kTimeout);
        recorder.Start();
        std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the recording runs
        const RecordResult result = recorder.Stop();
        EXPECT_FALSE(result.opened);
        EXPECT_EQ(result.frames, 0u);
        EXPECT_FALSE(result.error.empty());
    }
    const auto before = Clock::now();
    {
        SoundRecorder recorder(
            {}, [](auto) {}, std::chrono::seconds(30));
        recorder.Start();
        EXPECT_LT(Clock::now() - before, std::chrono::seconds(2)) << "the start waited for the server";
    }
    EXPECT_LT(Clock::now() - before, std::chrono::seconds(2))
        << "the recorder waited for the server as it went";
}

TEST_P(NoServer, StreamPlayerRefusesWithAReason) {
    try {
        PcmPlayer player(
            48000, 2, [](auto&) { return false; }, kTimeout);
        FAIL() << "played without a server";
    } catch (const SoundError& e) {
        EXPECT_FALSE(std::string(e.what()).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Sound, NoServer, ::testing::Values(Server::Missing, Server::Silent),
                         [](const auto& info) {
                             return info.param == Server::Missing ? "Missing" : "Silent";
                         });
