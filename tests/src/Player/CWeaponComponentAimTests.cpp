// The weapon's aiming aids: the placement preview tells good spots from bad ones, lock-on holds, drops and
// survives its target going back to the pool, the crosshair fades, pulses, tints and draws the scope overlay,
// and the laser dot stays close to the surface it marks.
#include "Player/CWeaponComponent.h"

#include "Device/ScreenSize.h"
#include "AI/CMachineGunAIComponent.h"
#include "HUD/CInGameInterface.h"
#include "HUD/CPainter2D.h"
#include "HUD/CSpriteManager.h"
#include "Math/GeometryHelpers.h"
#include "Objects/CEffectsComponent.h"
#include "Objects/Records/CComponentEffects.h"
#include "Objects/Records/CComponentMesh.h"
#include "Objects/Records/CComponentPlayerMachineGunComponent.h"
#include "Physics/CPlayerMachineGunComponent.h"
#include "Physics/CPhysicsCollisionBody.h"
#include "Render/CPSEffect.h"
#include "Scene/NodeSearch.h"

#include "../HUD/HudTestSupport.h"
#include "WeaponTestWorld.h"
#include "Render/CVeskSceneManager.h"
#include "tools/bdae/MeshDatabase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

namespace {

using vantor::core::vector3df;

// BuildAimLibrary writes the preview template under this number and GroundPlacer asks for it, so
// both must use the same constant.
constexpr int32_t kPreview = 820;
constexpr const char* kCrosshairSheet = "crosshair.bsprite";

// A painter that records the rectangles and texts.
class RecordingPainter : public CPainter2D {
public:
    void FillRect2D(uint32_t color, const SClipRect& rect) override {
        // Edges are kept as left, top, right and bottom, not as width and height: a bar from x 290
        // to the border of a 480-pixel screen is stored as 290 and 480.
        rects.emplace_back(color, rect.left, rect.top, rect.right, rect.bottom);
    }
    void DrawText(int fontKind, const char* text, int32_t x, int32_t y, int32_t anchor) override {
        texts.push_back({fontKind, text, x, y, anchor});
    }
    struct SText {
        int font;
        std::string text;
        int32_t x;
        int32_t y;
        int32_t anchor;
    };
    std::vector<std::tuple<uint32_t, int32_t, int32_t, int32_t, int32_t>> rects;
    std::vector<SText> texts;
};

// Extends the weapon world with a recording painter, a sprite manager, a scene manager and a fixed
// screen size. A typical test builds the library, makes the weapon, places walls or a dummy, turns
// the weapon and calls UpdateAim. With an empty hit record the weapon searches along its own
// direction; with a filled one the given object and point count.
class WeaponAidsTest : public tests::WeaponWorldTest {
protected:
    void SetUp() override {
        tests::WeaponWorldTest::SetUp();
        CPainter2D::Install(&painter);
        level.SetInterfaceActive(true);
        SetSceneManager(&scene);
    }
    void TearDown() override {
        // The global pointers set in SetUp refer to members of this fixture, so they are cleared
        // here, before those members are destroyed.
        CPainter2D::Install(nullptr);
        SetSceneManager(nullptr);
        tests::WeaponWorldTest::TearDown();
    }

