// The movie wrappers as the recorder uses them: what they promise when a recording cannot start,
// when its settings time no picture or name no compressor, and when the disk fills.
#include "MovieTestSupport.h"
#include "platform/QuickTime.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

using tillowen::movie::test::run;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Counts the frames of the first video stream by decoding all of them with ffprobe's
// -count_frames.
int countFrames(const std::filesystem::path& file) {
    const std::string out = run("ffprobe -v error -select_streams v:0 -count_frames -show_entries "
                                "stream=nb_read_frames -of csv=p=0 '" +
                                file.string() + "'");
    // Empty output, from a file without a readable video stream, counts as 0 frames instead of
    // going to atoi.
    return out.empty() ? 0 : std::atoi(out.c_str());
}

TEST(QuickTimeRecording, CreateMovieInAMissingFolderSaysWhyAndLeavesNoFile) {
    tillowen::movie::test::TempFolder dir;
    // The folder "gone" is never made, so the create can only fail on the missing folder.
    const auto file = dir / "gone" / "Quorvane.mov";
    std::string reason;
    EXPECT_FALSE(EditableMovie::CreateMovie(FolderItem(file), &reason));
    // The reason must name the missing folder, not only the file, and it must also carry the
    // system's own error text.
    EXPECT_TRUE(contains(reason, (dir / "gone").string())) << reason;
    EXPECT_TRUE(contains(reason, "No such file or directory")) << reason;
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(QuickTimeRecording, RateThatTimesNoPictureAndUnknownCompressorStillSaveAMovie) {
    tillowen::movie::test::TempFolder dir;
    const auto file = dir / "Quorvane.mov";
    auto movie = EditableMovie::CreateMovie(FolderItem(file));
    ASSERT_TRUE(movie);
    // A frame rate of 0 times no picture, and FrameRate reports that 0 back as it was given.
    auto track = movie->NewVideoTrack(64, 48, 0);
    ASSERT_TRUE(track);
    EXPECT_EQ(track->FrameRate(), 0);
    try {
        track->SetCompressionType("zzzz");
        ADD_FAILURE() << "an unknown compressor was taken";
    } catch (const std::exception& e) {
        EXPECT_TRUE(contains(e.what(), "zzzz")) << e.what();
    }
    // The refused compressor leaves the track on Motion JPEG A, which is what the commit below
    // writes with.
    EXPECT_EQ(track->CompressionType(), "mjpa");
    std::string reason;
    EXPECT_TRUE(movie->CommitChanges(&reason)) << reason;
    // The movie is reopened to show that the file saved with a rate of 0 can still be read.
    EXPECT_TRUE(EditableMovie::OpenEditableMovie(FolderItem(file), &reason)) << reason;
}

TEST(QuickTimeRecording, FullDiskStopsTheAppendsAndTheCommitKeepsTheFramesWritten) {
    tillowen::movie::test::SmallDisk disk;
    if (!disk.mounted()) {
        // SmallDisk mounts a small tmpfs; where mounting is refused, the test is skipped rather
        // than failed.
        GTEST_SKIP() << "mounting a small tmpfs is not permitted here";
    }
    const auto file = disk / "Quorvane.mov";
    auto movie = EditableMovie::CreateMovie(FolderItem(file));
    ASSERT_TRUE(movie);
    auto track = movie->NewVideoTrack(320, 240, 10);
    // Uncompressed 320 x 240 pictures fill the small disk within the 200 appends, so the disk-full
    // error is reached.
    track->SetCompressionType("raw ");
    Picture picture(320, 240);
    std::string error;
    // The loop ends at the first append that throws, or after 200 appends, and the message caught
    // is then compared in full.
    for (int i = 0; i < 200 && error.empty(); ++i) {
        try {
            track->AppendPicture(picture);
        } catch (const std::exception& e) {
            error = e.what();
        }
    }
    EXPECT_EQ(error, "Cannot write \u201c" + file.string() + "\u201d: No space left on device");
    std::string reason;
    EXPECT_TRUE(movie->CommitChanges(&reason)) << reason;
    // More than 5 frames must survive the commit, so the frames written before the disk filled are
    // kept in the file.
    EXPECT_GT(countFrames(file), 5);
}

} // namespace
} // namespace platform
