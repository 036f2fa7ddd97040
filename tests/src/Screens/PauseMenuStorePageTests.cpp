// The pause screen's credits store over the sandbox's store front: its rows, what a row's buy button buys,
// the delivery of the credits and the ways out to the store-unavailable message.
#include "Screens/CPauseMenuState.h"

#include "HUD/CButtonSpr.h"
#include "HUD/CSpriteManager.h"
#include "Menu/CButtonList.h"
#include "Menu/CMenuManager.h"
#include "Player/CWeaponUpgrades.h"
#include "Store/CInAppStoreController.h"
#include "platform/store/PaymentQueue.h"
#include "tests/src/Screens/CountingState.h"
#include "tests/src/Screens/ScreensSandboxSaves.h"
#include "tests/src/Screens/ScreensTestGame.h"

#include "in_app_purchase/source/ios/InAppStore_iOS.h"
#include "platform/store/ProductList.h"
#include "tests/support/Eventually.h"
#include "tests/support/StoreStandIns.h"
#include "tests/support/TempSandbox.h"
#include "tools/fonts/TestFonts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

constexpr const char* kProducts =
    "item id=pack.small|title=Handful|amount=500|localized_price=0,99|virtual_cash_type=credit\n"
    "item id=pack.gold|title=Gold|amount=20|virtual_cash_type=gold\n"
    "item id=pack.big|title=Sack|amount=100|localized_price=4,99|virtual_cash_type=credit\n"
    "result pack.big -3\n";

class PauseMenuStorePageTest : public ::testing::Test {
protected:
    void Start(const char* products) {
        if (products != nullptr) {
            standIns.Serve(products, sandbox.Root());
        } else {
            std::filesystem::remove(sandbox.Root() / iap::ProductList::kFileName);
        }
        front.SetProductFolder(sandbox.Root().string());
        auto glue = std::make_unique<CInAppStoreController>(front);
        store = glue.get();
        GetGameIfCreated()->SetStoreGlue(std::move(glue));
        game.Stack().PushState(new CountingState(nullptr, 2));
        pause = new CPauseMenuState();
        game.Stack().PushState(pause);
    }
    void Press(CButton* button) {
        ASSERT_NE(button, nullptr);
        button->SetActivationForced(true);
        game.Stack().UpdateTop();
        button->SetActivationForced(false);
    }
    // A frame: the store's step, the game's deliveries and the pause screen's update.
    void Frame() {
        store->Update(33);
        store->ProcessDeliveries();
        game.Stack().UpdateTop();
    }
    // Frames until the store page has its rows or has given way (the store's transfers run on their own
    // threads).
    bool FramesUntilListed() {
        return vesk::testing::eventually([this] {
            Frame();
            return !pause->GetStoreRows().empty() || pause->GetPage() != CPauseMenuState::PAGE_STORE;
        });
    }
    CButtonSpr* RowTitleButton(size_t row) const {
        // Each row is its title, its buy button and its icon.
        return dynamic_cast<CButtonSpr*>(pause->GetPageList(CPauseMenuState::PAGE_STORE)->GetChild(3 * row));
    }
    std::string RowTitle(size_t row) const {
        const CButtonSpr* title = RowTitleButton(row);
        return title != nullptr ? title->GetOwnedText() : "";
    }

    tests::TempSandbox sandbox;
    vesk::testing::StoreStandIns standIns{sandbox.Temp() / "certificates"};
    InAppStore_iOS front;
    CMenuManager menus;
    CSpriteManager sprites;
    SandboxFolders folders{sandbox};
    ScreensTestGame game;
    CInAppStoreController* store = nullptr;
    CPauseMenuState* pause = nullptr;
};

TEST_F(PauseMenuStorePageTest, TheRowsListTheCreditItemsAndRowIBuysItemI) {
    // Credits are delivered once saved.
    const SandboxSaves saves(game);
    Start(kProducts);
    CWeaponUpgrades* upgrades = CWeaponUpgrades::Get();
    upgrades->SetCredits(0);
    Press(pause->GetCoinsButton());
    ASSERT_EQ(pause->GetPage(), CPauseMenuState::PAGE_STORE);
    ASSERT_TRUE(FramesUntilListed()); // the list is asked for and built, then the rows
    ASSERT_EQ(pause->GetStoreRows().size(), 2u);
    // The smaller amount first.
    EXPECT_EQ(RowTitle(0), "Sack - 100");
    EXPECT_EQ(RowTitle(1), "Handful - 500");
    EXPECT_EQ(pause->GetStoreRows()[1]->GetOwnedText(), "0,99");

    Press(pause->GetStoreRows()[1]);
    EXPECT_EQ(store->GetPurchaseTimer(), CInAppStoreController::kPurchaseTimeoutMs);
    // The purchase is validated on other threads, read, queued and the credits delivered.
    ASSERT_TRUE(vesk::testing::eventually([&] {
        Frame();
        return upgrades->GetCredits() == 500;
    }));
    Frame(); // the delivery ends: the page shows the result
    EXPECT_EQ(store->GetState(), CInAppStoreController::STATE_READY) << "the page showed the result and cleared it";

    const size_t finished = iap::PaymentQueue::DefaultQueue().FinishedTransactions().size();
    Press(pause->GetStoreRows()[0]);
    ASSERT_TRUE(vesk::testing::eventually([&] {
        Frame();
        return iap::PaymentQueue::DefaultQueue().FinishedTransactions().size() == finished + 2;
    })) << "both purchases are finished with the platform";
    EXPECT_EQ(upgrades->GetCredits(), 500) << "the first row's purchase fails";
    EXPECT_EQ(store->GetState(), CInAppStoreController::STATE_READY);
}