    // The shot, the dummy and a preview object whose scene holds the nodes "ok" and "bad".
    void BuildAimLibrary(const CComponentProjectile& shot = Bullet()) {
        level.DestroyPools();
        level.InitEffectPools();
        tools::SMeshDatabaseSource source;
        for (const char* name : {"ok", "bad"}) {
            tools::SNodeSource node;
            node.id = name;
            source.nodes.push_back(node);
        }
        WriteData("preview.bdae", tools::WriteMeshDatabase(source));
        CComponentMesh mesh;
        mesh.fileName = "preview.bdae";
        CObjectLibraryWriter writer;
        writer.AddTemplate(kShot).Add(shot, true);
        CComponentTargetable targetable = tools::SampleDummyTargetable();
        targetable.lockOnTarget = true;
        writer.AddTemplate(kDummy).Add(HealthData(), true).Add(targetable, true);
        writer.AddTemplate(kPreview).Add(mesh, true);
        library = writer.BuildManager();
        level.SetObjectManager(library.get());
    }
    // A square wall through the centre facing -y, both windings.
    void MakeWall(const vector3df& centre) {
        // Half extents: the square reaches 3 units each way along x and z. Around (0, 10, 1) it
        // covers x from -3 to 3 and z from -2 to 4 in the plane y = 10.
        const vector3df u(3.0f, 0.0f, 0.0f);
        const vector3df v(0.0f, 0.0f, 3.0f);
        const vector3df a = centre - u - v, b = centre + u - v, c = centre + u + v, d = centre - u + v;
        SColTriGroup group;
        // The first two triangles have a normal toward -y; the last two list the same corners in
        // reverse order, so a ray from either side meets a front face.
        group.triangles = {{a, b, c}, {a, c, d}, {c, b, a}, {d, c, a}};
        group.surfaceTypes.assign(4, kFloorSurface);
        // The collision mesh is stored as .col while the record names the .bdae model with the
        // same stem, so both names have to change together.
        WriteData("props/wall.col", WriteCollisionMesh({group}));
        // The component gets the record's address, so the record must outlive this function; Keep
        // holds it instead of a local variable.
        CComponentCollision& record = Keep(CComponentCollision{});
        record.modelFile = "props/wall.bdae";
        record.isStatic = true;
        CGameObject& wall = MakeObject(2);
        AddComponent<CCollisionComponent>(wall, COMPONENT_COLLISION, &record);
        wall.Init(nullptr);
        wall.LoadSceneNode();
    }
    // Turns the weapon's object to look along the direction.
    static void Look(CWeaponComponent& weapon, const vector3df& direction) {
        vantor::core::quaternion turn;
        // The rest direction is +y, so the turn that carries +y onto the wanted direction gives
        // the object its axes: (0, 0, -1) makes it look straight down. Callers pass unit vectors.
        QuaternionFromTo(turn, vector3df(0.0f, 1.0f, 0.0f), direction);
        weapon.GetOwner()->SetAxesFromQuat(turn);
    }
    // Draws the weapon to Idle and raises its sights.
    void AimWeapon(CWeaponComponent& weapon) {
        weapon.Aim();
        // Six frames of 50 ms make 300 ms, which outlasts the 250 ms aim clip and brings the
        // weapon back to Idle, where aiming becomes true.
        Frames(weapon, 50, 6);
        // A fatal assertion here leaves the helper alone; the calling test goes on after it.
        ASSERT_TRUE(weapon.IsAiming());
    }
    // The aim record of an object's first hit body.
    static THitRecord On(CGameObject& target) {
        THitRecord aim;
        aim.object = &target;
        // Neither the cast nor the first element below is checked: the target must carry a
        // targetable component with at least one hit body.
        const auto* targetable = static_cast<CTargetableComponent*>(target.GetComponent(COMPONENT_TARGETABLE));
        aim.body = targetable->GetBodies()[0].get();
        aim.point = aim.body->GetCentre();
        return aim;
    }
    // A weapon that places on level ground, with the preview's two markers.
    static CComponentWeapon GroundPlacer() {
        CComponentWeapon data = Pistol();
        data.PlacementMode = 1;
        data.PreviewTemplate = kPreview;
        data.PreviewValidNode = "ok";
        data.PreviewInvalidNode = "bad";
        return data;
    }
    static CComponentWeapon Locker(bool secondModeLocksOn = false) {
        CComponentWeapon data = Pistol();
        data.LockOnTime = 100;
        // The angle is the full cone. Half of 20 is 10 degrees, so a turn of 0.1 radian (about 5.7
        // degrees) stays inside and 0.3 radian (about 17.2 degrees) falls outside.
        data.LockOnAngle = 20;
        if (secondModeLocksOn) {
            CContainerMultiFire second = data.FireModes[0];
            second.LockOn = true;
            data.FireModes.push_back(second);
        }
        return data;
    }
    // The weapon's crosshair drawn with the recording sheets' device as the engine device.
    template <typename... Arguments> static void DrawCrosshair(CWeaponComponent& weapon, Arguments... arguments) {
        // The scope needs a name: an unnamed temporary would end at the semicolon, before the
        // crosshair is drawn.
        const RecordingSprite::PaintScope painting;
        weapon.DrawCrosshair(arguments...);
    }
    RecordingSprite& Sheet() {
        std::vector<std::pair<int32_t, int32_t>> frames(9, {16, 16});
        // Frame 4 is the centre frame. At 100 by 80 on the 480 by 320 screen it covers x 190 to
        // 290 and y 120 to 200, the inner edges of the scope's bars.
        frames[4] = {100, 80};
        auto sprite = std::make_unique<RecordingSprite>(frames);
        RecordingSprite& kept = *sprite;
        // The manager takes ownership, so the reference is taken before the move and stays usable
        // while the manager keeps the sprite. Tests call Sheet before MakeWeapon, so that the name
        // already leads to this recorder.
        sprites.AdoptSprite(kCrosshairSheet, std::move(sprite));
        return kept;
    }
    static CComponentWeapon Crosshaired() {
        CComponentWeapon data = Pistol();
        data.CrosshairSprite = kCrosshairSheet;
        data.CrosshairSize = 10;
        data.HipSpreadMax = 4.0f;
        data.AimSpreadMax = 2.0f;
        return data;
    }

