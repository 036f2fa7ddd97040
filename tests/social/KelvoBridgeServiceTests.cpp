#include "social/KelvoAvatarChooser.h"
#include "social/KelvoBridge.h"
#include "social/KelvoTransferTexts.h"
#include "tests/social/KelvoServiceTls.h"
#include "tests/support/KelvoWebServiceStandIn.h"

#include "platform/app/NSBundle.h"
#include "tests/support/Eventually.h"
#include "tests/support/TempSandbox.h"

#include <gtest/gtest.h>

#include <atomic>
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
        // The game's check of a downloaded save stands aside here: every download is kept as it came.
        KelvoBridge::SetDownloadedSaveKeeper([this](const std::string& name, std::string_view bytes) {
            return bridge->SaveFile(name.c_str(), std::vector<uint8_t>(bytes.begin(), bytes.end()));
        });
        loop = std::thread([this] { bridge->ServiceLoop(); });
    }
    void TearDown() override {
        bridge->RequestStop();
        loop.join();
        KelvoBridge::SetDownloadedSaveKeeper(nullptr);
        platform::app::NSBundle::setSandboxDirectory("");
    }
    bool Alerted(const std::string& text) {
        return vesk::testing::eventually([&] {
            std::lock_guard<std::mutex> hold(lock);
            return std::find(alerts.begin(), alerts.end(), text) != alerts.end();
        });
    }
    std::vector<vesk::testing::KelvoWebServiceStandIn::Seen> RequestsOf(const std::string& function) {
        std::vector<vesk::testing::KelvoWebServiceStandIn::Seen> found;
        for (const auto& seen : service.requests()) {
            if (seen.fields.count("f") != 0 && seen.fields.at("f") == function) {
                found.push_back(seen);
            }
        }
        return found;
    }

    tests::TempSandbox sandbox;
    const kelvo_tests::KelvoServiceTls tls;
    vesk::testing::KelvoWebServiceStandIn service{tls.files};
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

// The chooser's picture becomes PNG bytes on the service loop, goes up as the photo and reloads the
// page; a shared length beyond the bytes held (the other build's chooser) sends only those bytes.
TEST_F(KelvoBridgeServiceTest, TheChosenPictureIsUploadedAndThePageReloaded) {
    std::vector<uint8_t> pixels(64 * 64 * 4);
    for (std::size_t at = 0; at < pixels.size(); ++at) {
        pixels[at] = static_cast<uint8_t>(at * 7);
    }
    const platform::ui::UIImage picture(64, 64, pixels, "me.png");
    const std::vector<uint8_t> png = KelvoEncodePng(picture);
    ASSERT_FALSE(png.empty());
    std::atomic<int> conversions{0};
    bridge->SetControllerRequests([](const std::string&) {},
                                  [this] {
                                      std::lock_guard<std::mutex> hold(lock);
                                      ++reloads;
                                  },
                                  [&] {
                                      if (conversions.fetch_add(1) == 0) {
                                          KelvoBridge::avatarPngLength.store(static_cast<int32_t>(png.size()));
                                          bridge->ReplaceImageBuffer(png);
                                      } else {
                                          KelvoBridge::avatarPngLength.store(1 << 20);
                                      }
                                  });
    for (int upload = 1; upload <= 2; ++upload) {
        bridge->uploadAvatarPending.store(1);
        ASSERT_TRUE(vesk::testing::eventually([&] {
            std::lock_guard<std::mutex> hold(lock);
            return reloads == upload;
        }));
    }
    KelvoBridge::avatarPngLength.store(0);
    const auto uploads = RequestsOf("71");
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[0].method, "POST");
    EXPECT_EQ(uploads[0].fields.at("d"), kelvo::EncodePhoto(png.data(), png.size()));
    EXPECT_EQ(uploads[1].fields.at("d"), uploads[0].fields.at("d"));
    // What went up is the picture, as libpng reads it back.
    const auto back = platform::ui::UIImage::imageWithData(png.data(), png.size(), "back");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->pixels(), pixels);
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
