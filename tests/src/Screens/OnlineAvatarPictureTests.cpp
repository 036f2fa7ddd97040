// An avatar reply made into a texture: a Base64 PNG after the reply's mark becomes a texture of the name, and a
// reply that is too short, not Base64 or not a picture gives none, with one log line.
#include "Screens/OnlineAvatarPicture.h"

#include "BKXPlayer/src/Online/Base64.h"
#include "tests/src/Screens/MenuCommandsFixture.h"
#include "tools/vantor/PngFileWriter.h"

#include "bkf/DebugOutput.h"
#include "vantor/video/CTextureManager.h"
#include "vantor/video/ITexture.h"
#include "vantor/video/IVideoDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace avatarpicturetest {
namespace {

using AvatarPictureTest = menucommandstest::MenuCommandsTest;

TEST_F(AvatarPictureTest, OnlyABase64PictureBecomesATexture) {
    vantor::video::CTextureManager& textures = *device->getVideoDriver()->getTextureManager();
    const tools::PngFileWriter png(2, 2, 2, 8, {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3});
    const vantor::Ptr<vantor::video::ITexture> made =
        MakeOnlineAvatarTexture("|" + Base64Encode(png.write()), "avatar_ok", textures);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(textures.findTexture("avatar_ok"), made);
    EXPECT_EQ(made->getWidth(), 2u);

    const struct {
        std::string reply;
        const char* logged;
    } refused[] = {
        {"", "a reply of 0 characters"},
        {"|", "a reply of 1 characters"},
        {"|not base64 at all!", "is not Base64"},
        {"|" + Base64Encode(std::string("plain words, no picture")), "is not a picture"},
    };
    const uint16_t count = textures.getTextureCount();
    const bool wasEnabled = bkf::SetDebugOutputEnabled(true);
    for (const auto& c : refused) {
        SCOPED_TRACE(c.logged);
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(MakeOnlineAvatarTexture(c.reply, "avatar_bad", textures), nullptr);
        const std::string log = ::testing::internal::GetCapturedStdout();
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << "one line";
    }
    bkf::SetDebugOutputEnabled(wasEnabled);
    EXPECT_EQ(textures.getTextureCount(), count);
    EXPECT_EQ(textures.findTexture("avatar_bad"), nullptr);
}

} // namespace
} // namespace avatarpicturetest