    // The crosshair's centre is (240, 160) on this screen, and the pixel values in the tests
    // depend on it.
    ScreenSizeScope screen{480, 320};
    RecordingPainter painter;
    CSpriteManager sprites;
    CVeskSceneManager scene{nullptr, nullptr, nullptr};
};

// Takes one placer through a refused and an accepted spot: it looks along +y at an upright wall,
// then down at a floor. After each UpdateAim the marker on show and the answer of StartAttack have
// to agree.
TEST_F(WeaponAidsTest, AGroundPlacerShowsTheInvalidNodeOnAWallAndTheValidOneOnOpenGround) {
    BuildAimLibrary();
    CWeaponComponent& weapon = MakeWeapon(GroundPlacer());
    ASSERT_NE(weapon.GetPreviewObject(), nullptr);
    EXPECT_FALSE(weapon.GetPreviewObject()->IsVisible()) << "hidden until a spot is found";

    MakeWall(vector3df(0.0f, 10.0f, 1.0f));
    weapon.GetOwner()->SetPosition(vector3df(0.0f, 0.0f, 1.0f));
    Look(weapon, vector3df(0.0f, 1.0f, 0.0f));
    weapon.UpdateAim(THitRecord());
    EXPECT_NEAR(weapon.GetRayEnd().Y, 10.0f, 1e-3f);
    EXPECT_TRUE(weapon.GetPreviewObject()->IsVisible());
    EXPECT_TRUE(weapon.IsPreviewInvalidShown());
    EXPECT_FALSE(weapon.IsPreviewValidShown());
    weapon.SetAimPoint(vector3df(0.0f, 20.0f, 1.0f));
    EXPECT_FALSE(weapon.StartAttack(nullptr, 0)) << "refused while the invalid node shows";

    MakeWideFloor(-5.0f);
    Look(weapon, vector3df(0.0f, 0.0f, -1.0f));
    weapon.UpdateAim(THitRecord());
    EXPECT_TRUE(weapon.IsPreviewValidShown());
    EXPECT_FALSE(weapon.IsPreviewInvalidShown());
    const vector3df at = weapon.GetPreviewObject()->GetPosition();
    EXPECT_NEAR(at.Z, -5.0f, 1e-3f) << "the preview sits on the spot";
    // One unit below the floor at -5, so the line from the weapon crosses the floor.
    weapon.SetAimPoint(vector3df(0.0f, 0.0f, -6.0f));
    EXPECT_TRUE(weapon.StartAttack(nullptr, 0));

    weapon.Holster();
    EXPECT_FALSE(weapon.GetPreviewObject()->IsVisible());
}

// The floor below is a valid spot and is shown first, so that hiding the preview has something to
// change. The weapon still looks down when the record of the dummy at y = 8 arrives: the record
// decides, not the direction.
TEST_F(WeaponAidsTest, AnAimedObjectHidesThePreviewAndTheRayEndsOnItsPoint) {
    BuildAimLibrary();
    CWeaponComponent& weapon = MakeWeapon(GroundPlacer());
    MakeWideFloor(-5.0f);
    Look(weapon, vector3df(0.0f, 0.0f, -1.0f));
    weapon.UpdateAim(THitRecord());
    ASSERT_TRUE(weapon.GetPreviewObject()->IsVisible());
    CGameObject& dummy = TakeDummy(vector3df(0.0f, 8.0f, 0.0f));
    const THitRecord aim = On(dummy);
    weapon.UpdateAim(aim);
    // Compared exactly, because the point is taken over from the record and not computed by a ray.
    EXPECT_EQ(weapon.GetRayEnd(), aim.point);
    EXPECT_FALSE(weapon.GetPreviewObject()->IsVisible());
    EXPECT_TRUE(weapon.IsPreviewInvalidShown()) << "no spot with an object aimed";
}

// The test calls UpdateAim after each change of the trigger, before the attack, during it and
// after StopAttack, and reads the laser's visibility after that call.
TEST_F(WeaponAidsTest, ABeamWeaponsLaserShowsOnlyWhileItsTriggerIsArmedInAnAttack) {
    CComponentProjectile beam = Bullet();
    beam.InstantTravel = true;
    BuildAimLibrary(beam);
    CComponentWeapon data = Pistol();
    data.LaserTexture = "laser.tga";
    CWeaponComponent& weapon = MakeWeapon(data);
    ASSERT_TRUE(weapon.IsBeamCapable());
    ASSERT_NE(weapon.GetLaserBeam(), nullptr);
    EXPECT_FALSE(weapon.IsLaserShown()) << "hidden after set-up";
    MakeWall(vector3df(0.0f, 10.0f, 0.0f));
    weapon.UpdateAim(THitRecord());
    EXPECT_FALSE(weapon.IsLaserShown()) << "the trigger is not armed";
    ASSERT_TRUE(weapon.StartAttack(nullptr, 0));
    weapon.UpdateAim(THitRecord());
    EXPECT_TRUE(weapon.IsLaserShown());
    EXPECT_NEAR(weapon.GetRayEnd().Y, 10.0f, 1e-3f);
    EXPECT_NEAR(weapon.GetRayNormal().Y, -1.0f, 1e-3f);
    weapon.StopAttack(0, false);
    weapon.UpdateAim(THitRecord());
    EXPECT_FALSE(weapon.IsLaserShown());
}

// The first aimed UpdateAim starts the timer at 0, and passing LockOnTime fills the hold with
// kLockHoldMs. Once the target is no longer aimed at, the lock needs both the cone and a hold
// above zero. After a drop the timer and the hold stand at -1.
TEST_F(WeaponAidsTest, ALockHoldsInsideTheConeWhileItsGraceLastsAndDropsOutsideIt) {
    BuildAimLibrary();
    CWeaponComponent& weapon = MakeWeapon(Locker());
    AimWeapon(weapon);
    CGameObject& dummy = TakeDummy(vector3df(0.0f, 10.0f, 0.0f));
    weapon.UpdateAim(On(dummy));
    EXPECT_EQ(weapon.GetLockedTarget(), &dummy);
    EXPECT_EQ(weapon.GetLockTimer(), 0);
    EXPECT_TRUE(level.HasLockOnTarget());
    EXPECT_EQ(level.GetLockOnPoint(), On(dummy).point) << "the marker on the part aimed at";
    EXPECT_TRUE(weapon.IsLockedOnAim());
    // Two frames of 60 ms bring the timer to 120, past the LockOnTime of 100.
    Frames(weapon, 60, 2);
    EXPECT_EQ(weapon.GetLockHold(), CWeaponComponent::kLockHoldMs) << "locked once the timer passed LockOnTime";

    // Looking away a little: the target stays inside the 10-degree half cone while the grace lasts.
    Look(weapon, vector3df(std::sin(0.1f), std::cos(0.1f), 0.0f));
    weapon.UpdateAim(THitRecord());
    EXPECT_EQ(weapon.GetLockedTarget(), &dummy);
    EXPECT_FALSE(weapon.IsLockedOnAim());
    Frames(weapon, 1000, 5);
    EXPECT_LE(weapon.GetLockHold(), 0);
    weapon.UpdateAim(THitRecord());
    EXPECT_EQ(weapon.GetLockedTarget(), nullptr) << "the grace ran out";
    EXPECT_EQ(weapon.GetLockTimer(), -1);
    EXPECT_FALSE(level.HasLockOnTarget());

    // Locked again, then turned out of the cone: dropped at once.
    Look(weapon, vector3df(0.0f, 1.0f, 0.0f));
    weapon.UpdateAim(On(dummy));
    Frames(weapon, 60, 2);
    // The hold must still be running here, otherwise the drop below could come from an expired
    // grace instead of the cone.
    ASSERT_GT(weapon.GetLockHold(), 0);
    Look(weapon, vector3df(std::sin(0.3f), std::cos(0.3f), 0.0f));
    weapon.UpdateAim(THitRecord());
    EXPECT_EQ(weapon.GetLockedTarget(), nullptr);
    EXPECT_EQ(weapon.GetLockHold(), -1);
}

// No frames run between the aim and the attack, so the hold is never filled. Mode 1 has LockOn set
// and keeps the target at about 5.7 degrees, yet loses it at about 17.2, outside the 10-degree
// half cone.
TEST_F(WeaponAidsTest, ALockOnModeIgnoresTheGraceButNotTheCone) {
    BuildAimLibrary();
    CWeaponComponent& weapon = MakeWeapon(Locker(true));
    AimWeapon(weapon);
    CGameObject& dummy = TakeDummy(vector3df(0.0f, 10.0f, 0.0f));
    weapon.UpdateAim(On(dummy));
    ASSERT_EQ(weapon.GetLockedTarget(), &dummy);
    ASSERT_TRUE(weapon.StartAttack(nullptr, 1));
    SetStateId(13);
    EXPECT_LE(weapon.GetLockHold(), 0) << "no grace was earned";
    Look(weapon, vector3df(std::sin(0.1f), std::cos(0.1f), 0.0f));
    weapon.UpdateAim(THitRecord());
    EXPECT_EQ(weapon.GetLockedTarget(), &dummy) << "a lock-on mode holds without grace";
    Look(weapon, vector3df(std::sin(0.3f), std::cos(0.3f), 0.0f));
    weapon.UpdateAim(THitRecord());
    EXPECT_EQ(weapon.GetLockedTarget(), nullptr);
}

// Nobody tells the weapon of the departure: it has to notice at the next UpdateAim and clear its
// own state as well as the level's marker.
TEST_F(WeaponAidsTest, ALockedTargetGoingBackToItsPoolClearsTheLock) {
    BuildAimLibrary();
    CWeaponComponent& weapon = MakeWeapon(Locker());
    AimWeapon(weapon);
    CGameObject& dummy = TakeDummy(vector3df(0.0f, 10.0f, 0.0f));
    weapon.UpdateAim(On(dummy));
    ASSERT_EQ(weapon.GetLockedTarget(), &dummy);
    dummy.ReturnToPool();
    weapon.UpdateAim(THitRecord());
    EXPECT_EQ(weapon.GetLockedTarget(), nullptr);
    EXPECT_EQ(weapon.GetLockTimer(), -1);
    EXPECT_FALSE(level.HasLockOnTarget());
    // 180 ms exceed the LockOnTime of 100, so a timer that still counted would show here.
    Frames(weapon, 60, 3);
    EXPECT_EQ(weapon.GetLockTimer(), -1) << "no lock builds on the departed target";
}

TEST_F(WeaponAidsTest, TheCrosshairIsNotDrawnWhileALockBuilds) {
    BuildAimLibrary();
    CComponentWeapon data = Locker();
    data.CrosshairSprite = kCrosshairSheet;
    RecordingSprite& sheet = Sheet();
    CWeaponComponent& weapon = MakeWeapon(data);
    // This first draw proves that the sheet is painted without a lock, which gives the empty list
    // at the end its meaning.
    DrawCrosshair(weapon, THitRecord(), false, vector3df(), 255);
    EXPECT_FALSE(sheet.Paints().empty());
    AimWeapon(weapon);
    CGameObject& dummy = TakeDummy(vector3df(0.0f, 10.0f, 0.0f));
    weapon.UpdateAim(On(dummy));
    sheet.ClearPaints();
    DrawCrosshair(weapon, On(dummy), false, vector3df(), 255);
    EXPECT_TRUE(sheet.Paints().empty());
}

// Alpha falls by one per millisecond of sprint: frames of 51 ms give 255 - 51 = 204, then 153,
// 102, 51 and 0, where it stays.
TEST_F(WeaponAidsTest, TheCrosshairFadesOutOverTwoHundredFiftyFiveMillisecondsOfSprint) {
    RecordingSprite& sheet = Sheet();
    BuildAimLibrary();
    CWeaponComponent& weapon = MakeWeapon(Crosshaired());
    // Ten frames of 51 ms let the crosshair reach full alpha before the sprint starts.
    for (int i = 0; i < 10; ++i) {
        Frames(weapon, 51, 1);
        DrawCrosshair(weapon, THitRecord(), false, vector3df(), 255);
    }
    ASSERT_EQ(weapon.GetCrosshairAlpha(), 255);
    ASSERT_TRUE(weapon.StartRush());
    std::vector<int> alphas;
    for (int i = 0; i < 6; ++i) {
        Frames(weapon, 51, 1);
        DrawCrosshair(weapon, THitRecord(), false, vector3df(), 255);
        alphas.push_back(weapon.GetCrosshairAlpha());
    }
    EXPECT_EQ(alphas, (std::vector<int>{204, 153, 102, 51, 0, 0}));
    // The sheet is still painted at alpha 0; a finished fade does not skip the draw.
    EXPECT_EQ(sheet.Paints().back().alpha, 0);
    DrawCrosshair(weapon, THitRecord(), false, vector3df(), 100);
    EXPECT_LE(weapon.GetCrosshairAlpha(), 100) << "never above the caller's maximum";
}

TEST_F(WeaponAidsTest, ThePulseFollowsAFullSpreadAndStaysAtZeroWithoutAMaximum) {
    BuildAimLibrary();
    struct Case {
        float maximum;
        float pulse;
    };
    for (const Case c : {Case{4.0f, 0.6f}, Case{0.0f, 0.0f}}) {
        CComponentWeapon data = Crosshaired();
        data.HipSpreadMax = c.maximum;
        CWeaponComponent& weapon = MakeWeapon(data);
        // The spread equals the maximum, a ratio of 1. With a maximum of 0 the ratio would be 0
        // divided by 0, and a NaN pulse would fail the comparison.
        weapon.SetSpread(c.maximum);
        SetStateId(CWeaponComponent::kStateSecondAttack);
        Frames(weapon, 20, 2);
        EXPECT_NEAR(weapon.GetCrosshairPulse(), c.pulse, 1e-5f) << c.maximum;
    }
}

TEST_F(WeaponAidsTest, TheCrosshairOpensWithTheSpreadAndTakesTheColourOfWhatItRestsOn) {
    RecordingSprite& sheet = Sheet();
    BuildAimLibrary();
    CWeaponComponent& weapon = MakeWeapon(Crosshaired());
    weapon.SetSpread(2.0f);
    CGameObject& dummy = TakeDummy(vector3df(0.0f, 10.0f, 0.0f));
    struct Case {
        uint8_t team;
        bool aimed;
        bool enemyFlag;
        uint32_t tint;
    };
    // The last two rows differ in the enemy flag alone, so the flag decides between the two enemy
    // colours.
    const Case cases[] = {{0, false, false, CWeaponComponent::kCrosshairNeutral},
                          {1, true, false, CWeaponComponent::kCrosshairAlly},
                          {2, true, false, CWeaponComponent::kCrosshairEnemy},
                          {2, true, true, CWeaponComponent::kCrosshairEnemyFlagged}};
    for (const Case& c : cases) {
        dummy.SetTeam(c.team);
        sheet.ClearPaints();
        DrawCrosshair(weapon, c.aimed ? On(dummy) : THitRecord(), c.enemyFlag, vector3df(), 200);
        ASSERT_EQ(sheet.Paints().size(), 5u);
        // The sheet records alpha separately, so the constant's top byte is masked off and the low
        // 24 bits are compared.
        EXPECT_EQ(sheet.Paints()[0].rgb, c.tint & 0xFFFFFFu) << int(c.team);
    }
    // Opening: spread 2 of a hip maximum of 4, size 10, a screen 320 high: 5 pixels.
    const int frames[] = {4, 5, 6, 7, 8};
    // The centre stays at (240, 160) and the arms move 5 pixels along both axes, in the order
    // upper left, upper right, lower right, lower left.
    const int xs[] = {240, 235, 245, 245, 235};
    const int ys[] = {160, 155, 155, 165, 165};
    const std::vector<RecordingSprite::SPaint> paints = sheet.Paints();
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(paints[i].frame, frames[i]);
        EXPECT_EQ(paints[i].x, xs[i]) << i;
        EXPECT_EQ(paints[i].y, ys[i]) << i;
    }
    EXPECT_EQ(paints[0].alpha, 200) << "the centre at the caller's maximum";
    EXPECT_TRUE(painter.rects.empty()) << "no scope bars from the hip";

