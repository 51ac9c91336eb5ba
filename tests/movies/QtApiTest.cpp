// The direct movie and track calls as the program makes them: 32-bit handles and times, and the
// movie box given as left, top, right, bottom.

#include <gtest/gtest.h>

#include "MoviesTestSupport.h"
#include "TestApp.h"
#include "app/QT_API.h"
#include "movie/Movie.h"

using tillowen::movie::Movie;

TEST(QtApi, SetMovieBoxTakesLeftTopRightBottom) {
    auto movie = Movie::createInMemory();
    struct Case {
        int left, top, right, bottom;
        int wantTop, wantLeft, wantBottom, wantRight;
    } cases[] = {
        {0, 0, 640, 480, 0, 0, 480, 640},
        {10, 20, 330, 260, 20, 10, 260, 330},
        {0x10005, 0, 0x18000, 70000, 0, 5, 4464, -32768}, // each keeps its low 16 bits, signed
    };
    for (const auto& c : cases) {
        QT_API::SetMovieBox(movie->handle(), c.left, c.top, c.right, c.bottom);
        auto box = movie->box();
        EXPECT_EQ(box.top, c.wantTop);
        EXPECT_EQ(box.left, c.wantLeft);
        EXPECT_EQ(box.bottom, c.wantBottom);
        EXPECT_EQ(box.right, c.wantRight);
    }
}

TEST(QtApi, EmptyTrackCopyOfAnotherMoviesTrack) {
    auto file = moviestest::MakeMovie(testapp::TempDir() / "source.mov", 64, 48, 2);
    ASSERT_FALSE(file.empty());
    auto source = Movie::open(file);
    auto destination = Movie::createInMemory(source->timeScale());
    const auto video = source->videoTrack(1)->handle();
    const std::int32_t scale = QT_API::GetMovieTimeScale(source->handle());
    ASSERT_GT(scale, 0);

    EXPECT_EQ(QT_API::PackFourCharCode("alis"), 0x616C6973u);
    EXPECT_EQ(QT_API::AddEmptyTrackToMovie(0, destination->handle(), 0, "alis"), 0);
    EXPECT_EQ(QT_API::AddEmptyTrackToMovie(video, 0, 0, "alis"), 0);

    // As the export copies a track: an empty track like it, its settings, the second half of it
    // at time 0, then an offset of half a second.
    const std::int32_t copy = QT_API::AddEmptyTrackToMovie(video, destination->handle(), 0, "alis");
    ASSERT_NE(copy, 0);
    EXPECT_EQ(destination->trackCount(), 1);
    EXPECT_EQ(QT_API::CopyTrackSettings(video, copy), 0);
    EXPECT_EQ(destination->track(1)->width(), 64);
    EXPECT_EQ(QT_API::InsertTrackSegment(video, copy, scale, scale, 0), 0);
    EXPECT_EQ(QT_API::GetTrackDuration(copy), scale);
    QT_API::setTrackOffset(copy, scale / 2);
    EXPECT_EQ(QT_API::GetTrackOffset(copy), scale / 2);
    EXPECT_EQ(QT_API::GetMovieDuration(destination->handle()), scale + scale / 2);

    // The retiming of a recording's stop: the first second lasts two afterwards.
    const std::int32_t before = QT_API::GetMovieDuration(source->handle());
    EXPECT_EQ(QT_API::ScaleMovieSegment(source->handle(), 0, scale, 2 * scale), 0);
    EXPECT_EQ(QT_API::GetMovieDuration(source->handle()), before + scale);
    QT_API::SetMovieTimeValue(source->handle(), scale / 10);
    EXPECT_EQ(source->currentTime(), scale / 10);
}
