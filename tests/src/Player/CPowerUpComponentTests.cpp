// Power-ups picked up by the local player: throwables up to their maximum, weapons and their ammunition,
// the icons, what stays, and the respawn.
#include "Level/ILevelUi.h"
#include "Multiplayer/CRemoteMechComponent.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/MessageWords.h"
#include "Multiplayer/RemotePlayerComponent.h"
#include "Objects/Records/CComponentPowerUp.h"
#include "Player/CPowerUpComponent.h"
#include "Progress/CPlayerStats.h"

#include "GameThread/GameTime.h"
#include "IconRecorder.h"
#include "PowersTestWorld.h"
#include "platform/app/RunLoopClock.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace tests {
namespace {

using SIcon = IconRecorder::SIcon;

// A session of the given side with the player's object as the local participant: 0 on the server, 1 on a
// client.
class PowerUpSession : public GameMpManager {
public:
    PowerUpSession(bool server, CGameObject* player) {
        // The transport takes the side as its argument and has to agree with the id set next: the
        // server's own player is participant 0, the client's is 1.
        m_transport = std::make_unique<Comms>(server);
        m_myPlayerId = server ? 0 : 1;
        MpPlayer& me = GetPlayer(m_myPlayerId);
        me.active = true;
        me.gameObject = player;
    }
};

// Fixture for the power-up tests: it adds an icon-recording level UI to the powers world and keeps
// track of the power-ups it puts into the player's zone. Tests make a record with Data, turn it
// into a live object with PowerUp, and then read the counts, the icons, the respawn list and the
// object's active flag.
class PowerUpTest : public PowersWorldTest {
protected:
    void SetUp() override {
        PowersWorldTest::SetUp();
        // The recorder writes what the level shows into icons, so a test can compare the whole
        // list or clear it between two pick-ups.
        level.SetUi(std::make_unique<IconRecorder>(icons));
    }
    void TearDown() override {
        // The power-ups leave the zone while both still exist, before the base class takes the
        // world down.
        for (CGameObject* object : inZone) {
            object->SetZone(nullptr);
        }
        // The recorder refers to icons, which belongs to this fixture and is destroyed before the
        // base class's members, so the level must let go of the recorder here.
        level.SetUi(nullptr);
        PowersWorldTest::TearDown();
    }
    // Callers name either a weapon or a throwable and pass -1 for the other. The distance of 1 is
    // widened by the player's collision radius when reach is tested, and the delay of 20 counts
    // seconds.
    static CComponentPowerUp Data(int32_t weaponId, int32_t throwableType, int32_t amount) {
        CComponentPowerUp data;
        data.weaponId = weaponId;
        data.throwableType = throwableType;
        data.amount = amount;
        data.pickUpDistance = 1.0f;
        data.respawnDelay = 20;
        return data;
    }
    // An active power-up of the data with the object id, listed in the player's zone.
    CPowerUpComponent& PowerUp(const CComponentPowerUp& data, int32_t id = 700) {
        CGameObject& object = MakeObject(40);
        object.SetId(id);
        // The component is given the address of its record, and callers often pass a temporary, so
        // Keep has to hold the record beyond this call.
        auto* powerUp = AddComponent<CPowerUpComponent>(object, CPowerUpComponent::kTypeId, &Keep(data));
        powerUp->Init();
        object.SetActive(true);
        object.SetZone(zone);
        // Setting the zone only queues the object; the zone lists it once its pending objects are
        // applied, which a running game does on the zone's next frame.
        zone->ApplyPendingObjects();
        inZone.push_back(&object);
        return *powerUp;
    }
    // Reaches a weapon of the inventory whether or not the player may use it yet, which lets tests
    // set the reserve of weapon 20 beforehand. The index is used unchecked, so the id must be one
    // the inventory holds.
    CWeaponComponent& WeaponOfPlayer(int32_t id) {
        return *Weapons().GetInventory()[static_cast<size_t>(Weapons().FindWeapon(id))].weapon;
    }

