// Another player's avatar and the weapons it shows: the remote weapon's ammunition and flash, and the avatar's
// weapon list built from its record (dual models, fire sounds in turn, seats that fire nothing, no weapons).
#include "Data/CDataStream.h"
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Multiplayer/CRemoteWeaponComponent.h"
#include "Objects/ComponentFactory.h"
#include "Multiplayer/RegisterMultiplayerComponents.h"
#include "Multiplayer/RemotePlayerComponent.h"
#include "Objects/CEffectsComponent.h"
#include "Objects/Records/CComponentEffects.h"
#include "Objects/Records/CComponentRemotePlayer.h"
#include "Objects/Records/CComponentRemoteWeapon.h"
#include "Objects/Records/CComponentWeapon.h"
#include "Physics/CVehicleCarComponent.h"
#include "Physics/RegisterVehicleComponents.h"
#include "Player/CWeaponComponent.h"

#include "tests/src/Player/ProjectileTestWorld.h"
#include "tools/level/SamplePlayer.h"
#include "tools/level/SampleRemotePlayer.h"

#include "vantor/scene/CEmptySceneNode.h"

#include <gtest/gtest.h>

namespace tests {
namespace {

// The fixture offers two ways in. MakeWeapon puts a lone CRemoteWeaponComponent on an object so
// its ammunition and flash can be driven directly, while MakeAvatar gives a RemotePlayerComponent
// a record and lets it build its weapons from the templates in the library. Both build that
// library on first use.
class RemotePlayerWeaponTest : public ProjectileWorldTest {
protected:
    static constexpr int32_t kFlash = 820;
    static constexpr int32_t kRightModel = 821;
    static constexpr int32_t kLeftModel = 822;
    static constexpr int32_t kPistol = 5101;
    static constexpr int32_t kRifle = 5102;
    // The flash tests count this down as 16 + 16 + 1, or as one step of 32 and one of 1, so a new
    // value needs new steps there.
    static constexpr int32_t kFlashMs = 33;

    void SetUp() override {
        ProjectileWorldTest::SetUp();
        // Templates and records below name the component types by id, so the types are registered
        // before a test body runs.
        RegisterMultiplayerComponents();
    }

