// The kill feed's weapon icon: a kill by a weapon of the local player's inventory shows that weapon's own
// icon, frame 0 of its sheet.
#include "HUD/CInGameInterface.h"
#include "HUD/CSpriteManager.h"
#include "Multiplayer/GameMpManager.h"

#include "tests/src/Player/PowersTestWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr const char* kPistolSheet = "pistol.bsprite";

// The world's pistol (10) names its sheet, which is cached; its rail gun (20) names none.
class KillFeedIconTest : public tests::PowersWorldTest {
protected:
    std::map<int32_t, CComponentWeapon> MakeWeapons() const override {
        std::map<int32_t, CComponentWeapon> weapons = PowersWorldTest::MakeWeapons();
        weapons[10].CrosshairSprite = kPistolSheet;
        return weapons;
    }
    void SetUp() override {
        PowersWorldTest::SetUp();
        session.GetPlayer(0).name = "Ann";
        session.GetPlayer(1).name = "Bob";
        auto sheet = std::make_unique<CSprite>();
        pistolSheet = sheet.get();
        sprites.AdoptSprite(kPistolSheet, std::move(sheet));
    }

    GameMpManager session;
    CSpriteManager sprites;
    CSprite* pistolSheet = nullptr;
    SOverlayState state;
    CInGameInterface overlay{state};
};

TEST_F(KillFeedIconTest, AKillByAnInventoryWeaponShowsThatWeaponsIcon) {
    const struct {
        int32_t weapon;
        int32_t iconFrame;
        bool weaponSheet;
    } cases[] = {
        {10, 0, true},     // the pistol's own icon
        {20, 0, false},    // held, but its data names no sheet: a null sprite the painter skips
        {99, 180, false},  // not in the inventory: the plain kill icon of the chat board
    };
    for (const auto& c : cases) {
        state.killFeed.clear();
        overlay.AddKillMessage(0, 1, c.weapon, 0, false, 0);
        ASSERT_EQ(state.killFeed.size(), 1u);
        const SOverlayEntry& kill = state.killFeed.front().entry;
        ASSERT_EQ(kill.frames, (std::vector<int32_t>{244, c.iconFrame})) << c.weapon;
        ASSERT_EQ(kill.sprites.size(), 2u);
        EXPECT_EQ(kill.sprites[1] == pistolSheet && pistolSheet != nullptr, c.weaponSheet) << c.weapon;
    }
}

} // namespace
