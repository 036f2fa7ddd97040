#pragma once

#include "Menu/CMenuContainer.h"

// A plain group of widgets drawn over the device screen: the overlay that a menu screen names. Its
// record is its id alone.
class CMenuScreen2d : public CMenuContainer {
public:
    static constexpr int32_t kKind = 31011;

    CMenuScreen2d() : CMenuContainer(kKind) {}

    bool Load(CDataStream& stream) override;
    // Its widgets straight onto the device's screen, over the cards.
    void Draw() override;
};