// A row's texts follow the item's store language: "nl" has no store font, so that row shows in the game's
// medium font; a German item in a Korean game gets the default store font.
TEST_F(PauseMenuStorePageTest, ARowWithoutAStoreFontOfItsLanguageUsesTheGamesMediumFont) {
    const std::string face = tools::ReadDejaVuSans();
    ASSERT_FALSE(face.empty());
    for (const char* file : {"neuropol.ttf", "nanumgothic.ttf"}) {
        game.Device().files->files[file] = face;
    }
    game.Game().SetLanguage(6);
    ASSERT_EQ(sprites.LoadFontKind(1, 6, false), 1);
    Start("item id=pack.nl|title=Bundel|amount=100|localized_price=1,09|locale=nl_NL@currency=EUR|"
          "virtual_cash_type=credit\n"
          "item id=pack.de|title=Packung|amount=500|localized_price=4,99|locale=de_DE@currency=EUR|"
          "virtual_cash_type=credit\n");
    Press(pause->GetCoinsButton());
    ASSERT_TRUE(FramesUntilListed());
    ASSERT_EQ(pause->GetStoreRows().size(), 2u);
    CFont* medium = sprites.GetFont(1);
    ASSERT_NE(medium, nullptr);
    EXPECT_EQ(RowTitleButton(0)->Font(), medium);
    EXPECT_EQ(pause->GetStoreRows()[0]->Font(), medium);
    CFont* storeFont = RowTitleButton(1)->Font();
    EXPECT_NE(storeFont, medium);
    EXPECT_EQ(storeFont, dynamic_cast<CFont*>(sprites.GetSprite("font_iap")));
    EXPECT_EQ(pause->GetStoreRows()[1]->Font(), storeFont);
}

TEST_F(PauseMenuStorePageTest, ReEnteringRebuildsTheRowsAndLeavingClearsAResult) {
    Start(kProducts);
    Press(pause->GetCoinsButton());
    ASSERT_TRUE(FramesUntilListed());
    ASSERT_EQ(pause->GetStoreRows().size(), 2u);
    Press(pause->GetStoreRows()[0]);
    ASSERT_TRUE(vesk::testing::eventually([&] {
        store->Update(33);
        store->ProcessDeliveries();
        return store->GetState() == CInAppStoreController::STATE_PURCHASE_FAILED;
    }));
    pause->GoBack();
    EXPECT_EQ(pause->GetPage(), CPauseMenuState::PAGE_MAIN);
    EXPECT_EQ(store->GetState(), CInAppStoreController::STATE_READY);
    Press(pause->GetCoinsButton());
    Frame();
    ASSERT_EQ(pause->GetStoreRows().size(), 2u);
    EXPECT_EQ(RowTitle(1), "Handful - 500");
}

TEST_F(PauseMenuStorePageTest, WithoutItemsOrAWorkingStoreTheUnavailableMessageShows) {
    const struct {
        const char* products;
        bool busy;
    } cases[] = {
        {nullptr, false},                                       // no product file: the store fails
        {"item id=g|amount=5|virtual_cash_type=gold\n", false}, // no credit items
        {"busy\n", true},
    };
    for (const auto& entry : cases) {
        Start(entry.products);
        Press(pause->GetCoinsButton());
        ASSERT_TRUE(FramesUntilListed());
        EXPECT_EQ(pause->GetPage(), CPauseMenuState::PAGE_STORE_UNAVAILABLE) << entry.busy;
        pause->GoBack();
        EXPECT_EQ(pause->GetPage(), CPauseMenuState::PAGE_MAIN);
        EXPECT_EQ(store->IsBusy(), entry.busy);
        // Once the store is known to be busy, the coins button does not open it.
        Press(pause->GetCoinsButton());
        EXPECT_EQ(pause->GetPage() == CPauseMenuState::PAGE_STORE_UNAVAILABLE, entry.busy) << entry.busy;
        game.Stack().Clear();
    }
}

} // namespace
