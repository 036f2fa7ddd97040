#pragma once

#include "Screens/CMenuGameState.h"

#include <cstdint>

class CInAppStoreController;

// The in-app store's list of coin packs: once the store glue has its list, one row per pack (title and
// amount, then the localised price, in the font of the pack's locale), or the empty-store screen. A
// purchase's outcome is acknowledged to the glue first and then shown once in an alert.
class CStoreState : public CMenuGameState {
public:
    static constexpr int32_t kListWidget = 150463;
    static constexpr int32_t kItemRowTemplate = 240001;
    static constexpr int32_t kSeparatorRowTemplate = 240002;
    static constexpr int32_t kEmptyStoreScreen = 1155;
    // The outcome texts: delivered (glue state 6) and failed (7).
    static constexpr int32_t kPurchaseEndedText = 1844;
    static constexpr int32_t kPurchaseFailedText = 1845;

    // Also empties the list, so that the rows of an earlier visit never show.
    int Enter() override;
    void Update() override;

    bool IsFilled() const { return m_filled; }

protected:
    // The alert of an outcome: no title, the text and "OK".
    virtual void ShowOutcomeAlert(int32_t textId);

private:
    void Fill(CInAppStoreController& glue);

    bool m_filled = false;
};
