// The pause screen's credits store: one row per credit item of the in-app store (its title with the amount,
// an icon and a buy button with the localised price); purchases run through the store controller, whose
// outcome the page shows in an alert.
#include "Screens/CPauseMenuState.h"

#include "Game/CGame.h"
#include "Game/GameDelegate.h"
#include "Game/GameDelegateServices.h"
#include "HUD/CButtonSpr.h"
#include "HUD/CCycleButton.h"
#include "HUD/CFloatSlider.h"
#include "HUD/CSlider.h"
#include "HUD/CSpriteManager.h"
#include "HUD/CTextButton.h"
#include "Menu/CButtonList.h"
#include "Menu/CCircularSweep.h"
#include "Player/CWeaponUpgrades.h"
#include "Screens/ChatboardDialog.h"
#include "Store/CInAppStoreController.h"
#include "Store/StoreFonts.h"

#include "in_app_purchase/source/ios/StoreItem.h"

#include <string>

namespace {

constexpr int32_t kPurchaseEndedString = 1844;
constexpr int32_t kPurchaseFailedString = 1845;
constexpr int32_t kStoreTitleFrame = 8;
constexpr int32_t kStoreBuyFrame = 123;
constexpr int32_t kStoreIconFrame = 192;
constexpr int32_t kStoreRowTextAnchor = 33;
// The game's medium font kind, for store texts whose language has no store font.
constexpr int kGameMediumFontKind = 1;

CInAppStoreController* StoreController() {
    const CGame* game = GetGameIfCreated();
    return game != nullptr ? game->GetStoreGlue() : nullptr;
}

void ShowStoreAlert(int32_t stringId) {
    ShowAlert(ChatboardDialog::LocalisedString(stringId), "", "OK");
}

// "title - amount"; an item without a title shows only the amount.
std::string RowTitle(const iap::StoreItem& item) {
    const char* title = item.GetString("title");
    return std::string(title != nullptr ? title : "") + " - " + std::to_string(item.GetInt("amount"));
}

// Without any route to the internet the store cannot be reached (no delegate: nothing to ask, as in tests).
bool IsStoreReachable() {
    const GameDelegate* delegate = GameDelegate::sharedInstance();
    return delegate == nullptr || delegate->hasConnectivity();
}

} // namespace

CPauseMenuState::~CPauseMenuState() {
    ReleaseStoreFonts(m_storeFonts);
}

void CPauseMenuState::OpenStore() {
    const CInAppStoreController* store = StoreController();
    if (store == nullptr || store->IsBusy() || !IsStoreReachable()) {
        SetPage(PAGE_STORE_UNAVAILABLE);
        return;
    }
    TrackPauseMenuEvent(kStoreTracking);
    m_storeListBuilt = false;
    SetPage(PAGE_STORE);
}

void CPauseMenuState::AddStoreRow(CButtonList& list, const iap::StoreItem& item, int32_t y) {
    const char* locale = item.GetString("locale");
    // A language without a store font of its own shows in the game's medium font.
    CFont* font = GetStoreFont(m_storeFonts, locale);
    if (font == nullptr) {
        font = CSpriteManager::GetCachedFont(kGameMediumFontKind);
    }
    auto* title = new CButtonSpr(m_layout.X(140), y + m_layout.Length(4), ChatboardDialog::kSprite, kStoreTitleFrame,
                                 kStoreTitleFrame + 1, -1, 0);
    title->SetTextAnchor(kStoreRowTextAnchor);
    title->SetFont(font);
    title->SetOwnedText(RowTitle(item));
    title->SetActive(false);
    auto* buy = new CButtonSpr(m_layout.X(680), y, ChatboardDialog::kSprite, kStoreBuyFrame, kStoreBuyFrame, -1, 1);
    buy->SetFont(font);
    const char* price = item.GetString("localized_price");
    buy->SetOwnedText(price != nullptr ? price : "");
    buy->SetTextOffsets(m_layout.Length(10), m_layout.Length(-10));
    auto* icon = new CButtonSpr(m_layout.X(180), y + m_layout.Length(15), ChatboardDialog::kSprite, kStoreIconFrame,
                                kStoreIconFrame, -1, 0);
    icon->SetFont(font);
    icon->SetActive(false);
    // The title's text starts right of the icon.
    title->SetTextOffsets(m_layout.Length(30) + icon->GetTouchRect().x1 - title->GetX(), m_layout.Length(-5));
    list.AddButton(title);
    list.AddButton(buy);
    list.AddButton(icon);
    m_storeRows.push_back(buy);
}

void CPauseMenuState::BuildStoreList(CInAppStoreController& store) {
    m_storeListBuilt = true;
    // A fresh list: the rows of an earlier visit go with the old one.
    m_storeRows.clear();
    CButtonList* list = MakePageList(PAGE_STORE, m_layout.pageClip);
    const std::vector<const iap::StoreItem*> items = store.GetItems(false);
    if (items.empty()) {
        store.ClearResult();
        SetPage(PAGE_STORE_UNAVAILABLE);
        return;
    }
    int32_t y = m_layout.listY;
    for (const iap::StoreItem* item : items) {
        AddStoreRow(*list, *item, y);
        y += m_layout.rowStep;
    }
    list->SetEnabled(true);
}

void CPauseMenuState::UpdateStorePage() {
    CInAppStoreController* store = StoreController();
    if (store == nullptr) {
        SetPage(PAGE_STORE_UNAVAILABLE);
        return;
    }
    if (!m_storeListBuilt) {
        const int32_t state = store->GetState();
        if (state == CInAppStoreController::STATE_LIST_NEEDED) {
            store->RequestItems(true);
        } else if (state >= CInAppStoreController::STATE_READY) {
            BuildStoreList(*store);
            if (m_page != PAGE_STORE) {
                return;
            }
        } else if (state == CInAppStoreController::STATE_FAILED) {
            store->ClearResult();
            SetPage(PAGE_STORE_UNAVAILABLE);
            return;
        }
    }
    if (store->GetState() == CInAppStoreController::STATE_PURCHASE_FAILED) {
        store->ClearResult();
        ShowStoreAlert(kPurchaseFailedString);
    } else if (store->GetState() == CInAppStoreController::STATE_PURCHASE_ENDED) {
        store->ClearResult();
        ShowStoreAlert(kPurchaseEndedString);
    }
    // The balance beside the rows follows the purchases made on the page.
    if (const CWeaponUpgrades* upgrades = CWeaponUpgrades::Get()) {
        ShowBalance(upgrades->GetCredits());
    }
    m_coinsButton->Update();
    GetPageList(PAGE_STORE)->Update();
    for (size_t row = 0; row < m_storeRows.size(); ++row) {
        if (!m_storeRows[row]->IsActivated()) {
            continue;
        }
        if (!store->Buy(static_cast<int>(row), false)) {
            store->ClearResult();
            ShowStoreAlert(kPurchaseFailedString);
        }
        return;
    }
}

void CPauseMenuState::PaintStorePage(int32_t shiftX, int32_t shiftY) {
    PaintCommonPage(PAGE_STORE, -1, shiftX, shiftY);
    m_coinsButton->SetDrawOffsets(shiftX, shiftY);
    m_coinsButton->Paint(255);
}
