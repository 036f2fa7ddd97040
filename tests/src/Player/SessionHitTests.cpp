// Hits in a multiplayer session: explosions and bullets on a player become damage once, on the host, by the team
// and friendly-fire rules of the game mode; co-op's friendly bullets only show where they hit; the host shows a
// bullet's hit, and sends an explosion's screen fade and player values to the victim's device.
#include "Player/CTargetableComponent.h"

#include "Events/GameEvents.h"
#include "Level/CZone.h"
#include "Multiplayer/CRemoteMechComponent.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/MessageWords.h"
#include "Objects/ComponentTypeId.h"
#include "Physics/CVehicleCarComponent.h"
#include "Objects/Records/CComponentTargetable.h"
#include "Player/CHealthComponent.h"

#include "ProjectileTestWorld.h"
#include "tools/level/SamplePlayer.h"
#include "tools/objects/CObjectLibraryWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Its own namespace: the suite's files share names in a unity build.
namespace sessionhits {
namespace {

using vantor::core::vector3df;
using Bytes = std::vector<uint8_t>;

constexpr int32_t kShooterPlayer = 1;
constexpr int32_t kVictimPlayer = 2;

void Put(float (&out)[3], const vector3df& v) {
    out[0] = v.X;
    out[1] = v.Y;
    out[2] = v.Z;
}

// What makes an object the player's to the game: its kind of component.
class PlayerStandIn : public IComponent {
public:
    explicit PlayerStandIn(CGameObject* owner) : IComponent(owner) {}
    void Update(int /*elapsedMs*/) override {}
    int32_t GetTypeId() const override { return COMPONENT_PLAYER; }
};

// Players 0, 1 and 2 on devices 0, 1 and 2; this device is the host or a client of its own player (1 unless said).
class HitsSession : public GameMpManager {
public:
    explicit HitsSession(bool hosting, int32_t own = 1) {
        m_transport = std::make_unique<Comms>(hosting);
        m_myPlayerId = hosting ? 0 : own;
        for (int32_t player = 0; player < 3; ++player) {
            AddPlayerDetails("p", player, player, nullptr);
            SetPlayerStatusActive(player);
        }
    }
};

class SessionHitTest : public tests::ProjectileWorldTest {
protected:
    void SetUp() override {
        ProjectileWorldTest::SetUp();
        zone.AddActiveRef();
        // The dummy of the shot world, with the "spark" pool as its hit effect.
        level.DestroyPools();
        level.InitEffectPools();
        CComponentTargetable targetable = tools::SampleDummyTargetable();
        targetable.hitEffect = "spark";
        CObjectLibraryWriter writer;
        writer.AddTemplate(kDummy).Add(HealthData(), true).Add(targetable, true);
        library = writer.BuildManager();
        level.SetObjectManager(library.get());
    }
    void TearDown() override {
        if (shooter != nullptr) {
            shooter->SetZone(nullptr);
        }
        session.reset();
        ProjectileWorldTest::TearDown();
    }
    struct SMatch {
        int32_t mode = 0;
        bool friendlyFire = false;
        // The participants' teams (the objects' own teams always differ).
        bool sameTeam = false;
        bool hosting = true;
    };
    // A session of the match's rules, the victim (player 2, a dummy at the origin) and the shooter (player 1).
    CGameObject& Start(const SMatch& match) {
        if (victim != nullptr) {
            victim->ReturnToPool();
        }
        session.reset();
        session = std::make_unique<HitsSession>(match.hosting);
        session->SetGameMode(match.mode);
        session->SetFriendlyFire(match.friendlyFire);
        if (shooter == nullptr) {
            shooter = &MakeObject();
            shooter->SetTeam(1);
            shooter->SetZone(&zone);
        }
        victim = &TakeDummy({0, 0, 0});
        victim->SetTeam(2);
        for (auto [id, object] : {std::pair{kShooterPlayer, shooter}, std::pair{kVictimPlayer, victim}}) {
            MpPlayer& player = session->GetPlayer(id);
            player.active = true;
            player.gameObject = object;
            player.team = id == kVictimPlayer && !match.sameTeam ? 2 : 1;
        }
        return *victim;
    }
    EvGrenadeExplode Explosion(uint8_t kind = 0) const {
        EvGrenadeExplode explosion;
        Put(explosion.centre, {0.5f, 0, 1});
        explosion.damage = 40.0f;
        explosion.radius = 10.0f;
        explosion.flag = kind;
        explosion.playerIndex = kShooterPlayer;
        explosion.source = shooter->GetHandle().ToNumber();
        explosion.reportId = 77;
        return explosion;
    }
    EvBulletHitObject Bullet() {
        EvBulletHitObject bullet;
        Put(bullet.pointA, {0, -5, 1});
        Put(bullet.pointB, {0, 5, 1});
        bullet.shooter = shooter->GetHandle().ToNumber();
        bullet.projectile = projectile.GetHandle().ToNumber();
        bullet.damage = 10.0f;
        bullet.radius = 0.05f;
        bullet.weaponId = 3;
        bullet.damageKind = 2;
        return bullet;
    }