    // Without a maximum spread the crosshair stays closed instead of dividing by zero.
    CComponentWeapon closed = Crosshaired();
    closed.HipSpreadMax = 0.0f;
    CWeaponComponent& still = MakeWeapon(closed);
    still.SetSpread(2.0f);
    sheet.ClearPaints();
    DrawCrosshair(still, THitRecord(), false, vector3df(), 255);
    ASSERT_EQ(sheet.Paints().size(), 5u);
    for (const RecordingSprite::SPaint& paint : sheet.Paints()) {
        EXPECT_EQ(paint.x, 240);
        EXPECT_EQ(paint.y, 160);
    }
}

// A vehicle's crosshair: the centre frame alone at the given point, in the given colour and alpha; the sheet
// keeps its own colour for the next draw.
TEST_F(WeaponAidsTest, AVehiclesCrosshairIsTheCentreFrameAtItsPointInItsColour) {
    RecordingSprite& sheet = Sheet();
    CWeaponComponent& weapon = MakeWeapon(Crosshaired());
    const uint32_t yellow = 0xFF00FFFFu;
    {
        const RecordingSprite::PaintScope painting;
        weapon.DrawCrosshairCentre(100, 70, yellow, 90);
    }
    ASSERT_EQ(sheet.Paints().size(), 1u);
    const RecordingSprite::SPaint paint = sheet.Paints()[0];
    EXPECT_EQ(paint.frame, 4);
    EXPECT_EQ(paint.x, 100);
    EXPECT_EQ(paint.y, 70);
    // The alpha argument is what gets drawn, not the FF in the colour's top byte.
    EXPECT_EQ(paint.alpha, 90);
    EXPECT_EQ(paint.rgb, yellow & 0xFFFFFFu);
    EXPECT_EQ(sheet.color, 0xFFFFFFFFu);
}

