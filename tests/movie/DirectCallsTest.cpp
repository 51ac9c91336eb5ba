// The direct movie calls on handles, with the cases the program relies on.
#include "movie/DirectCalls.h"
#include "MovieTestSupport.h"
#include "movie/Movie.h"

#include <gtest/gtest.h>

namespace tillowen::movie {
namespace {

using namespace direct;

// A movie with a recorded sound track (1 s at 8 kHz) that starts `offset` units late.
std::shared_ptr<Movie> soundMovie(const std::filesystem::path& file, TimeValue offset) {
    // 8000 zero samples at 8000 per second make one second. In the movie's 600 time scale that is
    // 600 units, and the offset is added to the track's duration.
    auto movie = Movie::create(file);
    auto track = movie->newSoundTrack(8000, 1);
    std::vector<std::int16_t> silence(8000, 0);
    track->appendSamples(silence.data(), silence.size());
    SetTrackOffset(track->handle(), offset);
    return movie;
}

TEST(MovieDirectCalls, SetMovieBoxTakesLeftTopRightBottom) {
    auto movie = Movie::createInMemory();
    const struct {
        int left, top, right, bottom;
        MovieBox expected;
    } cases[] = {
        {0, 0, 640, 480, {0, 0, 640, 480}},
        {10, 20, 330, 260, {10, 20, 330, 260}},
        {70000, -5, 65535, 32768, {70000 - 65536, -5, -1, -32768}}, // only the low 16 bits count
    };
    for (const auto& c : cases) {
        SetMovieBox(movie->handle(), c.left, c.top, c.right, c.bottom);
        EXPECT_EQ(movie->box(), c.expected) << c.left << "," << c.top << "," << c.right << "," << c.bottom;
    }
}

TEST(MovieDirectCalls, AddEmptyTrackToMovieGivesZeroWhenItFails) {
    test::TempFolder dir;
    auto source = soundMovie(dir / "a.mov", 0);
    auto target = Movie::createInMemory();
    const Handle sourceTrack = source->soundTrack(1)->handle();
    // Each failing call returns 0: a zero source, a zero target, or a movie handle given where a
    // track is needed.
    EXPECT_EQ(AddEmptyTrackToMovie(0, target->handle(), 0, "alis"), 0);
    EXPECT_EQ(AddEmptyTrackToMovie(sourceTrack, 0, 0, "alis"), 0);
    EXPECT_EQ(AddEmptyTrackToMovie(target->handle(), target->handle(), 0, "alis"), 0); // a movie is no track
    const Handle made = AddEmptyTrackToMovie(sourceTrack, target->handle(), 0, "alis");
    EXPECT_NE(made, 0);
    // A successful call returns the handle of the new track, which becomes the target's first
    // sound track.
    EXPECT_EQ(target->soundTrack(1)->handle(), made);
    // The expected constant pins how the four characters are packed into one unsigned value.
    EXPECT_EQ(PackFourCharCode("alis"), 0x616c6973u);
}

// What the export does to copy a sound track that starts late into another movie.
TEST(MovieDirectCalls, CopyingATrackKeepsItsOffsetBecauseSetTrackOffsetSets) {
    test::TempFolder dir;
    auto source = soundMovie(dir / "a.mov", 300);
    auto target = Movie::createInMemory();
    const Handle from = source->soundTrack(1)->handle();
    EXPECT_EQ(GetTrackOffset(from), 300);
    EXPECT_EQ(GetTrackDuration(from), 300 + 600); // the duration counts the offset

    // The copy runs in the export's order: empty track, settings, the whole 900-unit segment, and
    // then the offset.
    const Handle to = AddEmptyTrackToMovie(from, target->handle(), 0, "alis");
    EXPECT_EQ(CopyTrackSettings(from, to), kNoErr);
    EXPECT_EQ(InsertTrackSegment(from, to, 0, GetTrackDuration(from), 0), kNoErr);
    SetTrackOffset(to, GetTrackOffset(from));
    // The result is 300 rather than 600, so SetTrackOffset replaces the offset instead of adding
    // to it. Setting it to 0 then drops the duration back to the 600 units of sound.
    EXPECT_EQ(GetTrackOffset(to), 300);
    EXPECT_EQ(GetTrackDuration(to), 900);
    EXPECT_EQ(GetMovieDuration(target->handle()), 900);
    SetTrackOffset(to, 0);
    EXPECT_EQ(GetTrackDuration(to), 600);
}

TEST(MovieDirectCalls, MovieCallsReadAndSetTheMovie) {
    test::TempFolder dir;
    auto movie = soundMovie(dir / "a.mov", 0);
    const Handle h = movie->handle();
    EXPECT_EQ(GetMovieTimeScale(h), 600);
    EXPECT_EQ(GetMovieDuration(h), 600);
    SetMovieTimeValue(h, 123);
    EXPECT_EQ(movie->currentTime(), 123);
    // This stretches the movie's first 600 units to 1200. A zero-length source segment is refused
    // with kParamErr.
    EXPECT_EQ(ScaleMovieSegment(h, 0, 600, 1200), kNoErr);
    EXPECT_EQ(GetMovieDuration(h), 1200);
    EXPECT_EQ(ScaleMovieSegment(h, 0, 0, 10), kParamErr);
}

TEST(MovieDirectCalls, HandlesOfMoviesThatAreGoneNameNothing) {
    Handle movieHandle = 0;
    Handle trackHandle = 0;
    {
        test::TempFolder dir;
        auto movie = soundMovie(dir / "a.mov", 0);
        movieHandle = movie->handle();
        trackHandle = movie->soundTrack(1)->handle();
    }
    // Once the block has ended, the old handles name nothing. Reads give 0, and edits report an
    // invalid movie or track instead of acting.
    EXPECT_EQ(GetMovieTimeScale(movieHandle), 0);
    EXPECT_EQ(GetTrackDuration(trackHandle), 0);
    EXPECT_EQ(ScaleMovieSegment(movieHandle, 0, 10, 20), kInvalidMovie);
    EXPECT_EQ(InsertTrackSegment(trackHandle, trackHandle, 0, 10, 0), kInvalidTrack);
}

} // namespace
} // namespace tillowen::movie