    CZone zone;
    CGameObject& projectile = MakeObject();
    CGameObject* shooter = nullptr;
    CGameObject* victim = nullptr;
    std::unique_ptr<HitsSession> session;
};

TEST_F(SessionHitTest, AnExplosionHurtsOnceOnTheHostByTheModesTeamRules) {
    struct Case {
        const char* what;
        SMatch match;
        float damage;
    };
    const Case cases[] = {
        {"free-for-all", {0, false, true, true}, 40.0f},
        {"a team mode, another team", {1, false, false, true}, 40.0f},
        {"a team mode, a team mate", {1, false, true, true}, 0.0f},
        {"a team mode with friendly fire", {1, true, true, true}, 40.0f},
        {"the last-standing mode with friendly fire, a team mate", {2, true, true, true}, 0.0f},
        {"the last-standing mode with friendly fire, another team", {2, true, false, true}, 40.0f},
        {"co-op", {7, false, true, true}, 40.0f},
        {"a client's copy", {0, false, false, false}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CGameObject& target = Start(c.match);
        target.SendEvent(Explosion());
        EXPECT_NEAR(target.GetHealth(), 100.0f - c.damage, 1e-3f);
    }
    // 5 from the body's surface, with reach 10: half the damage; a mech measures from its body's radius (0.5)
    // further in, 0.55 of it (the mech comes last: its behaviour stays on the pooled dummy).
    for (const bool mech : {false, true}) {
        SCOPED_TRACE(mech ? "a mech" : "a player");
        CGameObject& target = Start({0, false, false, true});
        if (mech) {
            target.AddComponent(new CRemoteMechComponent(&target));
        }
        EvGrenadeExplode far = Explosion();
        Put(far.centre, {5.5f, 0, 1});
        target.SendEvent(far);
        EXPECT_NEAR(target.GetHealth(), 100.0f - (mech ? 22.0f : 20.0f), 1e-3f);
    }
}

// A vehicle's seated driver model stands for its driver: the host gives the driver the explosion's damage.
TEST_F(SessionHitTest, AnExplosionOnADriversSeatedModelHurtsTheDriver) {
    CGameObject& model = Start({0, false, false, true});
    session->GetPlayer(kVictimPlayer).gameObject = nullptr;
    CGameObject& jeep = MakeObject();
    auto* car = new CVehicleCarComponent(&jeep);
    jeep.AddComponent(car);
    session->AddVehicle(&jeep);
    CHealthComponent& driver = MakeHealthy(HealthData());
    car->SetDriverModel(&model);
    car->SetDriver(driver.GetOwner());
    model.SendEvent(Explosion());
    EXPECT_NEAR(driver.GetHealth(), 60.0f, 1e-3f);
    EXPECT_EQ(model.GetHealth(), 100.0f);
    car->SetDriver(nullptr);
}

// A flash (kind 1) fades the victim's screen on its device (53: player, milliseconds) and also hurts; player values
// (kind 2) go to it as message 148 (player, first value, second value as a byte). A client sends neither.
TEST_F(SessionHitTest, TheHostSendsAnExplosionsFadeAndPlayerValuesToTheVictimsDevice) {
    CGameObject& target = Start({0, false, false, true});
    EvGrenadeExplode flash = Explosion(1);
    flash.shortValue = 1000;
    target.SendEvent(flash);
    EXPECT_NEAR(target.GetHealth(), 60.0f, 1e-3f);
    EvGrenadeExplode values = Explosion(2);
    values.shortValue = 300;
    values.floatValue = 7.0f;
    target.SendEvent(values);
    const Bytes expected = {53, kVictimPlayer, 0, 0, 0x03, 0xE8, 148, kVictimPlayer, 0, 0, 0x01, 0x2C, 7};
    EXPECT_EQ(session->GetBroadcastPacket(), expected);

    CGameObject& copy = Start({0, false, false, false});
    copy.SendEvent(flash);
    copy.SendEvent(values);
    EXPECT_TRUE(session->GetBroadcastPacket().empty());
    EXPECT_EQ(copy.GetHealth(), 100.0f);

    // The victim's device fades its player's screen.
    HitsSession victimsDevice(false, kVictimPlayer);
    CGameObject& own = MakeObject();
    own.AddComponent(new PlayerStandIn(&own));
    victimsDevice.GetPlayer(kVictimPlayer).gameObject = &own;
    EXPECT_TRUE(victimsDevice.HandlePlayerActionMessage(expected.data(), 6));
    EXPECT_EQ(level.GetPlayerFadeMs(), 1000);
    victimsDevice.GetPlayer(kVictimPlayer).gameObject = nullptr;
}

TEST_F(SessionHitTest, ABulletHurtsOnTheHostByTheModesTeamRulesAndShowsWhereItHit) {
    struct Case {
        const char* what;
        SMatch match;
        float damage;
        bool effect;
    };
    const Case cases[] = {
        {"free-for-all", {0, false, true, true}, 10.0f, true},
        {"a team mode, another team", {1, false, false, true}, 10.0f, true},
        {"a team mode, a team mate", {1, false, true, true}, 0.0f, false},
        {"co-op: a harmless hit that shows", {7, false, false, true}, 0.0f, true},
        {"the last-standing mode with friendly fire, a team mate", {2, true, true, true}, 0.0f, false},
        {"the last-standing mode with friendly fire, another team", {2, true, false, true}, 10.0f, true},
        {"a client's copy", {0, false, false, false}, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CGameObject& target = Start(c.match);
        const int32_t sparks = EffectsInUse("spark");
        target.SendEvent(Bullet());
        EXPECT_NEAR(target.GetHealth(), 100.0f - c.damage, 1e-3f);
        EXPECT_EQ(EffectsInUse("spark") > sparks, c.effect);
    }
}

} // namespace
} // namespace sessionhits
