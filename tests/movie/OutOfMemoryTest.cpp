// Allocations FFmpeg cannot make. The test program stands in for the library's allocators of
// packets, frames and track descriptions (the movie library's calls reach these first), and makes
// one of them fail while a movie is opened, shown and saved: each step works or is refused with
// its reason; none goes on with a null handle.
#include "MovieTestSupport.h"
#include "movie/Movie.h"
#include "movie/MovieError.h"

#include <gtest/gtest.h>

#include <atomic>
#include <dlfcn.h>

namespace {

std::atomic<const char*> failing{nullptr};

void* allocate(const char* name) {
    if (failing.load() == name) {
        return nullptr;
    }
    using Allocator = void* (*)();
    return reinterpret_cast<Allocator>(::dlsym(RTLD_NEXT, name))();
}

constexpr const char* kPacket = "av_packet_alloc";
constexpr const char* kFrame = "av_frame_alloc";
constexpr const char* kParameters = "avcodec_parameters_alloc";

} // namespace

extern "C" void* av_packet_alloc() {
    return allocate(kPacket);
}
extern "C" void* av_frame_alloc() {
    return allocate(kFrame);
}
extern "C" void* avcodec_parameters_alloc() {
    return allocate(kParameters);
}

namespace tillowen::movie {
namespace {

// Fails the allocator while it lives.
class Failing {
public:
    explicit Failing(const char* allocator) { failing = allocator; }
    ~Failing() { failing = nullptr; }
    Failing(const Failing&) = delete;
    Failing& operator=(const Failing&) = delete;
};

TEST(MovieOutOfMemory, EachFailingAllocatorGivesAnErrorNotACrash) {
    test::TempFolder dir;
    // Matroska: its samples are read packet by packet and copied when opened.
    const auto source = dir / "source.mkv";
    test::run("ffmpeg -v error -f lavfi -i testsrc=size=160x120:rate=10 -f lavfi -i sine=frequency=440 -t 1 "
              "-c:v mjpeg -c:a pcm_s16le '" +
              source.string() + "'");
    ASSERT_TRUE(std::filesystem::exists(source));
    for (const char* allocator : {kPacket, kFrame, kParameters}) {
        SCOPED_TRACE(allocator);
        std::string error;
        {
            Failing f(allocator);
            if (!Movie::open(source, error)) {
                EXPECT_FALSE(error.empty());
            }
        }
        auto movie = Movie::open(source);
        movie->setSelection({0, movie->secondsToTime(0.5)});
        movie->cut(); // an edited movie: its pictures are copied and its sound rendered
        std::string reason;
        {
            Failing f(allocator);
            EXPECT_FALSE(movie->flatten(dir / "copy.mov", {}, reason));
            try {
                movie->frameAt(0);
            } catch (const MovieError& e) {
                EXPECT_NE(std::string(e.what()), "");
            }
        }
        EXPECT_NE(reason.find("memory"), std::string::npos) << reason; // ours, or what FFmpeg said
        EXPECT_FALSE(std::filesystem::exists(dir / "copy.mov"));
        // With memory again, the same movie saves.
        EXPECT_TRUE(movie->flatten(dir / "copy.mov", {}, reason)) << reason;
        std::filesystem::remove(dir / "copy.mov");
    }
}

} // namespace
} // namespace tillowen::movie