// The overlay's aim HUD hands its alpha to the mounted gun the player rides, which draws its weapon's
// crosshair; off the gun (on foot) the aim HUD draws no vehicle's crosshair.
TEST_F(WeaponAidsTest, TheAimHudIsTheMountedGunsCrosshairWithTheHudAlpha) {
    RecordingSprite& sheet = Sheet();
    CWeaponComponent& weapon = MakeWeapon(Crosshaired());
    CGameObject& gun = *weapon.GetOwner();
    // The weapon's owner becomes the gun, and the mount on the player is tied to it. The HUD
    // receives the overlay state and the level, never the weapon, so it has to get there through
    // the player's mount.
    gun.AddComponent(new CMachineGunAIComponent(&gun));
    CGameObject& player = MakeObject(15);
    auto* mount = new CPlayerMachineGunComponent(&player);
    mount->SetData(&Keep(CComponentPlayerMachineGunComponent{}));
    player.AddComponent(mount);
    mount->Init();
    mount->AttachToGun(&gun, -1);
    mount->SetEnabled(true);
    MakePlayer(player);
    SOverlayState overlay;
    CInGameInterface hud(overlay, &level);
    {
        const RecordingSprite::PaintScope painting;
        hud.DrawHud(120);
    }
    ASSERT_EQ(sheet.Paints().size(), 5u);
    EXPECT_EQ(sheet.Paints()[0].frame, 4);
    EXPECT_EQ(sheet.Paints()[0].alpha, 120);
    sheet.ClearPaints();
    // The qualified name calls the base version directly and skips any override, so the mount is
    // switched off without the other effects an override may have.
    mount->IComponent::SetEnabled(false);
    {
        const RecordingSprite::PaintScope painting;
        hud.DrawHud(120);
    }
    EXPECT_TRUE(sheet.Paints().empty());
    level.SetPlayer(nullptr);
}