    // An entry reads as throwable type or -1, weapon id or -1, the amount shown, and a last value
    // that is 2000 in these tests.
    std::vector<SIcon> icons;
    std::vector<CGameObject*> inZone;
};

TEST_F(PowerUpTest, GrenadesAreRaisedToTheirMaximumAndAFullSlotLeavesThePowerUp) {
    const int grenades = Slot(CSpecialPowersComponent::kItemGrenade);
    Powers().AddItems(grenades, 2);
    // Raises the zone's counter to 1, so that the 0 expected after the pick-up proves a decrement
    // and not just an untouched counter.
    zone->AddDroppedPowerUp();
    CPowerUpComponent& first = PowerUp(Data(-1, CSpecialPowersComponent::kItemGrenade, 2));
    first.PickUp();
    // 2 held plus 2 offered would be 4, but the slot stops at 3. The icon therefore shows the 1
    // gained, not the 2 offered.
    EXPECT_EQ(Powers().GetItemCount(grenades), 3);
    EXPECT_EQ(icons, (std::vector<SIcon>{{CSpecialPowersComponent::kItemGrenade, -1, 1, 2000}}));
    EXPECT_FALSE(first.GetOwner()->IsActive());
    ASSERT_EQ(level.GetPowerUpRespawns().size(), 1u);
    EXPECT_EQ(level.GetPowerUpRespawns()[0].objectId, 700);
    EXPECT_EQ(zone->GetDroppedPowerUps(), 0);

    CPowerUpComponent& second = PowerUp(Data(-1, CSpecialPowersComponent::kItemGrenade, 2), 701);
    second.PickUp();
    // With the slot already at 3 nothing can be gained, so there is no new icon, the object stays
    // active and the respawn list keeps its single entry.
    EXPECT_EQ(Powers().GetItemCount(grenades), 3);
    EXPECT_EQ(icons.size(), 1u);
    EXPECT_TRUE(second.GetOwner()->IsActive());
    EXPECT_EQ(level.GetPowerUpRespawns().size(), 1u);
}

TEST_F(PowerUpTest, AnOwnedWeaponWithAFullReserveLeavesThePowerUp) {
    // 30 is the weapon's maximum reserve, so the 5 rounds on offer have no room.
    WeaponOfPlayer(10).SetReserve(30, 0);
    CPowerUpComponent& powerUp = PowerUp(Data(10, -1, 5));
    powerUp.PickUp();
    EXPECT_TRUE(powerUp.GetOwner()->IsActive());
    EXPECT_TRUE(icons.empty());
    // Below the maximum it gives what fits.
    WeaponOfPlayer(10).SetReserve(28, 0);
    // The refusal above left no mark on the power-up, so the same one can be tried again. Now 28 +
    // 5 = 33 is cut to 30, and the icon shows the 2 that fitted.
    powerUp.PickUp();
    EXPECT_EQ(WeaponOfPlayer(10).GetReserve(0), 30);
    EXPECT_EQ(icons, (std::vector<SIcon>{{-1, 10, 2, 2000}}));
    EXPECT_FALSE(powerUp.GetOwner()->IsActive());
    EXPECT_EQ(zone->GetDroppedPowerUps(), 0) << "the icon's count of taken drops stops at 0";
}

TEST_F(PowerUpTest, AWeaponNotOwnedBecomesAvailableWithItsReserveAndIsSwitchedTo) {
    const int railGun = Weapons().FindWeapon(20);
    ASSERT_FALSE(Weapons().IsWeaponAvailable(railGun));
    // The switch is tried from a lower slot to a higher one; this pins that starting point in case
    // the fixture's weapons change.
    ASSERT_LT(Weapons().GetCurrentSlot(), Weapons().FindSlot(20));
    WeaponOfPlayer(20).SetReserve(12, 0);
    CComponentPowerUp data = Data(20, -1, 5);
    data.switchToWeapon = true;
    CPowerUpComponent& powerUp = PowerUp(data);
    powerUp.PickUp();
    EXPECT_TRUE(Weapons().IsWeaponAvailable(railGun));
    // Outside a session a newly available weapon keeps the reserve it had: neither the record's 5
    // is added nor is it filled up. The icon shows 30 all the same, so it can't be used to read
    // the reserve.
    EXPECT_EQ(WeaponOfPlayer(20).GetReserve(0), 12);
    EXPECT_EQ(icons, (std::vector<SIcon>{{-1, 20, 30, 2000}}));
    // The pick-up only requests the switch; the weapon in hand has not changed yet at this point.
    EXPECT_TRUE(Weapons().IsSwitchPending());
    EXPECT_EQ(Weapons().GetPendingIndex(), railGun);
    EXPECT_FALSE(powerUp.GetOwner()->IsActive());
}

TEST_F(PowerUpTest, APickedPowerUpComesBackOnceItsDelayHasPassed) {
    platform::app::RunLoopClock::useVirtualTime(100.0);
    // Game time is reset after the clock has become virtual, so that it runs from the virtual
    // clock and moves only when the test advances it.
    ResetTimeMs();
    const int32_t pickedAt = GetTimeMs();
    CPowerUpComponent& powerUp = PowerUp(Data(-1, CSpecialPowersComponent::kItemMine, 1));
    powerUp.PickUp();
    ASSERT_FALSE(powerUp.GetOwner()->IsActive());
    // The entry stores the moment of the pick-up, not the moment the object is due; the delay is
    // applied when the list is updated.
    EXPECT_EQ(level.GetPowerUpRespawns().at(0).timeMs, pickedAt);
    // The comparison is strict: at exactly 20.000 s the power-up is still away, and one
    // millisecond later it is back and its entry is gone.
    platform::app::RunLoopClock::advance(20.000);
    level.UpdatePowerUpRespawns();
    EXPECT_FALSE(powerUp.GetOwner()->IsActive());
    platform::app::RunLoopClock::advance(0.001);
    level.UpdatePowerUpRespawns();
    EXPECT_TRUE(powerUp.GetOwner()->IsActive());
    EXPECT_TRUE(level.GetPowerUpRespawns().empty());
    // The clock is shared by the whole process, so it goes back to system time for the tests that
    // follow, and game time is reset to match.
    platform::app::RunLoopClock::useSystemTime();
    ResetTimeMs();
}

TEST_F(PowerUpTest, ThePlayerPicksItUpWithinTheDistance) {
    playerObject->SetPosition({0.0f, 0.0f, 0.0f});
    CPowerUpComponent& powerUp = PowerUp(Data(-1, CSpecialPowersComponent::kItemMine, 1));
    // Reach is the record's distance plus the player's collision radius. The two positions lie
    // 0.01 outside and 0.01 inside it, so leaving the radius out of the check would fail the test.
    const float reach = 1.0f + playerObject->GetCollisionRadius();
    powerUp.GetOwner()->SetPosition({reach + 0.01f, 0.0f, 0.0f});
    powerUp.Update(16);
    EXPECT_TRUE(powerUp.GetOwner()->IsActive());
    powerUp.GetOwner()->SetPosition({reach - 0.01f, 0.0f, 0.0f});
    powerUp.Update(16);
    EXPECT_FALSE(powerUp.GetOwner()->IsActive());
    EXPECT_EQ(Count(CSpecialPowersComponent::kItemMine), 1);

    CGameObject* object = powerUp.GetOwner();
    EXPECT_EQ(CPowerUpComponent::FindPowerUp(object, 0), &powerUp);
    // An object without a power-up component yields null, which callers have to expect.
    CGameObject* bare = &MakeObject(41);
    EXPECT_EQ(CPowerUpComponent::FindPowerUp(bare, 0), nullptr);
}

// Message 37 for power-up 700 (0x2BC) without a holder, taken by the participant.
std::vector<uint8_t> PickedUp(uint8_t participant) {
    // The object id takes four bytes, highest first: 0x02 * 256 + 0xBC = 512 + 188 = 700. With the
    // type, the participant and the closing holder byte, the message is 7 bytes long.
    return {CPowerUpComponent::kMessagePickedUp, participant, 0x00, 0x00, 0x02, 0xBC, 0x00};
}

TEST_F(PowerUpTest, TheServerGivesItToTheFirstParticipantInReachAndTellsEverybody) {
    PowerUpSession session(true, playerObject);
    // The local player stands far out of reach, so that only participant 1 can be the one who
    // takes it.
    playerObject->SetPosition({100.0f, 0.0f, 0.0f});
    CGameObject& avatar = MakeObject(50);
    avatar.SetActive(true);
    avatar.SetPosition({0.5f, 0.0f, 0.0f});
    MpPlayer& other = session.GetPlayer(1);
    other.active = true;
    other.gameObject = &avatar;
    // Any link to a vehicle other than 0 makes the participant a driver. The avatar is already in
    // reach at 0.5, so the link alone holds the pick-up back in the first update.
    other.linkedVehicle = 3;

    CPowerUpComponent& powerUp = PowerUp(Data(-1, CSpecialPowersComponent::kItemGrenade, 2));
    powerUp.GetOwner()->SetPosition({0.0f, 0.0f, 0.0f});
    powerUp.Update(16);
    EXPECT_TRUE(powerUp.GetOwner()->IsActive()) << "a driver picks nothing up";
    EXPECT_EQ(powerUp.GetLastPicker(), -1);

    other.linkedVehicle = 0;
    powerUp.Update(16);
    EXPECT_FALSE(powerUp.GetOwner()->IsActive());
    EXPECT_EQ(powerUp.GetLastPicker(), 1);
    EXPECT_EQ(Count(CSpecialPowersComponent::kItemGrenade), 0) << "another device's player took it";
    // The picker's own device is told too, because the items are given there when the message
    // arrives, not on the server.
    EXPECT_EQ(session.GetPlayerPacket(1), PickedUp(1));
    ASSERT_EQ(level.GetPowerUpRespawns().size(), 1u);
    EXPECT_EQ(level.GetPowerUpRespawns()[0].objectId, 700);
}

TEST_F(PowerUpTest, InASessionThePickupIsUsedEvenWhenItGivesNothing) {
    PowerUpSession session(true, playerObject);
    session.GetPlayer(1).active = true;
    // The slot is filled to its maximum of 3, so the grenades have nowhere to go. Outside a
    // session this would leave the power-up lying; here it is still taken and announced, just
    // without an icon.
    Powers().AddItems(Slot(CSpecialPowersComponent::kItemGrenade), 3);
    CPowerUpComponent& powerUp = PowerUp(Data(-1, CSpecialPowersComponent::kItemGrenade, 2));
    zone->AddDroppedPowerUp();
    powerUp.PickUpMp(0);
    EXPECT_FALSE(powerUp.GetOwner()->IsActive());
    EXPECT_TRUE(icons.empty());
    EXPECT_EQ(session.GetPlayerPacket(1), PickedUp(0));
    EXPECT_EQ(zone->GetDroppedPowerUps(), 1) << "a session leaves the zone's counter alone";
}

TEST_F(PowerUpTest, AClientAppliesMessage37ToTheLocalPlayer) {
    PowerUpSession session(false, playerObject);
    CPowerUpComponent& grenades = PowerUp(Data(-1, CSpecialPowersComponent::kItemGrenade, 2));
    const std::vector<uint8_t> message = PickedUp(1);
    // The handler finds the object by its id and runs the pick-up for participant 1, who is the
    // local player on this client, so the grenades land in the player's own slot.
    EXPECT_TRUE(CPowerUpComponent::HandlePickedUpMessage(message.data(), message.size()));
    EXPECT_EQ(Count(CSpecialPowersComponent::kItemGrenade), 2);
    EXPECT_EQ(icons, (std::vector<SIcon>{{CSpecialPowersComponent::kItemGrenade, -1, 2, 2000}}));
    EXPECT_FALSE(grenades.GetOwner()->IsActive());
    EXPECT_TRUE(session.GetBroadcastPacket().empty()) << "only the server tells";
    EXPECT_TRUE(level.GetPowerUpRespawns().empty()) << "the server lists it for its respawn";

    // A weapon the player does not own comes with a full reserve; its icon adds the clip.
    icons.clear();
    CPowerUpComponent& railGun = PowerUp(Data(20, -1, 5), 701);
    railGun.PickUpMp(1);
    EXPECT_TRUE(Weapons().IsWeaponAvailable(Weapons().FindWeapon(20)));
    // In contrast to play outside a session, where the weapon keeps its old reserve, the reserve
    // is filled to 30 here, and the record's 5 plays no part.
    EXPECT_EQ(WeaponOfPlayer(20).GetReserve(0), 30);
    EXPECT_EQ(icons, (std::vector<SIcon>{{-1, 20, 30 + WeaponOfPlayer(20).GetClipCapacity(), 2000}}));
}

TEST_F(PowerUpTest, AMechsPilotPicksNothingUp) {
    PowerUpSession session(true, playerObject);
    playerObject->SetPosition({100.0f, 0.0f, 0.0f});
    CGameObject& avatar = MakeObject(50);
    avatar.SetActive(true);
    MpPlayer& other = session.GetPlayer(1);
    other.active = true;
    other.gameObject = &avatar;
    CGameObject& mech = MakeObject(51);
    auto* control = new CRemoteMechComponent(&mech);
    // The pilot is found through the session's mechs, so the mech must carry this component, name
    // participant 1 as its controller and be added to the session.
    mech.AddComponent(control);
    control->SetControllingPlayer(1);
    session.AddMech(&mech);
    CPowerUpComponent& powerUp = PowerUp(Data(-1, CSpecialPowersComponent::kItemGrenade, 2));
    powerUp.Update(16);
    EXPECT_TRUE(powerUp.GetOwner()->IsActive());
    // With -1 nobody controls the mech, and the same avatar at the same place picks the power-up
    // up on the next update.
    control->SetControllingPlayer(-1);
    powerUp.Update(16);
    EXPECT_EQ(powerUp.GetLastPicker(), 1);
}

TEST_F(PowerUpTest, UnderWeaponsStayAWeaponStaysForTheOthersAndItsAmmunitionDoesNot) {
    PowerUpSession session(true, playerObject);
    session.SetWeaponsStay(true);
    session.GetPlayer(1).active = true;
    const int32_t reserve = WeaponOfPlayer(20).GetReserve(0);
    CPowerUpComponent& railGun = PowerUp(Data(20, -1, 5));
    railGun.PickUpMp(0);
    EXPECT_TRUE(Weapons().IsWeaponAvailable(Weapons().FindWeapon(20)));
    // The weapon becomes usable but its reserve stays as it was, without the filling that the
    // client test above gets; the icon still shows 30.
    EXPECT_EQ(WeaponOfPlayer(20).GetReserve(0), reserve);
    EXPECT_EQ(icons, (std::vector<SIcon>{{-1, 20, 30, 2000}}));
    EXPECT_TRUE(railGun.GetOwner()->IsActive());
    // The object never went away, so it must not be listed for a respawn. The other participants
    // are told of the pick-up nevertheless.
    EXPECT_TRUE(level.GetPowerUpRespawns().empty());
    EXPECT_EQ(session.GetPlayerPacket(1), PickedUp(0));
    // Owned now: it gives nothing and still stays.
    icons.clear();
    railGun.PickUpMp(0);
    EXPECT_EQ(WeaponOfPlayer(20).GetReserve(0), reserve);
    EXPECT_TRUE(icons.empty());
    EXPECT_TRUE(railGun.GetOwner()->IsActive());
    // Ammunition alone is taken away and comes back later.
    CComponentPowerUp ammo = Data(20, -1, 5);
    ammo.ammoOnly = true;
    CPowerUpComponent& clips = PowerUp(ammo, 701);
    clips.PickUpMp(0);
    EXPECT_FALSE(clips.GetOwner()->IsActive());
    EXPECT_EQ(WeaponOfPlayer(20).GetReserve(0), reserve + 5);
    // The single entry is the ammunition; the two pick-ups of the weapon itself added none.
    ASSERT_EQ(level.GetPowerUpRespawns().size(), 1u);
    EXPECT_EQ(level.GetPowerUpRespawns()[0].objectId, 701);
}

TEST_F(PowerUpTest, AnotherParticipantsPickupArmsThisDevicesCopyOfIt) {
    PowerUpSession session(false, playerObject);
    CGameObject& avatar = MakeObject(50);
    // On this device another participant's weapons live in this component and not in the
    // inventory, so the pick-up by participant 2 has to show up here.
    auto* remote = new RemotePlayerComponent(&avatar);
    avatar.AddComponent(remote);
    MpPlayer& other = session.GetPlayer(2);
    other.active = true;
    other.gameObject = &avatar;
    CPowerUpComponent& railGun = PowerUp(Data(20, -1, 5));
    railGun.PickUpMp(2);
    EXPECT_TRUE(remote->IsWeaponOwned(20));
    EXPECT_EQ(remote->GetReserve(20), 5);
    EXPECT_FALSE(railGun.GetOwner()->IsActive());
    EXPECT_FALSE(Weapons().IsWeaponAvailable(Weapons().FindWeapon(20))) << "not the local player's";
    // The same picker again, with no activation between: nothing more. An activation forgets the picker.
    railGun.PickUpMp(2);
    // The repeat is recognised by the remembered picker, so a pick-up applied twice gives its
    // ammunition once: 5 stays 5. After the activation below, the same picker gets 5 more, which
    // makes 10.
    EXPECT_EQ(remote->GetReserve(20), 5);
    railGun.GetOwner()->SetActive(true);
    railGun.PickUpMp(2);
    EXPECT_EQ(remote->GetReserve(20), 10);
    // Ammunition alone adds to the reserve of a weapon it does not own.
    CComponentPowerUp ammo = Data(10, -1, 4);
    ammo.ammoOnly = true;
    PowerUp(ammo, 701).PickUpMp(2);
    EXPECT_FALSE(remote->IsWeaponOwned(10));
    EXPECT_EQ(remote->GetReserve(10), 4);
}

// An online client (not over a local connection) whose match runs: the player's statistics count.
class OnlineSession : public GameMpManager {
public:
    explicit OnlineSession(CGameObject* player) {
        m_transport = std::make_unique<Comms>(false, false);
        m_myPlayerId = 1;
        MpPlayer& me = GetPlayer(1);
        me.active = true;
        me.gameObject = player;
        me.team = 1;
        // Participant 2 shares the local player's team and participant 3 is an enemy. The award
        // depends on the dropper's team, so both need one.
        GetPlayer(2).team = 1;
        GetPlayer(3).team = 2;
        SetMatchRunning(true);
    }
};

TEST_F(PowerUpTest, TheFifthDropOfAnEnemyTakenIsAwarded) {
    OnlineSession session(playerObject);
    CPlayerStats stats;
    int32_t id = 900001;
    // Makes a fresh power-up with its own id, marks it as dropped by the given participant and
    // lets the local player take it. The grenade slot is full after three of them, but in a
    // session a pick-up counts as taken even when it gives nothing.
    const auto takeDropOf = [&](int32_t dropper) {
        CPowerUpComponent& powerUp = PowerUp(Data(-1, CSpecialPowersComponent::kItemGrenade, 1), id++);
        powerUp.SetDropped(dropper);
        powerUp.PickUpMp(1);
    };
    for (int i = 0; i < 5; ++i) {
        takeDropOf(2);
    }
    EXPECT_FALSE(stats.IsAchieved(81)) << "a teammate's drops";
    for (int i = 0; i < 4; ++i) {
        takeDropOf(3);
    }
    // Nine drops have been taken by now, five from the teammate and four from the enemy. Had the
    // teammate's been counted, the award would already be there.
    EXPECT_FALSE(stats.IsAchieved(81));
    takeDropOf(3);
    EXPECT_TRUE(stats.IsAchieved(81));
}

TEST_F(PowerUpTest, ABadMessage37IsRefused) {
    PowerUpSession session(false, playerObject);
    CPowerUpComponent& powerUp = PowerUp(Data(-1, CSpecialPowersComponent::kItemGrenade, 2));
    // Apart from the row named in its remark, each message keeps the shape that a client accepts,
    // so a refusal points to that one difference. The last id is 0x03 * 256 + 0xE7 = 768 + 231 =
    // 999.
    const std::vector<std::vector<uint8_t>> refused = {
        {CPowerUpComponent::kMessagePickedUp, 1, 0x00, 0x00, 0x02, 0xBC},       // cut short
        {38, 1, 0x00, 0x00, 0x02, 0xBC, 0x00},                                   // another type
        {CPowerUpComponent::kMessagePickedUp, 12, 0x00, 0x00, 0x02, 0xBC, 0x00}, // no such participant
        {CPowerUpComponent::kMessagePickedUp, 1, 0x00, 0x00, 0x03, 0xE7, 0x00},  // no such object (999)
    };
    for (const std::vector<uint8_t>& message : refused) {
        EXPECT_FALSE(CPowerUpComponent::HandlePickedUpMessage(message.data(), message.size()));
    }
    // A null pointer is refused even with the right length of 7.
    EXPECT_FALSE(CPowerUpComponent::HandlePickedUpMessage(nullptr, 7));
    EXPECT_TRUE(powerUp.GetOwner()->IsActive());
    EXPECT_EQ(Count(CSpecialPowersComponent::kItemGrenade), 0);
}

// A host (player 0) with player 1 on device 2.
class PickUpHost : public GameMpManager {
public:
    PickUpHost() {
        m_transport = std::make_unique<Comms>(true);
        m_myPlayerId = 0;
        AddPlayerDetails("other", 2, 1, nullptr);
        // Player 1 is made active as the receiver whose packet the test reads.
        SetPlayerStatusActive(1);
    }
};

// The pistol drops as a pick-up of template 300 (its ammunition, amount 5) from the level's pool.
class DroppedWeaponPickUpTest : public PowerUpTest {
protected:
    static constexpr int32_t kPistolDrop = 300;
    std::map<int32_t, CComponentWeapon> MakeWeapons() const override {
        std::map<int32_t, CComponentWeapon> weapons = PowerUpTest::MakeWeapons();
        // Only the drop template of weapon 10 changes; the rest of the base table stays, so the
        // other tests' weapon values hold here too. The template with this id has to be in the
        // library, which AddLibraryTemplates sees to.
        weapons.at(10).DropTemplate = kPistolDrop;
        return weapons;
    }
    void AddLibraryTemplates(CObjectLibraryWriter& writer) const override {
        writer.AddTemplate(kPistolDrop).Add(Data(10, -1, 5), true);
    }
    // Message 39 of the object: weapon 10 at the place in zone 1, slot 0, with the state bits and amount.
    std::vector<uint8_t> StateMessage(const GameMpManager& session, int32_t objectId, uint8_t bits, uint8_t amount,
                                      const vantor::core::vector3df& place) const {
        // Starts from zeros, so the bytes not written below, 10 and 11, stay 0. The amount appears
        // twice: byte 6 is the pick-up's own amount and byte 9 the record's, always 5 here.
        std::vector<uint8_t> message(GameMpManager::kPickUpStateMessageSize, 0);
        message[0] = 39;
        message_words::PutWord(message.data() + 1, static_cast<uint32_t>(objectId));
        message[5] = bits;
        message[6] = amount;
        message_words::PutHalf(message.data() + 7, 10);
        message[9] = 5;
        uint16_t steps[3] = {};
        // The place is sent as steps within the session's world box, so the box must be set before
        // a message is built, and sender and receiver must use the same one.
        session.QuantizePosition(place, steps);
        for (int axis = 0; axis < 3; ++axis) {
            // The three axes take two bytes apiece, at 12, 14 and 16, and end just before the zone
            // id at 18.
            message_words::PutHalf(message.data() + 12 + 2 * axis, steps[axis]);
        }
        message_words::PutWord(message.data() + 18, static_cast<uint32_t>(zone->GetId()));
        return message;
    }
};

TEST_F(DroppedWeaponPickUpTest, AWeaponDroppedElsewhereLiesHereWithTheAmountItWasSentWith) {
    PowerUpSession client(false, playerObject);
    client.SetWorldBox({{-50.0f, -50.0f, -50.0f}, {50.0f, 50.0f, 50.0f}});
    const vantor::core::vector3df place(4.0f, 2.0f, 0.0f);
    // Bit 0 makes the object active and bit 1 says that byte 6 holds an amount of its own, here 7.
    // No object has the id 900005 yet, so the message has to create it.
    const std::vector<uint8_t> shown = StateMessage(client, 900005, 1 | 2, 7, place);
    ASSERT_TRUE(client.HandlePickUpStateMessage(shown.data(), shown.size()));
    zone->ApplyPendingObjects(); // the zone's next frame lists it
    CGameObject* drop = level.FindObject(900005);
    ASSERT_NE(drop, nullptr) << "made from the pistol's drop template under the sent id";
    EXPECT_TRUE(drop->IsActive());
    EXPECT_EQ(drop->GetZone(), zone);
    // The place has gone through whole steps and back, so it is compared with a tolerance.
    EXPECT_NEAR(drop->GetPosition().X, place.X, 0.1f);
    EXPECT_NEAR(drop->GetPosition().Y, place.Y, 0.1f);
    CGameObject* holder = drop;
    CPowerUpComponent* pickUp = CPowerUpComponent::FindPowerUp(holder, 0);
    ASSERT_NE(pickUp, nullptr);
    EXPECT_EQ(pickUp->GetAmount(), 7) << "the sent amount, not the data's 5";
    // Its pick-up gives the sent amount.
    WeaponOfPlayer(10).SetReserve(20, 0);
    pickUp->PickUp();
    // 20 + 7 = 27, below the maximum of 30, so the full sent amount shows; the record's 5 would
    // have given 25.
    EXPECT_EQ(WeaponOfPlayer(10).GetReserve(0), 27);
    EXPECT_FALSE(pickUp->HasAmountOverride()) << "back in its pool it holds the data's amount again";

    // A later 39 without the amount bit gives a held pick-up the data's amount again; bit 0 clear hides it.
    CPowerUpComponent& placed = PowerUp(Data(10, -1, 5), 701);
    const std::vector<uint8_t> withAmount = StateMessage(client, 701, 1 | 2, 9, place);
    // Object 701 already exists, so this message changes it in place instead of making one from
    // the drop template.
    ASSERT_TRUE(client.HandlePickUpStateMessage(withAmount.data(), withAmount.size()));
    EXPECT_EQ(placed.GetAmount(), 9);
    const std::vector<uint8_t> hidden = StateMessage(client, 701, 0, 0, place);
    ASSERT_TRUE(client.HandlePickUpStateMessage(hidden.data(), hidden.size()));
    EXPECT_EQ(placed.GetAmount(), 5);
    EXPECT_FALSE(placed.GetOwner()->IsActive());
}

TEST_F(DroppedWeaponPickUpTest, APickUpOfItsOwnAmountTellsItWithTheAmountBit) {
    PickUpHost host;
    CPowerUpComponent& pickUp = PowerUp(Data(10, -1, 5), 702);
    // The own amount of 12 differs from the record's 5, so the two fields of the message can't be
    // mistaken for each other.
    pickUp.SetAmountOverride(12);
    host.MP_SendObjectStateMessage(pickUp.GetOwner(), -1);
    const std::vector<uint8_t> sent = host.GetPlayerPacket(1);
    ASSERT_EQ(sent.size(), GameMpManager::kPickUpStateMessageSize);
    // Bit 0 for the active object and bit 1 for the own amount, together 3, the same bits that the
    // receiving test above feeds in.
    EXPECT_EQ(sent[5], 1 | 2);
    EXPECT_EQ(sent[6], 12);
    EXPECT_EQ(sent[9], 5) << "the data's amount stays in its field";
}

} // namespace
} // namespace tests
