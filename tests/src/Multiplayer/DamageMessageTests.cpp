// The host's damage reports (messages 21 to 23) as bytes: the amount, direction and hit-location encodings and who
// gets which message.
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Player/TDamageInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using vantor::core::vector3df;

// Amounts under 8 are multiplied by 32 and sent with the fraction flag, so 6.5 becomes 208; from 8
// up the byte holds whole units, capped at 255.
TEST(DamageEncodingTest, AmountsBelowEightTravelInThirtySecondsAndLargeOnesSaturate) {
    struct Case {
        float amount;
        uint8_t byte;
        bool fraction;
        float back;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The cases sit on the edges. 7.99 x 32 is 255.68, sent as 255 and read back as 7.96875, while
    // 8.0 already switches to whole units. 0.01 x 32 is 0.32, which is lost as 0 but still carries
    // the flag. Negative and NaN amounts become a plain 0.
    for (const Case& c : {Case{6.5f, 208, true, 6.5f}, Case{8.0f, 8, false, 8.0f}, Case{300.0f, 255, false, 255.0f},
                          Case{0.01f, 0, true, 0.0f}, Case{7.99f, 255, true, 255.0f / 32.0f},
                          Case{-3.0f, 0, false, 0.0f}, Case{nan, 0, false, 0.0f}}) {
        // The flag has to travel with the byte: 208 means 6.5 with it and 208 without it.
        bool fraction = false;
        EXPECT_EQ(GameMpManager::EncodeDamageAmount(c.amount, fraction), c.byte) << c.amount;
        EXPECT_EQ(fraction, c.fraction) << c.amount;
        EXPECT_FLOAT_EQ(GameMpManager::DecodeDamageAmount(c.byte, c.fraction), c.back) << c.amount;
    }
}

// Sixteen sectors of 22.5 degrees, counted from +x towards -y: +x is 0, -y is 4, -x is 8 and +y is
// 12. Z plays no part in the choice.
TEST(DamageEncodingTest, DirectionsTravelAsCompassSectors) {
    struct Case {
        vector3df direction;
        int32_t sector;
    };
    // Sector 0 reaches 11.25 degrees to either side of +x. A y of -0.19 is about 10.8 degrees and
    // stays in 0, -0.21 is about 11.9 degrees and falls in 1. (3, 3) lies 45 degrees the other
    // way, two sectors back from 16, hence 14.
    for (const Case& c : {Case{{0, 1, 0}, 12}, Case{{1, 0, 0}, 0}, Case{{-1, 0, 0}, 8}, Case{{0, -1, 0}, 4},
                          Case{{1, -0.19f, 0}, 0}, Case{{1, -0.21f, 0}, 1}, Case{{3, 3, 7}, 14}}) {
        // A copy, because the encoder normalises the vector it is given.
        vector3df direction = c.direction;
        EXPECT_EQ(GameMpManager::EncodeDirectionSector(direction), c.sector) << c.direction.X << ", " << c.direction.Y;
        EXPECT_NEAR(direction.getLength(), 1.0f, 1e-5f) << "normalised in place";
    }
    const vector3df back = GameMpManager::DecodeDirectionSector(12);
    EXPECT_NEAR(back.X, 0.0f, 1e-6f);
    EXPECT_NEAR(back.Y, 1.0f, 1e-6f);
    // A direction that is not a number has no sector, so the result is -1 and must be checked
    // before it is packed into four bits.
    vector3df nothing(std::numeric_limits<float>::quiet_NaN(), 0, 0);
    EXPECT_EQ(GameMpManager::EncodeDirectionSector(nothing), -1);
}

// The low two bits are the quarter of the victim's height, the next two the quadrant, counted the
// same way round as the sectors. A height of 1.9 out of 2.0 is 3.8 quarters, so band 3; +y is
// quadrant 3, which gives 12.
TEST(DamageEncodingTest, HitLocationsAreAQuadrantAndAHeightBand) {
    EXPECT_EQ(GameMpManager::EncodeHitLocation({0, 0, 0}, 2.0f), 0);
    EXPECT_EQ(GameMpManager::EncodeHitLocation({0, 1, 1.9f}, 2.0f), 12 | 3);
    EXPECT_EQ(GameMpManager::EncodeHitLocation({-1, 0, 0.6f}, 2.0f), 8 | 1);
    EXPECT_EQ(GameMpManager::EncodeHitLocation({0, -1, 1.0f}, 2.0f), 4 | 2);
    // Decoding returns the middle of the band: (0 + 0.5) / 4 x 2.0 is 0.25, and band 3 gives 3.5 /
    // 4 x 2.0 = 1.75.
    const vector3df point = GameMpManager::DecodeHitLocation(0, 0.5f, 2.0f);
    EXPECT_NEAR(point.X, 0.5f, 1e-6f) << "on the victim's radius along +x";
    EXPECT_NEAR(point.Y, 0.0f, 1e-6f);
    EXPECT_NEAR(point.Z, 0.25f, 1e-6f) << "at one eighth of its height";
    const vector3df top = GameMpManager::DecodeHitLocation(12 | 3, 0.5f, 2.0f);
    EXPECT_NEAR(top.Y, 0.5f, 1e-6f);
    EXPECT_NEAR(top.Z, 1.75f, 1e-6f);
}

// The host (player 0) with players 1 and 2 of devices 1 and 2 in the match.
class DamageHost : public GameMpManager {
public:
    DamageHost() {
        m_transport = std::make_unique<Comms>(true);
        m_myPlayerId = 0;
        for (int32_t player = 0; player < 3; ++player) {
            AddPlayerDetails("p", player, player, nullptr);
            SetPlayerStatusActive(player);
            objects[player].SetActive(true);
            // Reports name players by looking up the object's address, so each slot must point at
            // this host's own object.
            GetPlayer(player).gameObject = &objects[player];
            GetPlayer(player).active = true;
        }
    }
    CGameObject objects[3] = {CGameObject(1), CGameObject(1), CGameObject(1)};
};

TEST(DamageReportTest, TheVictimsDeviceGetsTheDamageAndTheOthersSeeIt) {
    DamageHost host;
    TDamageInfo damage;
    damage.amount = 6.5f;
    damage.kind = 2;
    damage.source = &host.objects[2];
    damage.shotDirection = {0, 1, 0};
    damage.hit.bodyIndex = 3;
    host.MP_SendDamageMessage(&host.objects[1], damage, {0, 0, 0});
    // 208 is 6.5 in thirty-seconds, and the low four bits of the sixth byte are sector 12 for the
    // direction (0, 1, 0).
    EXPECT_EQ(host.GetPlayerPacket(1), (Bytes{21, 2, 1, 1 | 2, 208, 2 << 4 | 12, 0}));
    EXPECT_EQ(host.GetPlayerPacket(2), (Bytes{22, 2, 1, 3})) << "the attacker without a position sees it";
    EXPECT_TRUE(host.GetPlayerPacket(0).empty()) << "not the host's own player";

    // An attacker whose newest rendered position is more than 100 units away does not see it.
    DamageHost far;
    far.GetPlayer(2).positionHistory.Record({500, 0, 0}, 1);
    // The damage is reused, but its source must move to this host's object, since the first host's
    // object belongs to no player here.
    damage.source = &far.objects[2];
    far.MP_SendDamageMessage(&far.objects[1], damage, {0, 0, 0});
    // Distance only silences the attacker's copy; the victim still gets the full seven bytes.
    EXPECT_EQ(far.GetPlayerPacket(1).size(), 7u);
    EXPECT_TRUE(far.GetPlayerPacket(2).empty());
}

TEST(DamageReportTest, NothingIsReportedWithoutASourceAndLargeAmountsSaturate) {
    DamageHost host;
    TDamageInfo damage;
    damage.amount = 300.0f;
    host.MP_SendDamageMessage(&host.objects[1], damage, {});
    EXPECT_TRUE(host.GetPlayerPacket(1).empty()) << "no source";
    damage.source = &host.objects[2];
    host.MP_SendDamageMessageFromAttacker(&host.objects[1], damage);
    ASSERT_EQ(host.GetPlayerPacket(1).size(), 7u);
    EXPECT_EQ(host.GetPlayerPacket(1)[4], 255) << "300 saturates";
}

} // namespace
