// Grabs of windows painted in known colours by the server, through shared memory and XGetImage.
#include "platform/x11/ScreenGrabber.h"
#include "TestWindow.h"
#include "platform/common/Guarded.h"
#include "platform/x11/X11Display.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <ostream>
#include <thread>
#include <vector>

using namespace platform::x11;

namespace platform::x11 {
// Names the grab method in test names.
void PrintTo(ScreenGrabber::Method method, std::ostream* os) {
    *os << (method == ScreenGrabber::Method::GetImage ? "GetImage" : "SharedMemory");
}
} // namespace platform::x11

namespace {

using Method = ScreenGrabber::Method;

struct Box {
    int x, y, w, h;
    std::uint32_t rgb;
    bool contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

class ScreenGrabberTest : public ::testing::TestWithParam<Method> {
protected:
    void paint(const Box& box) {
        boxes.push_back(box);
        windows.push_back(std::make_unique<TestWindow>(box.x, box.y, box.w, box.h, box.rgb, true));
    }

    // What the grab must show at a screen pixel: black outside the screen, a box's colour inside
    // one; nothing known elsewhere (the root's own pattern).
    std::optional<std::uint32_t> expected(int px, int py) const {
        if (px < 0 || py < 0 || px >= screenW || py >= screenH) {
            return 0xff000000u;
        }
        for (const Box& b : boxes) {
            if (b.contains(px, py)) {
                return b.rgb;
            }
        }
        return std::nullopt;
    }

    // Checks every pixel of a grab of (x, y, w, h) that has a known value; counts what it checked.
    int check(const ImageView& view, int x, int y, int w, int h) {
        EXPECT_EQ(view.width, w);
        EXPECT_EQ(view.height, h);
        EXPECT_GE(view.stride, w * 4);
        int checked = 0;
        for (int row = 0; row < h; ++row) {
            for (int col = 0; col < w; ++col) {
                auto want = expected(x + col, y + row);
                if (!want) {
                    continue;
                }
                const std::uint8_t* p = view.row(row) + col * 4;
                std::uint32_t bgr = p[2] << 16 | p[1] << 8 | p[0];
                bool outside = *want == 0xff000000u;
                if (bgr != (*want & 0xffffff) || (outside && p[3] != 0xff)) {
                    ADD_FAILURE() << "pixel (" << x + col << "," << y + row << ") of grab (" << x << "," << y
                                  << "," << w << "," << h << ") is " << std::hex << (p[3] << 24 | bgr)
                                  << ", want " << *want;
                    return checked;
                }
                ++checked;
            }
        }
        return checked;
    }