TEST_F(WeaponAidsTest, AScopeDrawsItsBarsAroundTheFrameAndTheDistanceBelowTheCentre) {
    RecordingSprite& sheet = Sheet();
    BuildAimLibrary();
    auto player = std::make_unique<CGameObject>(1);
    level.SetPlayer(std::move(player));
    CComponentWeapon data = Crosshaired();
    data.Scoped = true;
    data.CrosshairWhenAiming = true;
    CWeaponComponent& weapon = MakeWeapon(data);
    DrawCrosshair(weapon, THitRecord(), false, vector3df(0.0f, 12.5f, 0.0f), 255);
    EXPECT_TRUE(sheet.Paints().empty()) << "a scope draws nothing unless aimed";
    AimWeapon(weapon);
    DrawCrosshair(weapon, THitRecord(), false, vector3df(0.0f, 12.5f, 0.0f), 255);
    using Rect = std::tuple<uint32_t, int32_t, int32_t, int32_t, int32_t>;
    // Right, left, bottom and top, in drawing order. The side bars take the full height and the
    // other two fill the gap from x 190 to 290, so no area is darkened twice.
    const std::vector<Rect> bars = {Rect{0x96000000, 290, 0, 480, 320}, Rect{0x96000000, 0, 0, 190, 320},
                                    Rect{0x96000000, 190, 200, 290, 320}, Rect{0x96000000, 190, 0, 290, 120}};
    EXPECT_EQ(painter.rects, bars);
    ASSERT_EQ(painter.texts.size(), 1u);
    EXPECT_EQ(painter.texts[0].text, "#FF0000#12.50m##");
    EXPECT_EQ(painter.texts[0].font, 1);
    EXPECT_EQ(painter.texts[0].x, 240);
    // 224 is 64 pixels below the screen's centre and 24 below the frame's lower edge at 200.
    EXPECT_EQ(painter.texts[0].y, 224);
    EXPECT_EQ(painter.texts[0].anchor, 2);
    EXPECT_FALSE(sheet.Paints().empty());
}

