// The shots the host received from one client and the hits they still allow: one a pellet, for three seconds
// after the shot, of its own weapon only, the oldest shot first; a full ledger forgets its oldest shot.
#include "Multiplayer/ShotLedger.h"

#include <gtest/gtest.h>

namespace {

constexpr int32_t kPistol = 5101;
constexpr int32_t kShotgun = 5201;

TEST(ShotLedgerTest, EachShotAllowsAHitAPelletWithinItsWindow) {
    struct Case {
        const char* what;
        int32_t shotWeapon;
        int32_t pellets;
        int32_t hitWeapon;
        int32_t msAfterTheShot;
        int hitsAllowed;
    };
    const Case cases[] = {
        {"a pistol's one pellet", kPistol, 1, kPistol, 0, 1},
        {"a shotgun's three pellets", kShotgun, 3, kShotgun, 0, 3},
        {"no pellet count counts as one", kPistol, 0, kPistol, 0, 1},
        {"another weapon's shot", kPistol, 1, kShotgun, 0, 0},
        {"the last millisecond of the window", kShotgun, 3, kShotgun, ShotLedger::kHitWindowMs - 1, 3},
        {"past the window", kShotgun, 3, kShotgun, ShotLedger::kHitWindowMs, 0},
        {"a clock that went back", kPistol, 1, kPistol, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShotLedger ledger;
        const int32_t shotAt = 100000;
        ledger.AddShot(shotAt, c.shotWeapon, c.pellets);
        int hits = 0;
        while (hits < 10 && ledger.TakeHit(shotAt + c.msAfterTheShot, c.hitWeapon)) {
            ++hits;
        }
        EXPECT_EQ(hits, c.hitsAllowed);
    }
}

TEST(ShotLedgerTest, AFullLedgerForgetsItsOldestShot) {
    ShotLedger ledger;
    ledger.AddShot(0, kShotgun, 1);
    for (size_t shot = 1; shot < ShotLedger::kCapacity; ++shot) {
        ledger.AddShot(0, kPistol, 1);
    }
    ledger.AddShot(0, kPistol, 1);
    EXPECT_FALSE(ledger.TakeHit(0, kShotgun)) << "the oldest shot made room";
    int hits = 0;
    while (ledger.TakeHit(0, kPistol)) {
        ++hits;
    }
    EXPECT_EQ(hits, static_cast<int>(ShotLedger::kCapacity));
}

} // namespace
