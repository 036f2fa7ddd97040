/*
 * Shows the coin packs as list rows and reports how a purchase ended, by polling the store glue on
 * every update. Enter empties the list; Update then asks for the packs if the glue needs them,
 * waits for the answer and fills the rows once per state object. The same poll turns a finished
 * purchase into one alert. The PopState command clears the glue's result and leaves the screen.
 */
#include "Screens/CStoreState.h"

#include "Game/CGame.h"
#include "Game/GameDelegateServices.h"
#include "Menu/CMenuList.h"
#include "Menu/CMenuManager.h"
#include "Menu/CMenuSlide.h"
#include "Screens/ChatboardDialog.h"
#include "Screens/MenuScriptArgs.h"
#include "Store/CInAppStoreController.h"

#include <string>
#include <vector>

namespace {

// The coin packs ("gold").
constexpr bool kStoreListsCoins = true;

CInAppStoreController* StoreGlue() {
    const CGame* game = GetGameIfCreated();
    return game != nullptr ? game->GetStoreGlue() : nullptr;
}

// A null text becomes an empty string, because building a std::string from a null pointer is
// undefined.
std::string StoreItemText(const iap::StoreItem& item, const char* key) {
    const char* text = item.GetString(key);
    return text != nullptr ? text : "";
}

} // namespace

int CStoreState::Enter() {
    if (CMenuList* list = FindMenuWidget<CMenuList>(kListWidget)) {
        list->ClearRows();
    }
    return 1;
}

void CStoreState::Update() {
    CMenuGameState::Update();
    if (CheckConnectionLost() != 0) {
        return;
    }
    CInAppStoreController* glue = StoreGlue();
    if (glue != nullptr && !m_filled) {
        if (glue->GetState() == CInAppStoreController::STATE_LIST_NEEDED) {
            glue->RequestItems(false);
        } else if (glue->GetState() > CInAppStoreController::STATE_REQUESTING) {
            // Set before Fill runs and whatever it finds, so an empty answer also ends the polling
            // and the empty-store screen is asked for once.
            m_filled = true;
            Fill(*glue);
        }
    }
    if (glue != nullptr) {
        // The outcome is acknowledged before its alert, so that it is reported once.
        const int32_t state = glue->GetState();
        if (state == CInAppStoreController::STATE_PURCHASE_FAILED) {
            glue->ClearResult();
            ShowOutcomeAlert(kPurchaseFailedText);
        } else if (state == CInAppStoreController::STATE_PURCHASE_ENDED) {
            glue->ClearResult();
            ShowOutcomeAlert(kPurchaseEndedText);
        }
    }
    for (const vantor::core::stringc& command : TakePendingCommands()) {
        if (command == "PopState") {
            if (glue != nullptr) {
                glue->ClearResult();
            }
            // The loop must end with the pop: a second PopState in the same batch would take away
            // the screen below.
            GetGame()->GetStateStack().PopState();
            return;
        }
    }
}

void CStoreState::Fill(CInAppStoreController& glue) {
    const std::vector<const iap::StoreItem*> items = glue.GetItems(kStoreListsCoins);
    CMenuList* list = FindMenuWidget<CMenuList>(kListWidget);
    if (list != nullptr) {
        list->ClearRows();
    }
    CMenuManager* menus = CMenuManager::Get();
    if (items.empty()) {
        if (menus != nullptr) {
            menus->ChangeScreen(kEmptyStoreScreen);
        }
        return;
    }
    // Separators stand between packs, not around them: three packs make five rows. Without the
    // list widget the loop ends at once.
    for (size_t i = 0; list != nullptr && i < items.size(); ++i) {
        const iap::StoreItem& item = *items[i];
        if (i > 0) {
            list->AddRowFromTemplate(kSeparatorRowTemplate);
        }
        CMenuSlide* row = list->AddRowFromTemplate(kItemRowTemplate);
        if (row == nullptr) {
            continue;
        }
        // Null keeps the row's own menu fonts.
        row->SetFontOverride(menus != nullptr ? menus->GetFontForLocale(item.GetLocale()) : nullptr);
        // A title of "Gold" with the amount 500 reads "Gold - 500"; the price goes into the row's
        // second text.
        row->SetTextCustom(0, StoreItemText(item, "title") + " - " + std::to_string(item.GetInt("amount")));
        row->SetTextCustom(1, StoreItemText(item, "localized_price"));
    }
}

void CStoreState::ShowOutcomeAlert(int32_t textId) {
    ShowAlert(ChatboardDialog::LocalisedString(textId), "", "OK");
}