    // The sound names are chosen so that the fixture's sound fake turns them into numbers: "s0" is
    // recorded as 0, the reload sound "s7" as 7 and the draw sound "s8" as 8. An empty list gives
    // a model that has no fire sound but still reloads and draws audibly.
    static CComponentRemoteWeapon ModelData(std::vector<const char*> fireSounds) {
        CComponentRemoteWeapon data;
        data.FlashTemplate = kFlash;
        data.MuzzleNode = "muzzle";
        data.FlashTime = kFlashMs;
        for (const char* name : fireSounds) {
            CContainerFireSound sound;
            sound.Sound = name;
            data.FireSounds.push_back(sound);
        }
        data.ReloadSound = "s7";
        data.DrawSound = "s8";
        return data;
    }
    // The avatar takes its starting rounds from the first fire mode's Reserved1, so that mode has
    // to exist. A value of -1 stands for no limit, both for the starting rounds and for the
    // largest reserve.
    static CComponentWeapon WeaponData(int32_t clipSize, int32_t maxReserve, int32_t startingAmmo) {
        CComponentWeapon data;
        data.ClipSize = clipSize;
        data.MaxReserve = maxReserve;
        data.FireModes.resize(1);
        data.FireModes[0].Reserved1 = startingAmmo;
        return data;
    }
    // The flash, a right-hand model with three fire sounds, a left-hand model with none, and two weapons' data.
    void BuildWeaponLibrary() {
        level.DestroyPools();
        level.InitEffectPools();
        CObjectLibraryWriter writer;
        writer.AddTemplate(kFlash).Add(HealthData(), true);
        writer.AddTemplate(kRightModel).Add(ModelData({"s0", "s1", "s2"}), true);
        writer.AddTemplate(kLeftModel).Add(ModelData({}), true);
        writer.AddTemplate(kPistol).Add(WeaponData(10, 90, 40), true);
        writer.AddTemplate(kRifle).Add(WeaponData(30, -1, -1), true);
        library = writer.BuildManager();
        // The level gets a plain pointer, so the fixture's library member has to keep the manager
        // alive for as long as the level uses it.
        level.SetObjectManager(library.get());
    }
    // A single-handed entry leaves the second model's fields at their defaults, and the avatar
    // then has a null secondWeapon for it. Both kinds of entry share the right-hand model and so
    // its sounds.
    static CContainerWeapons Entry(int32_t weaponId, bool dual, bool isDefault) {
        CContainerWeapons entry;
        entry.WeaponId = weaponId;
        entry.ModelTemplate = kRightModel;
        entry.AttachNode = "hand_r";
        if (dual) {
            entry.SecondModelTemplate = kLeftModel;
            entry.SecondAttachNode = "hand_l";
        }
        entry.Default = isDefault;
        return entry;
    }
    RemotePlayerComponent& MakeAvatar(std::vector<CContainerWeapons> weapons) {
        // Building once per test lets a second avatar in the same test share the templates instead
        // of replacing the library under the first one.
        if (library == nullptr) {
            BuildWeaponLibrary();
        }
        CComponentRemotePlayer data;
        data.Weapons = std::move(weapons);
        CGameObject& avatar = MakeObject(1002);
        // The component is given the record's address, so Keep has to hold the record beyond this
        // function, where the local one ends.
        auto* remote =
            AddComponent<RemotePlayerComponent>(avatar, RemotePlayerComponent::kTypeId, &Keep(data));
        // The ASSERT macros return without a value, which a function returning a reference can't
        // do, so this check is an EXPECT.
        EXPECT_NE(remote, nullptr);
        return *remote;
    }
    // A weapon behaviour on an object of the test with a muzzle node, its flash hung under it by a plain node.
    // With effects, the model also plays the pool's "spark" as its fire effect.
    CRemoteWeaponComponent& MakeWeapon(int32_t startingAmmo, int32_t clipSize, int32_t maxReserve,
                                       bool effects = false) {
        if (library == nullptr) {
            BuildWeaponLibrary();
        }
        CGameObject& model = MakeObject(kRightModel);
        const vantor::Ptr<vantor::scene::ISceneNode> muzzle(new vantor::scene::CEmptySceneNode(0));
        // This has to equal MuzzleNode in ModelData, since the weapon looks its muzzle up by name.
        // The node is in place before Init so that the lookup finds it.
        muzzle->setName("muzzle");
        model.GetSceneNode()->addChild(muzzle);
        if (effects) {
            CComponentEffects record;
            record.effects.resize(1);
            record.effects[0].effect = "spark";
            // The effects component is added and initialised ahead of the weapon, so the fire
            // effect is there when the weapon starts.
            AddComponent<CEffectsComponent>(model, COMPONENT_EFFECTS, &Keep(record))->Init();
        }
        auto* weapon = AddComponent<CRemoteWeaponComponent>(model, CRemoteWeaponComponent::kTypeId,
                                                            &Keep(ModelData({"s0"})));
        // The settings go in before Init, and the tests read a filled clip straight after: 14
        // rounds with a clip of 10 give 10 in the clip and 4 in reserve.
        weapon->SetAmmoSettings(startingAmmo, clipSize, maxReserve);
        weapon->Init();
        return *weapon;
    }
};

// A weapon model's record in a plain stream (strings inline: a byte count, then one 32-bit little-endian word per
// character), followed by a byte that is not part of it.
const std::vector<uint8_t> kRemoteWeaponRecord = {
    0, 0, 0x13, 0xF1,          // flash template 5105
    0, 0, 0, 4, 'm', 0, 0, 0,  // muzzle node "m"
    0, 0, 0, 0,                // second name ""
    0, 0, 0, 33,               // flash time 33
    0, 0, 0, 7,                // value 7
    0, 0, 0, 2,                // two fire sounds:
    0, 0, 0, 4, 'a', 0, 0, 0,  //   "a"
    0, 0, 0, 4, 'b', 0, 0, 0,  //   "b"
    0, 0, 0, 4, 'r', 0, 0, 0,  // reload sound "r"
    0, 0, 0, 0,                // no fire loop sound
    0, 0, 0, 0,                // no spare sound
    0, 0, 0, 4, 'd', 0, 0, 0,  // draw sound "d"
    0x55,
};

TEST_F(RemotePlayerWeaponTest, TheWeaponModelsRecordReadsInStreamOrderAndACutOneOverruns) {
    std::vector<uint8_t> bytes = kRemoteWeaponRecord;
    // The record takes 68 of the 69 bytes. The extra byte shows that the reader stops at the
    // record's end: a reader taking one field too many would move past position 68.
    const int size = static_cast<int>(bytes.size()) - 1;
    CDataStream stream(reinterpret_cast<char*>(bytes.data()), static_cast<int>(bytes.size()), false);
    const std::unique_ptr<IComponentData> data(CreateComponentData(CRemoteWeaponComponent::kTypeId, stream));
    const auto* record = ComponentDataCast<CComponentRemoteWeapon>(data.get());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(stream.GetPosition(), size);
    EXPECT_FALSE(stream.HasOverrun());
    EXPECT_EQ(record->FlashTemplate, 5105);
    EXPECT_EQ(record->MuzzleNode, "m");
    EXPECT_EQ(record->SecondName, "");
    EXPECT_EQ(record->FlashTime, 33);
    EXPECT_EQ(record->Value, 7);
    ASSERT_EQ(record->FireSounds.size(), 2u);
    EXPECT_EQ(record->FireSounds[0].Sound, "a");
    EXPECT_EQ(record->FireSounds[1].Sound, "b");
    EXPECT_EQ(record->ReloadSound, "r");
    EXPECT_EQ(record->FireLoopSound, "");
    EXPECT_EQ(record->SpareSound, "");
    EXPECT_EQ(record->DrawSound, "d");
    // Every length from 0 to 67 cuts some field, because the last one ends exactly at byte 68.
    // Each cut must be reported as an overrun, even where it falls inside a string or the list of
    // fire sounds.
    for (int length = 0; length < size; ++length) {
        SCOPED_TRACE(length);
        CDataStream cut(reinterpret_cast<char*>(bytes.data()), length, false);
        // The partial record's contents are not checked; the pointer only makes sure it is freed.
        const std::unique_ptr<IComponentData> partial(CreateComponentData(CRemoteWeaponComponent::kTypeId, cut));
        EXPECT_TRUE(cut.HasOverrun());
    }
}

TEST_F(RemotePlayerWeaponTest, TheClipFillsFromTheStartingAmmunitionAndReloadsFromTheReserve) {
    struct Case {
        const char* name;
        int32_t startingAmmo;
        int32_t shots;
        int32_t clip;
        int32_t reserve;
        int32_t clipAfterReload;
        int32_t reserveAfterReload;
    };
    const Case cases[] = {
        // 14 rounds: a clip of 10 and 4 in reserve; 7 shots leave 3, the reload takes the last 4.
        {"reserve short of a full clip", 14, 7, 10, 4, 7, 0},
        {"unlimited reserve", -1, 7, 10, -1, 10, -1},
        {"fewer rounds than a clip", 6, 0, 6, 0, 6, 0},
        // More shots replayed than the clip holds: the count goes below zero, the reload fills a whole clip.
        {"clip below zero", 100, 12, 10, 90, 10, 78},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // With -1 as the largest reserve nothing is capped, so 100 rounds leave the full 90 beside
        // a clip of 10.
        CRemoteWeaponComponent& weapon = MakeWeapon(test.startingAmmo, 10, -1);
        EXPECT_EQ(weapon.GetClip(), test.clip);
        EXPECT_EQ(weapon.GetReserve(), test.reserve);
        for (int i = 0; i < test.shots; ++i) {
            // The first argument makes the shot cost a round and the second makes it flash; only
            // the count matters here.
            weapon.Fire(true, false);
        }
        // A reload moves the rounds missing from the clip, or what the reserve still has if that
        // is less. From -2 it takes 12 of 90 and leaves 78; from 3 it wants 7 but gets 4. A
        // reserve of -1 gives a full clip and stays -1.
        weapon.Reload();
        EXPECT_EQ(weapon.GetClip(), test.clipAfterReload);
        EXPECT_EQ(weapon.GetReserve(), test.reserveAfterReload);
    }
}

TEST_F(RemotePlayerWeaponTest, AReserveAtItsMaximumTakesNothingAndNoMaximumSetsTheValue) {
    CRemoteWeaponComponent& capped = MakeWeapon(100, 10, 90);
    ASSERT_EQ(capped.GetReserve(), 90);
    // AddReserve returns the change it made, not the amount offered, so a reserve already at 90
    // answers 0.
    EXPECT_EQ(capped.AddReserve(120), 0);
    EXPECT_EQ(capped.GetReserve(), 90);
    // One shot and a reload move one round from the reserve to the clip, which opens room for
    // exactly one: of the 120 offered, 1 is taken.
    capped.Fire(true, false);
    capped.Reload();
    ASSERT_EQ(capped.GetReserve(), 89);
    EXPECT_EQ(capped.AddReserve(120), 1);
    EXPECT_EQ(capped.GetReserve(), 90);

    CRemoteWeaponComponent& open = MakeWeapon(30, 10, -1);
    ASSERT_EQ(open.GetReserve(), 20);
    // Without a maximum the argument replaces the reserve instead of being added. The reserve goes
    // from 20 to 5, and the returned change is 5 - 20 = -15.
    EXPECT_EQ(open.AddReserve(5), -15);
    EXPECT_EQ(open.GetReserve(), 5);
}

TEST_F(RemotePlayerWeaponTest, AFlashShowsForItsWholeTimeAndStopsAtOnce) {
    // The flash object and the fire effect share one countdown, which runs down once an update.
    for (const bool effects : {false, true}) {
        SCOPED_TRACE(effects ? "flash and fire effect" : "flash");
        CRemoteWeaponComponent& weapon = MakeWeapon(20, 10, -1, effects);
        CGameObject* flash = weapon.GetFlashObject();
        ASSERT_NE(flash, nullptr);
        ASSERT_TRUE(weapon.GetMuzzleNode());
        EXPECT_FALSE(flash->IsActive());
        EXPECT_FALSE(flash->IsVisible());
        // In the pass without effects the pointer stays null and effectPlaying answers false, so
        // the same comparisons with effects hold for both passes.
        const auto* fireEffect =
            effects ? static_cast<CEffectsComponent*>(weapon.GetOwner()->GetComponent(COMPONENT_EFFECTS)) : nullptr;
        const auto effectPlaying = [fireEffect]() {
            return fireEffect != nullptr && fireEffect->GetEffects()[0].state == CEffectsComponent::TEffect::PLAYING;
        };

        // A flashing shot sets the countdown to the record's full flash time, and showing the
        // flash also makes its object active.
        weapon.Fire(true, true);
        EXPECT_TRUE(flash->IsActive());
        EXPECT_TRUE(flash->IsVisible());
        EXPECT_EQ(effectPlaying(), effects);
        EXPECT_EQ(weapon.GetFlashCountdown(), kFlashMs);
        // After 32 of its 33 ms the flash still shows.
        weapon.Update(16);
        weapon.Update(16);
        EXPECT_TRUE(flash->IsVisible());
        EXPECT_EQ(effectPlaying(), effects);
        EXPECT_EQ(weapon.GetFlashCountdown(), 1);
        // The last millisecond brings the countdown to zero, and the same update hides the flash,
        // deactivates its object and ends the fire effect.
        weapon.Update(1);
        EXPECT_FALSE(flash->IsVisible());
        EXPECT_FALSE(flash->IsActive());
        EXPECT_FALSE(effectPlaying());

        // The flash's node in the scene shows for exactly that time.
        const vantor::Ptr<vantor::scene::ISceneNode> node(new vantor::scene::CEmptySceneNode(0));
        // The flash object has to pass its visibility on to a scene node. The node is attached to
        // the object and also hung under the muzzle, then watched through a second flash.
        flash->AttachSceneNode(node);
        weapon.GetMuzzleNode()->addChild(node);
        weapon.Fire(false, true);
        EXPECT_TRUE(node->isVisible());
        weapon.Update(kFlashMs - 1);
        EXPECT_TRUE(node->isVisible());
        weapon.Update(1);
        EXPECT_FALSE(node->isVisible());

        weapon.Fire(false, true);
        // The clip started at 10 and only the first of the three shots was fired with ammunition,
        // so 9 remain.
        EXPECT_EQ(weapon.GetClip(), 9) << "a shot without ammunition takes none";
        weapon.StopEffects();
        EXPECT_FALSE(flash->IsVisible());
        EXPECT_FALSE(effectPlaying());
        // A countdown of -1 means that no flash is running. StopEffects sets it at once, without
        // waiting for an update.
        EXPECT_EQ(weapon.GetFlashCountdown(), -1);
    }
}

TEST_F(RemotePlayerWeaponTest, TheListFollowsTheRecordAndTheDefaultEntryIsCurrent) {
    // The default flag is on the second entry, so an avatar that simply took the first one would
    // fail the check on the current weapon.
    RemotePlayerComponent& avatar = MakeAvatar({Entry(kPistol, false, false), Entry(kRifle, true, true)});
    ASSERT_EQ(avatar.GetWeapons().size(), 2u);
    EXPECT_EQ(avatar.GetCurrentWeaponId(), kRifle);
    EXPECT_EQ(avatar.FindWeaponIndex(kPistol), 0);
    EXPECT_EQ(avatar.FindWeaponIndex(kRifle), 1);
    EXPECT_EQ(avatar.FindWeaponIndex(4242), -1);
    // This reference is used again after the pick-ups and switches below, so those calls must not
    // move the list's elements.
    const RemotePlayerComponent::TWeapon& pistol = avatar.GetWeapons()[0];
    ASSERT_NE(pistol.weapon, nullptr);
    EXPECT_EQ(pistol.secondWeapon, nullptr);
    // The pistol's data: 40 rounds, clips of 10, a reserve of at most 90.
    EXPECT_EQ(pistol.weapon->GetClip(), 10);
    EXPECT_EQ(pistol.weapon->GetReserve(), 30);
    EXPECT_EQ(pistol.fireSounds, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(pistol.reloadSound, 7);
    EXPECT_EQ(pistol.drawSound, 8);
    EXPECT_NE(avatar.GetWeapons()[1].secondWeapon, nullptr);

    // Pick-ups: the entry becomes available, its reserve grows up to its maximum.
    EXPECT_FALSE(avatar.IsWeaponOwned(kPistol));
    avatar.SetWeaponAvailable(kPistol);
    EXPECT_TRUE(avatar.IsWeaponOwned(kPistol));
    // The reserve goes from 30 to 80 and all 50 rounds are taken. The next 50 meet the maximum of
    // 90, so only 10 are. A weapon that is not in the list takes 0.
    EXPECT_EQ(avatar.AddAmmo(50, kPistol), 50);
    EXPECT_EQ(avatar.AddAmmo(50, kPistol), 10);
    EXPECT_EQ(avatar.GetReserve(kPistol), 90);
    EXPECT_EQ(avatar.AddAmmo(50, 4242), 0);

    sound.played.clear();
    avatar.SwitchWeapon(4242);
    EXPECT_EQ(avatar.GetCurrentWeaponId(), kRifle) << "an unknown weapon leaves the current one";
    avatar.SwitchWeapon(kPistol);
    EXPECT_EQ(avatar.GetCurrentWeaponId(), kPistol);
    // Two draw sounds are heard over the two calls. Both weapons use the same right-hand model, so
    // the numbers don't tell which weapon a sound belongs to.
    EXPECT_EQ(sound.played, (std::vector<int32_t>{8, 8}));
    EXPECT_TRUE(pistol.object->IsVisible());
    // Switching away from a dual weapon has to hide both of its models, not just the right-hand
    // one.
    EXPECT_FALSE(avatar.GetWeapons()[1].object->IsVisible());
    EXPECT_FALSE(avatar.GetWeapons()[1].secondObject->IsVisible());
}

TEST_F(RemotePlayerWeaponTest, DualModelsFlashInTurnAndTheRightHandPaysEveryShot) {
    RemotePlayerComponent& avatar = MakeAvatar({Entry(kPistol, true, true)});
    const RemotePlayerComponent::TWeapon& entry = avatar.GetWeapons()[0];
    ASSERT_NE(entry.secondWeapon, nullptr);
    sound.played.clear();
    std::string flashes;
    for (int shot = 0; shot < 4; ++shot) {
        avatar.FireWeapon(kPistol, 0, 0);
        // No update runs in this loop, so a countdown above zero can only come from the shot just
        // fired.
        const bool right = entry.weapon->GetFlashCountdown() > 0;
        const bool left = entry.secondWeapon->GetFlashCountdown() > 0;
        flashes += right && !left ? 'R' : (left && !right ? 'L' : '?');
        // Both flashes are ended before the next shot. Otherwise the right hand would still be
        // counting at the second shot and the loop would note '?' instead of 'L'.
        entry.weapon->StopEffects();
        entry.secondWeapon->StopEffects();
    }
    EXPECT_EQ(flashes, "RLRL");
    // All four shots are paid from the right-hand clip, 10 - 4 = 6, including the two that flash
    // on the left, whose clip stays full.
    EXPECT_EQ(entry.weapon->GetClip(), 6);
    EXPECT_EQ(entry.secondWeapon->GetClip(), 10);
    // The right-hand model's three fire sounds, in turn from the first shot on.
    EXPECT_EQ(sound.played, (std::vector<int32_t>{0, 1, 2, 0}));
}

TEST_F(RemotePlayerWeaponTest, TheDriverSeatFiresNothingAndLeavingItEndsTheGunnerWeapon) {
    RemotePlayerComponent& avatar = MakeAvatar({Entry(kPistol, false, true)});
    CGameObject& vehicle = MakeObject(60);
    // False puts the avatar in the driver's seat; the gunner test below passes true.
    avatar.EnterVehicle(&vehicle, false);
    sound.played.clear();
    avatar.FireWeapon(kPistol, 0, 0);
    EXPECT_TRUE(sound.played.empty());
    EXPECT_EQ(avatar.GetWeapons()[0].weapon->GetClip(), 10);
    EXPECT_EQ(avatar.GetWeapons()[0].weapon->GetFlashCountdown(), -1);
    avatar.LeaveVehicle();
    avatar.FireWeapon(kPistol, 0, 0);
    // The first sound after leaving is number 0, so the shot refused in the seat did not move the
    // turn of fire sounds on either.
    EXPECT_EQ(sound.played, (std::vector<int32_t>{0}));
    EXPECT_EQ(avatar.GetWeapons()[0].weapon->GetClip(), 9);
}

// Stopping the fire of a player in a vehicle's gunner seat or on a mounted gun puts that gun back to its
// first fire mode.
TEST_F(RemotePlayerWeaponTest, StoppingTheFireResetsTheSeatsGunToItsFirstMode) {
    // A gun of two fire modes, in the second one, on an object the level finds by its id.
    auto* zone = new CZone;
    zone->SetId(4);
    level.GetZoneManager()->AddZone(zone);
    const auto gunInSecondMode = [&](int32_t id) -> std::pair<CGameObject*, CWeaponComponent*> {
        CGameObject& object = MakeObject(70);
        object.SetId(id);
        object.SetZone(zone);
        // Setting the zone only queues the object; this call puts it into the zone, where a lookup
        // by id can find it.
        zone->ApplyPendingObjects();
        // The modes are added through the reference Keep returns, so the gun sees them in the kept
        // record.
        CComponentWeapon& data = Keep(CComponentWeapon{});
        data.FireModes.resize(2);
        auto* gun = AddComponent<CWeaponComponent>(object, COMPONENT_WEAPON, &data);
        gun->Setup();
        // The gun starts this test away from mode 0, so a StopFire that did nothing would be
        // noticed.
        gun->SelectFireMode(1, false);
        EXPECT_EQ(gun->GetMode(), 1);
        return {&object, gun};
    };

    RegisterVehicleComponents();
    RemotePlayerComponent& gunner = MakeAvatar({Entry(kPistol, false, true)});
    CGameObject& vehicle = MakeObject(60);
    auto* car = AddComponent<CVehicleCarComponent>(vehicle, COMPONENT_VEHICLE_CAR, nullptr);
    ASSERT_NE(car, nullptr);
    const auto [carGunObject, carGun] = gunInSecondMode(801);
    // The car holds its gun by pointer, while the mounted gun further down is named only by its
    // id, 802. The two cases therefore reach their gun by different routes.
    car->SetGunObject(carGunObject);
    gunner.EnterVehicle(&vehicle, true);
    gunner.StopFire();
    EXPECT_EQ(carGun->GetMode(), 0) << "the vehicle's gun";

    // A second avatar is used so that the first one's seat in the vehicle can't decide which gun
    // is reset.
    RemotePlayerComponent& mounted = MakeAvatar({Entry(kPistol, false, true)});
    const auto [mountObject, mountGun] = gunInSecondMode(802);
    mounted.UseMountedGun(802);
    mounted.StopFire();
    EXPECT_EQ(mountGun->GetMode(), 0) << "the mounted gun";

    for (CGameObject* object : {carGunObject, mountObject}) {
        // The guns are taken out of the zone before the test ends. As on the way in, the change
        // takes effect with ApplyPendingObjects.
        object->SetZone(nullptr);
    }
    zone->ApplyPendingObjects();
}

TEST_F(RemotePlayerWeaponTest, AnAvatarWithoutWeaponsIgnoresSwitchPostureAndFire) {
    // With an empty list there is no current entry to fall back on, so each call below has to cope
    // with that by itself.
    RemotePlayerComponent& avatar = MakeAvatar({});
    sound.played.clear();
    avatar.SwitchWeapon(kPistol);
    avatar.SetWeaponPosture(2);
    // Posture 3 is the one that reloads an armed avatar; here it must neither reach for a weapon
    // nor play a sound.
    avatar.SetWeaponPosture(3);
    avatar.FireWeapon(kPistol, 0, 0);
    avatar.EndFire(kPistol);
    avatar.Update(16);
    EXPECT_TRUE(sound.played.empty());
    EXPECT_FALSE(avatar.IsAiming());
    EXPECT_EQ(avatar.GetCurrentWeaponId(), -1);
    // With no weapon there is no muzzle node, and the avatar's own position is returned instead.
    EXPECT_EQ(avatar.GetMuzzlePoint(), avatar.GetOwner()->GetPosition());
}

TEST_F(RemotePlayerWeaponTest, TheReloadPostureRefillsTheClipAndPlaysTheReloadSound) {
    // The pistol is current but second in the list, so the reload has to follow the current weapon
    // and not the first entry.
    RemotePlayerComponent& avatar = MakeAvatar({Entry(kRifle, false, false), Entry(kPistol, false, true)});
    CRemoteWeaponComponent& pistol = *avatar.GetWeapons()[1].weapon;
    // Seven shots leave 3 of 10 in the clip. The reload then takes 7 from the reserve of 30, which
    // leaves 23.
    for (int i = 0; i < 7; ++i) {
        avatar.FireWeapon(kPistol, 0, 0);
    }
    // The seven fire sounds are dropped here, so the list checked at the end holds only what the
    // reload played.
    sound.played.clear();
    avatar.SetWeaponPosture(3);
    EXPECT_EQ(pistol.GetClip(), 10);
    EXPECT_EQ(pistol.GetReserve(), 23);
    EXPECT_EQ(sound.played, (std::vector<int32_t>{7}));
}

TEST_F(RemotePlayerWeaponTest, TheSampleAvatarHoldsThePistolWithItsFlash) {
    level.DestroyPools();
    level.InitEffectPools();
    CObjectLibraryWriter writer;
    tools::AddSamplePlayerTemplates(writer);
    tools::AddSampleRemotePlayerTemplates(writer);
    library = writer.BuildManager();
    level.SetObjectManager(library.get());
    // The avatar comes from the library's template, as a whole object, instead of from a record
    // handed to one component. The pointer owns it for the length of the test.
    std::unique_ptr<CGameObject> object(library->CreateObject(CLevel::kRemoteParticipantTemplate, nullptr, nullptr));
    ASSERT_NE(object, nullptr);
    object->Init(nullptr);
    // The cast gives null both for a missing component and for one of another type, and the check
    // below stops the test in either case.
    const auto* avatar = dynamic_cast<RemotePlayerComponent*>(object->GetComponent(COMPONENT_REMOTE_PLAYER));
    ASSERT_NE(avatar, nullptr);
    ASSERT_EQ(avatar->GetWeapons().size(), 1u);
    EXPECT_EQ(avatar->GetCurrentWeaponId(), tools::kSamplePistolTemplate);
    const RemotePlayerComponent::TWeapon& pistol = avatar->GetWeapons()[0];
    ASSERT_NE(pistol.weapon, nullptr);
    ASSERT_NE(pistol.weapon->GetFlashObject(), nullptr);
    // The flash must be an object made from the sample flash template, which shows that the
    // template id in the model's record was followed.
    EXPECT_EQ(pistol.weapon->GetFlashObject()->GetTemplateId(), tools::kSampleFlashTemplate);
    EXPECT_EQ(pistol.weapon->GetClip(), tools::kSamplePistolClipSize);
    EXPECT_EQ(pistol.weapon->GetReserve(), 30);
    EXPECT_EQ(pistol.fireSounds.size(), 1u);
}

} // namespace
} // namespace tests
