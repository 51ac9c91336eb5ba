// The program itself, with two test seams: each picture waits in the encoder as on a loaded
// machine, and the X server is killed just as the frame pool makes a given shared-memory segment
// (the request that attaches it then finds the connection broken).
//   tw_lost_display <X server pid> <segment number> <encoder delay in ms>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "app/Startup.h"
#include "movie/internal/RecordingEncoder.h"
#include "platform/Framework.h"
#include "platform/x11/detail/FramePool.h"

namespace {
// Whether the process has ended (gone, or a zombie its parent has not reaped yet).
bool Ended(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string pidText, name, state;
    return !(stat >> pidText >> name >> state) || state == "Z";
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        return 2;
    }
    const pid_t server = static_cast<pid_t>(std::atol(argv[1]));
    const std::size_t segment = static_cast<std::size_t>(std::atol(argv[2]));
    tillowen::movie::RecordingEncoder::SetPictureDelayForTest(std::chrono::milliseconds(std::atol(argv[3])));
    platform::x11::FramePool::SetBeforeSegmentHookForTest([server, segment](std::size_t n) {
        if (n != segment) {
            return;
        }
        ::kill(server, SIGKILL);
        for (int i = 0; i < 200 && !Ended(server); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    int args = 1;
    platform::Runtime runtime(args, argv, "Tillowen");
    initialize();
    int rc = runtime.Run(_Startup);
    finalize();
    return rc;
}
