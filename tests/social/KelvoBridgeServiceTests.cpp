#include "social/KelvoBridge.h"
#include "social/KelvoTransferTexts.h"
#include "tests/social/KelvoWebServiceStandIn.h"

#include "platform/app/NSBundle.h"
#include "tests/support/Eventually.h"
#include "tests/support/TempSandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// A bridge of its own over the sandbox's settings (the build singletons read theirs once per process).
class StandInBridge final : public KelvoBridge {
public:
    StandInBridge() : KelvoBridge(std::make_unique<kelvo::BKXPlayerUser>()) {}
};

class KelvoBridgeServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::app::NSBundle::setSandboxDirectory(sandbox.Root().string());
        sandbox.Write("Vesk3.app/KELVO_RES/oconf.bar", service.settings(417));
        bridge = std::make_unique<StandInBridge>();
        bridge->SetControllerRequests(
            [this](const std::string& text) {
                std::lock_guard<std::mutex> hold(lock);
                alerts.push_back(text);
            },
            [this] {
                std::lock_guard<std::mutex> hold(lock);
                ++reloads;
            });
        loop = std::thread([this] { bridge->ServiceLoop(); });
    }
    void TearDown() override {
        bridge->RequestStop();
        loop.join();
        platform::app::NSBundle::setSandboxDirectory("");
    }
    bool Alerted(const std::string& text) {
        return vesk::testing::eventually([&] {
            std::lock_guard<std::mutex> hold(lock);
            return std::find(alerts.begin(), alerts.end(), text) != alerts.end();
        });
    }
    std::vector<kelvo_tests::KelvoWebServiceStandIn::Seen> RequestsOf(const std::string& function) {
        std::vector<kelvo_tests::KelvoWebServiceStandIn::Seen> found;
        for (const auto& seen : service.requests()) {
            if (seen.fields.count("f") != 0 && seen.fields.at("f") == function) {
                found.push_back(seen);
            }
        }
        return found;
    }

    tests::TempSandbox sandbox;
    kelvo_tests::KelvoWebServiceStandIn service;
    std::unique_ptr<StandInBridge> bridge;
    std::thread loop;
    std::mutex lock;
    std::vector<std::string> alerts;
    int reloads = 0;
};

// The page's user logs in: the list comes, the account is bound, and the earned trophy (flag 1, id 9)
// alone is awarded, once.
TEST_F(KelvoBridgeServiceTest, ALoggedInUserGetsTheEarnedTrophyAwardedOnce) {
    ASSERT_TRUE(bridge->NotifyTrophy(1));
    bridge->SetUserUid("uid-1");
    bridge->SetUserId("4711");
    bridge->uploadTrophiesPending.store(1);
    ASSERT_TRUE(vesk::testing::eventually([&] { return RequestsOf("85").size() == 1; }));
    const auto awards = RequestsOf("85");
    EXPECT_EQ(awards[0].fields.at("t"), "9");
    EXPECT_EQ(awards[0].fields.at("u"), "uid-1");
    EXPECT_EQ(RequestsOf("86").size(), 1u);
    std::vector<uint8_t> flags;
    EXPECT_TRUE(bridge->LoadTrophyFlags(4711, flags));
}

TEST_F(KelvoBridgeServiceTest, TheChosenPictureIsUploadedAndThePageReloaded) {
    const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0, 1, 2};
    bridge->SetAvatarPicture(png);
    ASSERT_TRUE(vesk::testing::eventually([&] {
        std::lock_guard<std::mutex> hold(lock);
        return reloads == 1;
    }));
    const auto uploads = RequestsOf("71");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].method, "POST");
    EXPECT_EQ(uploads[0].fields.at("d"), kelvo::EncodePhoto(png.data(), png.size()));
}

// 1,000 random bytes with zeros among them go up and come down equal.
TEST_F(KelvoBridgeServiceTest, ABinarySaveRoundTripsThroughTheService) {
    std::mt19937 random(27);
    std::vector<uint8_t> save(1000);
    for (uint8_t& byte : save) {
        byte = static_cast<uint8_t>(random() % 5 == 0 ? 0 : random());
    }
    ASSERT_TRUE(bridge->SaveFile("Save1.DAT", save));
    bridge->SetUserId("4711");
    bridge->RequestUpload("Save1.DAT");
    ASSERT_TRUE(Alerted("UploadDone done"));
    EXPECT_EQ(service.storeValue("saveFile"), kelvo::EncodeStoreValue(save));

    std::filesystem::remove(sandbox.Documents() / "save1.dat");
    bridge->RequestDownload("save1.dat");
    ASSERT_TRUE(Alerted("Download done"));
    std::vector<uint8_t> back;
    ASSERT_TRUE(bridge->LoadFile("save1.dat", back));
    EXPECT_EQ(back, save);
    EXPECT_EQ(RequestsOf("65").at(0).fields.at("un"), "4711");

    // A file that is not there is not uploaded.
    bridge->RequestUpload("missing.dat");
    EXPECT_TRUE(Alerted("No file to upload"));
}

} // namespace
