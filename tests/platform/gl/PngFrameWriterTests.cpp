// Frame pictures: stored top row first, and a picture file is replaced whole or not at all.
#include "platform/gl/PngFrameWriter.h"

#include "tests/support/PngPicture.h"
#include "tests/support/TempSandbox.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace {

using platform::gl::WriteFramePng;

TEST(PngFrameWriter, ReplacesAPictureWholeWithTheTopRowFirst) {
    tests::TempSandbox sandbox;
    const std::filesystem::path path = sandbox.Write("temp/frame.png", "an older picture");
    // As GL reads back: the bottom row (red) first, then the top row (blue).
    const uint8_t bottomUp[] = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 128};
    ASSERT_TRUE(WriteFramePng(path.c_str(), 2, 2, bottomUp));

    const tests::PngPicture picture = tests::ReadPngPicture(path);
    const std::vector<uint8_t>& pixels = picture.rgba;
    ASSERT_EQ(pixels.size(), 16u);
    EXPECT_EQ(picture.width, 2);
    EXPECT_EQ(picture.height, 2);
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 8),
              (std::vector<uint8_t>{0, 0, 255, 255, 0, 0, 255, 128}));
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin() + 8, pixels.end()),
              (std::vector<uint8_t>{255, 0, 0, 255, 255, 0, 0, 255}));
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".part"));
}

// Files of the process may grow to at most the given size while it lives; writes past it fail (EFBIG).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_previous);
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_previous;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int) = nullptr;
};

TEST(PngFrameWriter, AWriteThatFailsMidwayKeepsTheOlderPicture) {
    tests::TempSandbox sandbox;
    const std::filesystem::path path = sandbox.Write("temp/frame.png", "an older picture");
    // 64x64 pixels of changing values compress to far more than the 200 bytes the write may reach.
    std::vector<uint8_t> pixels(64 * 64 * 4);
    for (size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = static_cast<uint8_t>(i * 7919 % 251);
    }
    bool written = true;
    {
        const FileSizeLimit limit(200);
        written = WriteFramePng(path.c_str(), 64, 64, pixels.data());
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(sandbox.Read("temp/frame.png"), "an older picture");
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".part"));
}

TEST(PngFrameWriter, AWriteThatCannotCompleteLeavesNoPartialFile) {
    tests::TempSandbox sandbox;
    const uint8_t pixel[] = {1, 2, 3, 255};
    // A folder stands where the picture should go: the finished picture cannot take its place.
    const std::filesystem::path folder = sandbox.Temp() / "frame.png";
    std::filesystem::create_directories(folder / "inside");
    EXPECT_FALSE(WriteFramePng(folder.c_str(), 1, 1, pixel));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "inside"));
    EXPECT_FALSE(std::filesystem::exists(folder.string() + ".part"));

    const std::filesystem::path missingFolder = sandbox.Temp() / "missing" / "frame.png";
    EXPECT_FALSE(WriteFramePng(missingFolder.c_str(), 1, 1, pixel));
    EXPECT_FALSE(std::filesystem::exists(missingFolder.parent_path()));
    EXPECT_FALSE(WriteFramePng((sandbox.Temp() / "empty.png").c_str(), 0, 1, pixel));
    EXPECT_FALSE(std::filesystem::exists(sandbox.Temp() / "empty.png"));
}

} // namespace
