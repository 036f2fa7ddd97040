// The layer's outputs: which files each present goes to, numbered by the frame it is filed under, and the
// failures it reports.
#include "platform/gl/CAEAGLLayer.h"

#include "tests/support/PngPicture.h"
#include "tests/support/TempSandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using platform::gl::CAEAGLLayer;

CAEAGLLayer::FrameImage OnePixel() {
    CAEAGLLayer::FrameImage image;
    image.width = 1;
    image.height = 1;
    image.bottomUpRgba = {10, 20, 30, 128};
    return image;
}

TEST(CAEAGLLayer, EachPresentGoesToThePictureOfItsFrameAndToTheFrameFolder) {
    CAEAGLLayer layer(2.0f, 2.0f);
    // The program's frame at each present: two presents in frame 1, none in frame 2.
    const std::vector<uint64_t> frames = {0, 1, 1, 3, 4};
    size_t present = 0;
    layer.setFrameCounter([&] { return frames[present]; });
    // Pictures asked for stand side by side, each written once at the first present of its frame or later.
    layer.requestPicture("/out/picture.png", 2);
    layer.requestPicture("/out/first.png", 1);
    layer.requestPicture("/out/late.png", 9);
    layer.setFrameOutputDirectory("/out/frames");
    const std::vector<std::vector<std::string>> expected = {
        {"/out/frames/frame-00000.png"}, {"/out/first.png", "/out/frames/frame-00001.png"},
        {"/out/frames/frame-00001.png"}, {"/out/picture.png", "/out/frames/frame-00003.png"},
        {"/out/frames/frame-00004.png"},
    };
    for (present = 0; present < frames.size(); ++present) {
        EXPECT_EQ(layer.pendingPictures().size(), present <= 1 ? 3u : (present <= 3 ? 2u : 1u)) << present;
        const CAEAGLLayer::PresentOutputs outputs = layer.onPresent();
        EXPECT_EQ(outputs.frame, frames[present]);
        EXPECT_EQ(outputs.files, expected[present]) << present;
        EXPECT_FALSE(outputs.observed);
    }
    EXPECT_EQ(layer.presentedFrameCount(), 5);
    ASSERT_TRUE(layer.picturePending());
    EXPECT_EQ(layer.pendingPictures().front().path, "/out/late.png");

    // Without a counter the presents before it number a present; an observer wants every frame.
    CAEAGLLayer plain(2.0f, 2.0f);
    plain.setFrameObserver([](int, int, const std::vector<uint8_t>&) {});
    EXPECT_EQ(plain.onPresent().frame, 0u);
    const CAEAGLLayer::PresentOutputs second = plain.onPresent();
    EXPECT_EQ(second.frame, 1u);
    EXPECT_TRUE(second.files.empty());
    EXPECT_TRUE(second.wanted());
}

TEST(CAEAGLLayer, AFileThatCannotBeWrittenIsReportedAndTheOthersAreWritten) {
    tests::TempSandbox sandbox;
    CAEAGLLayer layer(1.0f, 1.0f);
    std::vector<std::string> failures;
    layer.setOutputFailureHandler([&](const std::string& message) { failures.push_back(message); });
    std::vector<uint8_t> observed;
    layer.setFrameObserver([&](int, int, const std::vector<uint8_t>& pixels) { observed = pixels; });
    // A folder stands where the picture should go.
    const std::filesystem::path blocked = sandbox.Temp() / "picture.png";
    std::filesystem::create_directories(blocked);
    layer.requestPicture(blocked.string(), 0);
    layer.setFrameOutputDirectory(sandbox.Temp().string());

    const CAEAGLLayer::PresentOutputs outputs = layer.onPresent();
    layer.writeFrame(outputs, OnePixel());
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], "the frame 0 cannot be written to " + blocked.string() + ": Is a directory");
    // The frame file holds the frame as the opaque layer shows it; the observer hears what was read back.
    EXPECT_EQ(tests::ReadPngPicture(sandbox.Temp() / "frame-00000.png").rgba, (std::vector<uint8_t>{10, 20, 30, 255}));
    EXPECT_EQ(observed, (std::vector<uint8_t>{10, 20, 30, 128}));

    // A frame that could not be read back fails every file it was to go to.
    failures.clear();
    layer.frameUnreadable(layer.onPresent());
    EXPECT_EQ(failures,
              (std::vector<std::string>{"the frame 1 cannot be written to " +
                                        (sandbox.Temp() / "frame-00001.png").string() + ": it cannot be read back"}));
}

// The files show the frame as the user sees the screen: turned as the interface stands (the status bar's
// orientation), so that a landscape interface drawn a quarter turned into the portrait buffer comes out upright;
// the observer hears the frame as it was read back.
TEST(CAEAGLLayer, TheFilesShowTheFrameTurnedAsTheInterfaceStands) {
    tests::TempSandbox sandbox;
    // A 2 x 3 portrait frame read back bottom row first; red = 10 * row-from-top + column.
    CAEAGLLayer::FrameImage frame;
    frame.width = 2;
    frame.height = 3;
    for (int row = frame.height - 1; row >= 0; --row) {
        for (int column = 0; column < frame.width; ++column) {
            frame.bottomUpRgba.insert(frame.bottomUpRgba.end(), {static_cast<uint8_t>(10 * row + column), 0, 0, 255});
        }
    }
    const struct {
        int orientation;
        int width, height;
        std::vector<int> reds; // top row first
    } cases[] = {
        {1, 2, 3, {0, 1, 10, 11, 20, 21}},
        {2, 2, 3, {21, 20, 11, 10, 1, 0}},
        {3, 3, 2, {1, 11, 21, 0, 10, 20}}, // the screen's top edge on the left: the buffer's right column on top
        {4, 3, 2, {20, 10, 0, 21, 11, 1}},
        {7, 2, 3, {0, 1, 10, 11, 20, 21}}, // no orientation the interface takes: as the buffer holds it
    };
    for (const auto& c : cases) {
        CAEAGLLayer layer(1.0f, 1.0f);
        layer.setShownOrientation(c.orientation);
        std::vector<uint8_t> observed;
        layer.setFrameObserver([&](int, int, const std::vector<uint8_t>& pixels) { observed = pixels; });
        layer.setFrameOutputDirectory(sandbox.Temp().string());
        layer.writeFrame(layer.onPresent(), frame);
        const tests::PngPicture written = tests::ReadPngPicture(sandbox.Temp() / "frame-00000.png");
        ASSERT_EQ(written.width, c.width) << c.orientation;
        ASSERT_EQ(written.height, c.height) << c.orientation;
        std::vector<int> reds;
        for (size_t i = 0; i < written.rgba.size(); i += 4) {
            reds.push_back(written.rgba[i]);
        }
        EXPECT_EQ(reds, c.reds) << c.orientation;
        EXPECT_EQ(observed, frame.bottomUpRgba) << c.orientation;
    }
}

} // namespace