    X11Display display;
    const int screenW = display.RootWidth();
    const int screenH = display.RootHeight();
    std::vector<Box> boxes;
    std::vector<std::unique_ptr<TestWindow>> windows;
};

TEST_P(ScreenGrabberTest, ReadsWindowsAtTheirPlace) {
    paint({100, 80, 64, 48, 0x336699});
    paint({164, 80, 32, 48, 0xc0ffee});
    ScreenGrabber grabber(display, GetParam());
    EXPECT_EQ(grabber.UsesSharedMemory(), GetParam() != Method::GetImage);
    // Sizes that shrink and grow again: the shared segment is reused or made anew.
    const Box grabs[] = {{100, 80, 96, 48, 0}, {90, 70, 116, 68, 0},  {130, 90, 8, 8, 0},
                         {0, 0, 400, 300, 0},  {150, 100, 30, 10, 0}, {100, 80, 96, 48, 0}};
    for (const Box& g : grabs) {
        auto view = grabber.ScreenshotRect(g.x, g.y, g.w, g.h);
        EXPECT_GT(check(view, g.x, g.y, g.w, g.h), 0);
    }
}

TEST_P(ScreenGrabberTest, OffScreenPartsAreBlack) {
    const int W = display.RootWidth();
    const int H = display.RootHeight();
    paint({0, 0, 10, 10, 0x112233});
    paint({W - 20, H - 10, 20, 10, 0x445566});
    ScreenGrabber grabber(display, GetParam());
    const Box grabs[] = {
        {W - 20, H - 10, 40, 30, 0},   // past the right and bottom edges
        {-5, -7, 20, 20, 0},           // past the left and top edges
        {-10, -10, W + 20, H + 20, 0}, // larger than the screen on every side
        {W + 10, 0, 16, 16, 0},        // wholly off to the right
        {-100, -100, 50, 50, 0},       // wholly off to the top left
    };
    for (const Box& g : grabs) {
        auto view = grabber.ScreenshotRect(g.x, g.y, g.w, g.h);
        EXPECT_GT(check(view, g.x, g.y, g.w, g.h), 0);
    }
}

TEST_P(ScreenGrabberTest, CopiesIntoACallersRowsOpaque) {
    paint({200, 150, 40, 30, 0x7f0080});
    ScreenGrabber grabber(display, GetParam());
    const int x = 190, y = 140, w = 60, h = 50;
    const int stride = w * 4 + 12;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(stride * h), 0xab);
    grabber.ScreenshotRectInto(x, y, w, h, pixels.data(), stride);
    check(ImageView{pixels.data(), w, h, stride}, x, y, w, h);
    auto view = grabber.ScreenshotRect(x, y, w, h);
    for (int row = 0; row < h; ++row) {
        const std::uint8_t* out = pixels.data() + row * stride;
        for (int col = 0; col < w; ++col) {
            ASSERT_EQ(std::memcmp(out + col * 4, view.row(row) + col * 4, 3), 0) << col << "," << row;
            ASSERT_EQ(out[col * 4 + 3], 0xff);
        }
        for (int pad = w * 4; pad < stride; ++pad) {
            ASSERT_EQ(out[pad], 0xab) << "row padding written in row " << row;
        }
    }
}

TEST_P(ScreenGrabberTest, WholeScreenAndEmptyRectangles) {
    paint({300, 200, 16, 16, 0x00ff00});
    ScreenGrabber grabber(display, GetParam());
    auto view = grabber.Screenshot();
    EXPECT_GT(check(view, 0, 0, display.RootWidth(), display.RootHeight()), 0);
    EXPECT_TRUE(grabber.ScreenshotRect(0, 0, 0, 10).empty());
    EXPECT_TRUE(grabber.ScreenshotRect(0, 0, 10, -1).empty());
}

// Pooled grabs show the screen, off-screen parts black, and a buffer still held (here by a
// thread that keeps a few, as an encoder does, and lets them go in its own time) is never handed
// out again; released ones are reused, so the pool stays as large as what is in flight. A lease
// outlives the grabber.
TEST_P(ScreenGrabberTest, PooledGrabsNeverShareABufferInFlight) {
    paint({100, 80, 64, 48, 0x336699});
    auto grabber = std::make_unique<ScreenGrabber>(display, GetParam());
    const Box grabs[] = {{90, 70, 96, 68, 0}, {-5, -7, 120, 100, 0}};
    for (const Box& g : grabs) {
        auto buffer = grabber->ScreenshotRectPooled(g.x, g.y, g.w, g.h);
        ASSERT_TRUE(buffer);
        EXPECT_GT(
            check(ImageView{buffer->data, buffer->width, buffer->height, buffer->stride}, g.x, g.y, g.w, g.h),
            0);
    }
    EXPECT_FALSE(grabber->ScreenshotRectPooled(0, 0, 0, 10));

    // Each frame in flight carries its number in its first pixel. The "encoder" checks that the
    // frames come in order, and keeps the last few it took while the grabs go on: a grab into one
    // it still holds would write over its number. When done with one it marks it, and the next
    // grab into that buffer must write over the mark.
    constexpr std::size_t kHeld = 3;
    platform::common::Guarded<std::deque<std::shared_ptr<FrameBuffer>>> inFlight;
    std::atomic<int> outOfOrder{0};
    std::atomic<int> changedInFlight{0};
    std::atomic<int> encoded{0};
    auto number = [](const FrameBuffer& b) { return b.data[0] | b.data[1] << 8; };
    std::jthread encoder([&](std::stop_token stop) {
        std::deque<std::pair<std::shared_ptr<FrameBuffer>, int>> held;
        auto letGo = [&] {
            auto& [b, n] = held.front();
            if (number(*b) != n) {
                ++changedInFlight;
            }
            b->data[0] = b->data[1] = b->data[2] = 0x5a;
            held.pop_front(); // back to the pool, on this thread
        };
        while (true) {
            std::shared_ptr<FrameBuffer> b;
            {
                auto q = inFlight.Lock();
                if (!inFlight.Wait(q, stop, [](const auto& d) { return !d.empty(); })) {
                    break;
                }
                b = std::move(q->front());
                q->pop_front();
            }
            const int n = number(*b);
            if (n != encoded.load()) {
                ++outOfOrder;
            }
            held.emplace_back(std::move(b), n);
            if (held.size() > kHeld) {
                letGo();
            }
            {
                auto q = inFlight.Lock();
                ++encoded;
            }
            inFlight.NotifyAll();
        }
        while (!held.empty()) {
            letGo();
        }
    });
    constexpr int kFrames = 200;
    for (int i = 0; i < kFrames; ++i) {
        auto b = grabber->ScreenshotRectPooled(100, 80, 64, 48);
        // The grab wrote the painted colour (B, G, R) over whatever the buffer held.
        ASSERT_EQ(b->data[0], 0x99) << "frame " << i << ": the grab left the buffer as it was";
        ASSERT_EQ(b->data[1], 0x66);
        ASSERT_EQ(b->data[2], 0x33);
        b->data[0] = static_cast<std::uint8_t>(i & 0xff); // drawn over in place
        b->data[1] = static_cast<std::uint8_t>(i >> 8);
        {
            auto q = inFlight.Lock();
            inFlight.Wait(q, {}, [](const auto& d) { return d.size() < 4; });
            for (const auto& other : *q) {
                ASSERT_NE(other->data, b->data) << "a buffer still queued was handed out again";
            }
            q->push_back(std::move(b));
        }
        inFlight.NotifyAll();
    }
    {
        auto q = inFlight.Lock();
        inFlight.Wait(q, {}, [&](const auto& d) { return d.empty() && encoded.load() == kFrames; });
    }
    encoder.request_stop();
    encoder.join();
    EXPECT_EQ(outOfOrder.load(), 0) << "frames were encoded out of order";
    EXPECT_EQ(changedInFlight.load(), 0) << "a frame was written into while the encoder held it";
    // The queue's 4, the encoder's, and the one being drawn.
    EXPECT_LE(grabber->PoolSize(), 4 + kHeld + 2);
    auto kept = grabber->ScreenshotRectPooled(100, 80, 64, 48);
    grabber.reset();
    kept->data[kept->stride * kept->height - 1] = 1; // still mapped
}

INSTANTIATE_TEST_SUITE_P(Methods, ScreenGrabberTest,
                         ::testing::Values(Method::SharedMemory, Method::GetImage), [](const auto& info) {
                             return info.param == Method::GetImage ? std::string("GetImage")
                                                                   : std::string("SharedMemory");
                         });

// Both paths must give a caller the same bytes, border and padding byte included.
TEST(ScreenGrabberMethods, SharedMemoryAndGetImageAgree) {
    X11Display display;
    TestWindow a(50, 60, 70, 40, 0x123456, true);
    TestWindow b(display.RootWidth() - 40, display.RootHeight() - 20, 40, 20, 0x654321, true);
    ScreenGrabber shm(display, ScreenGrabber::Method::SharedMemory);
    ScreenGrabber plain(display, ScreenGrabber::Method::GetImage);
    const int W = display.RootWidth();
    const int H = display.RootHeight();
    const Box grabs[] = {
        {40, 50, 90, 60, 0}, {W - 50, H - 30, 80, 60, 0}, {-20, -20, 100, 100, 0}, {0, 0, W, H, 0}};
    for (const Box& g : grabs) {
        auto s = shm.ScreenshotRect(g.x, g.y, g.w, g.h);
        auto p = plain.ScreenshotRect(g.x, g.y, g.w, g.h);
        ASSERT_EQ(s.width, p.width);
        ASSERT_EQ(s.height, p.height);
        for (int row = 0; row < g.h; ++row) {
            ASSERT_EQ(std::memcmp(s.row(row), p.row(row), static_cast<std::size_t>(g.w) * 4), 0)
                << "row " << row << " of grab (" << g.x << "," << g.y << "," << g.w << "," << g.h << ")";
        }
    }
}

} // namespace
