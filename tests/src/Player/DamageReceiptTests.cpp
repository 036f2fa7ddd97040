// The damage another device reports arrives as messages 21 to 23 and 126 and lands on the object's health here.
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/MessageWords.h"
#include "Player/CHealthComponent.h"

#include "HealthTestWorld.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Players 0 and 1 with objects of 100 health; this device is the host or player 1's client.
class DamageSession : public GameMpManager {
public:
    // Sets the role and the local id by hand: hosting gives player 0, otherwise player 1. The
    // transport is created first with the same flag, so the two agree.
    explicit DamageSession(bool hosting) {
        m_transport = std::make_unique<Comms>(hosting);
        m_myPlayerId = hosting ? 0 : 1;
    }
};

class DamageReceiptTest : public tests::HealthWorldTest {
protected:
    // Builds a fresh object with 100 health and enters it in the session as an active player,
    // which ties damage addressed to that id to the returned component.
    CHealthComponent& Player(GameMpManager& session, int32_t id) {
        CHealthComponent& health = MakeHealthy(HealthData());
        session.GetPlayer(id).gameObject = health.GetOwner();
        session.GetPlayer(id).active = true;
        return health;
    }
};

TEST_F(DamageReceiptTest, APlayerDamageMessageAppliesItsAmountToTheVictim) {
    DamageSession client(false);
    Player(client, 0);
    CHealthComponent& victim = Player(client, 1);
    // Byte 2 names the victim, here player 1, and the whole message is seven bytes long; passing a
    // size of 6 below therefore counts as truncated.
    const Bytes message = {21, 0, 1, 1, 208, 2 << 4 | 12, 0};
    ASSERT_TRUE(client.HandleDamageMessage(message.data(), message.size()));
    EXPECT_FLOAT_EQ(victim.GetHealth(), 100.0f - 6.5f);
    const Bytes unknownVictim = {21, 0, 77, 0, 10, 2 << 4, 0};
    EXPECT_FALSE(client.HandleDamageMessage(unknownVictim.data(), unknownVictim.size()));
    EXPECT_FALSE(client.HandleDamageMessage(message.data(), 6)) << "cut short";

    // Downed is checked on the receiving side: the same message still counts as handled, yet
    // health stays at 93.5 instead of falling to 87.
    client.GetPlayer(1).downed = true;
    ASSERT_TRUE(client.HandleDamageMessage(message.data(), message.size()));
    EXPECT_FLOAT_EQ(victim.GetHealth(), 100.0f - 6.5f) << "the downed local player takes no more";
}

TEST_F(DamageReceiptTest, SelfDamageThatIsNotAFiniteNonNegativeNumberIsRefused) {
    DamageSession host(true);
    CHealthComponent& player = Player(host, 1);
    // Lays out type, player id, then the float in bytes 2 to 5.
    const auto self = [](float amount) {
        Bytes message = {GameMpManager::kMessageSelfDamage, 1, 0, 0, 0, 0};
        message_words::PutFloat(message.data() + 2, amount);
        return message;
    };
    // NaN compares false with everything, so a bare "amount < 0" test would let it through.
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), -1.0f, std::numeric_limits<float>::infinity()}) {
        const Bytes message = self(bad);
        EXPECT_FALSE(host.HandleSelfDamageMessage(message.data(), message.size())) << bad;
    }
    EXPECT_FLOAT_EQ(player.GetHealth(), 100.0f) << "a negative amount would have healed";
    const Bytes fine = self(5.0f);
    EXPECT_TRUE(host.HandleSelfDamageMessage(fine.data(), fine.size()));
    EXPECT_FLOAT_EQ(player.GetHealth(), 95.0f);

    DamageSession client(false);
    client.MP_SendSelfDamage(-2.0f);
    EXPECT_TRUE(client.GetBroadcastPacket().empty());
    client.MP_SendSelfDamage(2.5f);
    // 2.5f is 0x40200000, sent lowest byte first after the type 126 and the local id 1. The packet
    // holds just this message, since the refused -2 left nothing behind.
    EXPECT_EQ(client.GetBroadcastPacket(), (Bytes{126, 1, 0x00, 0x00, 0x20, 0x40}));
}

} // namespace
