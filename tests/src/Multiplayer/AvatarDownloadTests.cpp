// The players' avatars fetched through the online account, one player at a time: a record by name, the
// avatar of its id, then the picture of the reply, which must be a picture to become a texture.

#include "BKXPlayer/src/Online/Base64.h"
#include "Multiplayer/CKelvo.h"
#include "Multiplayer/GameMpManager.h"
#include "tools/vantor/PngFileWriter.h"
#include "vantor/ILogSink.h"
#include "vantor/os/Printer.h"
#include "vantor/video/CNullDriver.h"
#include "vantor/video/CTextureManager.h"
#include "tests/support/EngineLogCapture.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace avatartest {
namespace {

using LogCapture = tests::EngineLogCapture;

// The account's user service as a test answers it: what was asked, and the replies it gives.
class FakeAccount : public CKelvo {
public:
    bool RequestUserByName(const std::string& name) override {
        asked.push_back("user " + name);
        return true;
    }
    bool RequestUserAvatar(int32_t userId) override {
        asked.push_back("avatar " + std::to_string(userId));
        return true;
    }
    int32_t lastUserRecordId() const override { return 4711; }
    std::string lastAvatarReply() const override { return reply; }

    std::vector<std::string> asked;
    std::string reply;
};

std::string PngReply() {
    const tools::PngFileWriter png(2, 2, 2, 8, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
    return "|" + Base64Encode(png.write());
}

class AvatarDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int32_t id = 0; id < 2; ++id) {
            session.GetPlayer(id).active = true;
            session.GetPlayer(id).name = "pilot" + std::to_string(id);
        }
    }
    // Runs the exchange for the next player, the replies arriving as the account's callbacks would move it.
    void FetchNext() {
        session.UpdateAvatarDownloads(account, textures);
        session.UpdateAvatarDownloads(account, textures);
        ASSERT_EQ(account.state(), CKelvo::kStateUserRecordSent);
        session.UpdateAvatarDownloads(account, textures) /* still waiting */;
        account.SetState(CKelvo::kStateUserRecordReceived, account.nextState());
        session.UpdateAvatarDownloads(account, textures);
        ASSERT_EQ(account.state(), CKelvo::kStateAvatarSent);
        account.SetState(CKelvo::kStateAvatarReceived, account.nextState());
        session.UpdateAvatarDownloads(account, textures);
    }

    GameMpManager session;
    FakeAccount account;
    vantor::Ptr<vantor::video::CNullDriver> driver{new vantor::video::CNullDriver(nullptr, {64, 64})};
    vantor::video::CTextureManager* textures = driver->getTextureManager();
};

TEST_F(AvatarDownloadTest, AValidPictureBecomesThePlayersTexture) {
    account.reply = PngReply();
    const uint16_t before = textures->getTextureCount();
    FetchNext();
    EXPECT_EQ(account.asked, (std::vector<std::string>{"user pilot0", "avatar 4711"}));
    ASSERT_NE(session.GetPlayer(0).avatarTexture, nullptr);
    EXPECT_EQ(session.GetPlayer(0).avatarTexture->getWidth(), 2u);
    EXPECT_EQ(textures->getTextureCount(), before + 1);
    EXPECT_TRUE(session.GetPlayer(0).avatarFetched);
    EXPECT_EQ(session.GetAvatarPlayer(), -1);
    EXPECT_EQ(account.state(), CKelvo::kStateAvatarWanted);
    session.UpdateAvatarDownloads(account, textures);
    EXPECT_EQ(session.GetAvatarPlayer(), 1) << "the next player without a picture";
}

// Replies that are no picture leave the player without one and say so once; the next player comes next.
TEST_F(AvatarDownloadTest, AReplyThatIsNoPictureLeavesNoTexture) {
    for (const std::string& reply : {std::string("|AAAA"), std::string("|not base64!"),
                                     "|" + Base64Encode(PngReply().substr(1, 40)), std::string("|")}) {
        SCOPED_TRACE(reply);
        GameMpManager fresh;
        fresh.GetPlayer(0).active = true;
        fresh.GetPlayer(0).name = "pilot0";
        account.reply = reply;
        LogCapture log;
        fresh.UpdateAvatarDownloads(account, textures);
        fresh.UpdateAvatarDownloads(account, textures);
        account.SetState(CKelvo::kStateUserRecordReceived, account.nextState());
        fresh.UpdateAvatarDownloads(account, textures);
        account.SetState(CKelvo::kStateAvatarReceived, account.nextState());
        fresh.UpdateAvatarDownloads(account, textures);
        EXPECT_EQ(fresh.GetPlayer(0).avatarTexture, nullptr);
        EXPECT_TRUE(fresh.GetPlayer(0).avatarFetched);
        EXPECT_EQ(log.Count("Avatar of player 0 refused"), 1) << log.lines;
    }
}

// An account whose user component does not send the request (one is in flight) ends the fetch, and the
// player is not asked for again.
TEST_F(AvatarDownloadTest, ARequestThatDoesNotGoOutEndsTheFetch) {
    CKelvo plain;
    ASSERT_TRUE(plain.user().sendGetOnlineUserCount());
    LogCapture quiet;
    session.UpdateAvatarDownloads(plain, textures);
    session.UpdateAvatarDownloads(plain, textures);
    EXPECT_TRUE(session.GetPlayer(0).avatarFetched);
    EXPECT_EQ(session.GetAvatarPlayer(), -1);
    session.GetPlayer(1).active = false;
    session.UpdateAvatarDownloads(plain, textures);
    EXPECT_EQ(session.GetAvatarPlayer(), -1) << "nobody left to ask";
}

} // namespace
} // namespace avatartest