TEST_F(WeaponAidsTest, TheLaserDotSitsAtMostAQuarterUnitInFrontOfTheSurface) {
    // A dot effect with an emitter, whose place can be read.
    const std::string library = tools::WriteEffectLibraryWithEmitters({"spark"});
    ASSERT_TRUE(effects.LoadLibrary(reinterpret_cast<const uint8_t*>(library.data()), library.size()));
    // This fills the fixture's library member, which the local string of the same name hides in
    // this body.
    BuildAimLibrary();
    CComponentWeapon data = Pistol();
    data.LaserDot = true;
    data.FireModes[0].MuzzleNode = "muzzle";
    CWeaponComponent& weapon = MakeWeapon(data, "", {"muzzle"});
    CComponentEffects dotEffects;
    CContainerEffect dot;
    dot.effect = "spark";
    dotEffects.effects = {dot};
    auto* fx = AddComponent<CEffectsComponent>(*weapon.GetOwner(), COMPONENT_EFFECTS, &Keep(dotEffects));
    fx->Init();
    MakeWall(vector3df(0.0f, 10.0f, 0.0f));
    struct Case {
        float y;
        float expected;
    };
    // From 20 units away the dot is pulled back 0.25; from 0.1 away it sits at the muzzle.
    for (const Case c : {Case{-10.0f, 9.75f}, Case{9.9f, 9.9f}}) {
        // The pull-back is limited by the distance to the wall. Without that limit the second dot
        // would also land at 9.75, behind the muzzle at 9.9.
        weapon.GetOwner()->SetPosition(vector3df(0.0f, c.y, 0.0f));
        weapon.SetAimPoint(vector3df(0.0f, 30.0f, 0.0f));
        SetStateId(CWeaponComponent::kStateAimedReloadable);
        // The weapon's own step alone: the effects' step would let the test effect, which ends at once, go.
        weapon.Update(10);
        CPSEffect* instance = fx->GetEffects()[0].instance.Get();
        ASSERT_NE(instance, nullptr);
        ASSERT_FALSE(instance->GetEmitters().empty());
        EXPECT_NEAR(instance->GetEmitters()[0]->getPosition().Y, c.expected, 1e-3f) << c.y;
    }
    // Aimed away from the wall: nothing to mark, the dot is hidden.
    weapon.SetAimPoint(vector3df(0.0f, -30.0f, 0.0f));
    weapon.Update(10);
    EXPECT_FALSE(fx->GetEffects()[0].instance.Get()->GetEmitters()[0]->isVisible());
}

} // namespace
