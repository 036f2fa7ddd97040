// The player's limited control: strafing by the rig's state at a frame-rate independent speed, the elliptical
// look limit, the drift back to centre, the gravity switch, the console touch, the rig's end and the level's
// permission.
#include "Player/CPlayerLimitedControlComponent.h"

#include "Anim/CStatesSetComponent.h"
#include "HUD/CButtonSpr.h"
#include "HUD/CControlScheme.h"
#include "HUD/CHud.h"
#include "HUD/CLevelInterfaceNormal.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/Records/CComponentLevelProperties.h"
#include "Objects/Records/CComponentPlayerComponent.h"
#include "Objects/Records/CComponentPlayerLimitedControlComponent.h"
#include "Player/PlayerComponent.h"
#include "Render/CVeskSceneGraphCuller.h"
#include "Render/CVeskSceneManager.h"
#include "Screens/CGameSettings.h"

#include "tests/src/Objects/ComponentWorldFixture.h"

#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/video/CNullDriver.h"

#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

using vantor::Ptr;
using vantor::core::vector3df;
using vantor::scene::ISceneNode;

// The player component whose collision move goes where asked and counts the moves.
class LimitedTestPlayer : public PlayerComponent {
public:
    explicit LimitedTestPlayer(CGameObject* owner) : PlayerComponent(owner) {}
    // Limited control asks for a segment move that neither rams actors nor flings debris, and the
    // flags are checked on each call. Counting the moves lets a test tell a collision move from a
    // directly set position.
    bool MoveTo(const vector3df& target, bool segment, bool ramActors, bool flingDebris) override {
        EXPECT_TRUE(segment);
        EXPECT_FALSE(ramActors);
        EXPECT_FALSE(flingDebris);
        ++moves;
        m_owner->SetPosition(target);
        return false;
    }
    int moves = 0;
};

// A scene node of a given type code.
class TypedNode : public vantor::scene::CEmptySceneNode {
public:
    // The type code and name are free to choose, because the console search looks at both.
    TypedNode(uint32_t type, const char* name) : CEmptySceneNode(0), m_type(type) { setName(name); }
    uint32_t getType() const override { return m_type; }

private:
    uint32_t m_type;
};

constexpr uint32_t kSceneFileNode = vantor::scene::makeTypeCode('d', 'a', 'e', 'n');
constexpr uint32_t kMeshNode = vantor::scene::makeTypeCode('d', 'a', 'e', 'm');

// The fixture builds the player with its walking component and the limited control, then a rig
// object with a scene node and a set of named states. The rig's state decides what the mode does,
// so tests set it by name and drive frames with Update.
class CPlayerLimitedControlTest : public tests::ComponentWorldTest {
protected:
    void SetUp() override {
        ComponentWorldTest::SetUp();
        // Permission comes first, since switching the mode on is refused without it.
        Allow(true);
        player = &MakeObject(15);
        walker = new LimitedTestPlayer(player);
        walker->SetData(&playerRecord);
        player->AddComponent(walker);
        limited = new CPlayerLimitedControlComponent(player);
        // The values are the strafing speed of 2 units per second and the two look limits of 30
        // degrees.
        record.values = {2.0f, 30.0f, 30.0f};
        limited->SetData(&record);
        player->AddComponent(limited);
        auto rig = std::make_unique<CGameObject>(CPlayerLimitedControlComponent::kRigTemplateId);
        rig->AttachSceneNode(Ptr<ISceneNode>(new vantor::scene::CEmptySceneNode(0)));
        // The state set belongs to the rig, which is then moved into the component. This plain
        // pointer stays usable as long as the component keeps that rig.
        states =
            AddComponent<CStatesSetComponent>(*rig, COMPONENT_STATE_SET,
                                              &Keep(States({"Init", "Idle", "MoveLeft", "MoveRight", "Hang", "HangIdle",
                                                            "HangUp", "End", "JetpackReturnIdle", "Minigame", "Win"})));
        // The rig is attached before Init, so Init already finds it in place.
        limited->AttachRig(std::move(rig));
        limited->Init();
    }
    // This replaces the level's whole property record, so it can be called again in mid-test to
    // grant or withdraw the permission.
    void Allow(bool allowed) {
        auto properties = std::make_unique<CComponentLevelProperties>();
        properties->limitedControlAllowed = allowed;
        level.SetLevelProperties(std::move(properties));
    }
    // States are compared by the row their name is found at, so the order of the list above does
    // not matter to the tests.
    int Row(const char* name) const { return states->FindState(name); }
    int Current() const { return states->GetCurrentState(0); }

    CGameObject* player = nullptr;
    LimitedTestPlayer* walker = nullptr;
    CPlayerLimitedControlComponent* limited = nullptr;
    CStatesSetComponent* states = nullptr;
    CComponentPlayerComponent playerRecord;
    CComponentPlayerLimitedControlComponent record;
};

TEST_F(CPlayerLimitedControlTest, StrafingMovesTheSpeedPerSecondWhateverTheInputAndFrameTime) {
    struct Case {
        float input;
        int frameMs;
        int frames;
        const char* state;
    };
    // One second of strafing at speed 2: two units along the owner's X axis.
    for (const Case& c : {Case{1.0f, 16, 0, "MoveRight"}, Case{0.2f, 50, 20, "MoveRight"},
                          Case{1.0f, 20, 50, "MoveRight"}, Case{-0.2f, 10, 100, "MoveLeft"}}) {
        // Switching off and on between cases, followed by Idle, starts each case from the same
        // state rather than from the last one's strafe.
        limited->SetEnabled(false);
        player->SetPosition({0.0f, 0.0f, 0.0f});
        limited->SetEnabled(true);
        limited->SetRigState("Idle");
        const int frames = c.frames > 0 ? c.frames : 1000 / c.frameMs;
        const int totalMs = frames * c.frameMs;
        for (int frame = 0; frame < frames; ++frame) {
            limited->strafe = c.input;
            limited->Update(c.frameMs);
        }
        const float expected = (c.input < 0.0f ? -2.0f : 2.0f) * static_cast<float>(totalMs) * 0.001f;
        const vector3df moved = player->GetPosition();
        // The way is measured along the owner's right axis, so the result does not depend on which
        // way the player faces.
        EXPECT_NEAR(moved.dotProduct(player->GetRightAxis()), expected, 1e-3f) << c.input << " " << c.frameMs;
        EXPECT_EQ(Current(), Row(c.state));
    }
    EXPECT_GT(walker->moves, 0);
}

TEST_F(CPlayerLimitedControlTest, ReturningOnTheJetpackPushingRightMovesLeftWithoutAStateChange) {
    limited->SetEnabled(true);
    limited->SetRigState("JetpackReturnIdle");
    limited->strafe = 1.0f;
    limited->Update(100);
    // Speed 2 over 100 ms is 0.2 units, here with the direction reversed. The rig keeps its state,
    // so the return animation is not cut short by a strafe.
    EXPECT_NEAR(player->GetPosition().dotProduct(player->GetRightAxis()), -0.2f, 1e-5f);
    EXPECT_EQ(Current(), Row("JetpackReturnIdle"));
    // Any other state does not move.
    limited->SetRigState("Hang");
    limited->Update(100);
    EXPECT_NEAR(player->GetPosition().dotProduct(player->GetRightAxis()), -0.2f, 1e-5f);
}

TEST_F(CPlayerLimitedControlTest, WithoutGravityTheMoveSkipsTheCollisionMove) {
    limited->SetEnabled(true);
    limited->SetRigState("Idle");
    limited->SetUseGravity(false);
    limited->strafe = 1.0f;
    limited->Update(100);
    // The position is set directly, so the walking component's move is not called, yet the
    // distance is the same 0.2.
    EXPECT_EQ(walker->moves, 0);
    EXPECT_NEAR(player->GetPosition().dotProduct(player->GetRightAxis()), 0.2f, 1e-5f);
    // A reset turns gravity back on.
    limited->Reset();
    EXPECT_TRUE(limited->UsesGravity());
}

TEST_F(CPlayerLimitedControlTest, LookOffsetsStayInsideTheEllipseAndAZeroLimitHoldsItsAxis) {
    limited->SetLookOffsets(30.0f, 30.0f);
    // Both angles at their limit give the point (1, 1). Divided by sqrt(2), each becomes 30 /
    // 1.41421, about 21.2132.
    EXPECT_NEAR(limited->GetYawOffset(), 21.2132f, 1e-3f);
    EXPECT_NEAR(limited->GetPitchOffset(), 21.2132f, 1e-3f);
    limited->SetLookOffsets(50.0f, 0.0f);
    // The 50 is cut to the limit of 30, and with a pitch of 0 that point lies on the ellipse
    // already.
    EXPECT_FLOAT_EQ(limited->GetYawOffset(), 30.0f);
    // A limit of 0 cannot be divided by, so that axis is held at 0 and leaves the other one its
    // full range. The pitch of 10 therefore passes unchanged.
    limited->SetYawLimit(0.0f);
    limited->SetLookOffsets(10.0f, 10.0f);
    EXPECT_FLOAT_EQ(limited->GetYawOffset(), 0.0f);
    EXPECT_FLOAT_EQ(limited->GetPitchOffset(), 10.0f);
    // Look input is held the same way.
    limited->SetEnabled(true);
    limited->targetYaw = 20.0f;
    limited->lookTargetsValid = true;
    limited->pitchRate = 5.0f;
    limited->Update(16);
    EXPECT_FLOAT_EQ(limited->GetYawOffset(), 0.0f);
    // Update uses up the look target, so one request does not turn the view again in the next
    // frame.
    EXPECT_FALSE(limited->lookTargetsValid);
}

TEST_F(CPlayerLimitedControlTest, TwoSecondsAfterTheLastTouchTheViewDriftsBackAtTenDegreesASecond) {
    limited->SetEnabled(true);
    // These offsets lie inside the ellipse, with 0.444 + 0.444 below 1, so they are stored as
    // given.
    limited->SetLookOffsets(20.0f, -20.0f);
    limited->touchPressed = true;
    // A frame with the touch held restarts the idle time, and the two seconds are counted from
    // there.
    limited->Update(20);
    limited->touchPressed = false;
    for (int ms = 0; ms < 2000; ms += 20) {
        limited->Update(20);
    }
    // A 20 ms frame drifts 0.2 degrees, so the tolerance of 0.25 allows the drift to begin one
    // frame early or late.
    EXPECT_NEAR(limited->GetYawOffset(), 20.0f, 0.25f);
    for (int ms = 0; ms < 1000; ms += 20) {
        limited->Update(20);
    }
    EXPECT_NEAR(limited->GetYawOffset(), 10.0f, 0.25f);
    // Both axes move towards 0 at the same rate, the negative one upwards.
    EXPECT_NEAR(limited->GetPitchOffset(), -10.0f, 0.25f);
    // Two seconds would cover 20 degrees while about 10 are left, so this also shows that the
    // drift ends at 0 without crossing it.
    for (int ms = 0; ms < 2000; ms += 20) {
        limited->Update(20);
    }
    EXPECT_FLOAT_EQ(limited->GetYawOffset(), 0.0f);
    EXPECT_FLOAT_EQ(limited->GetPitchOffset(), 0.0f);
}

TEST_F(CPlayerLimitedControlTest, OnlyTheConsoleOrItsChildWinsTheMinigame) {
    struct Case {
        const char* parent;
        const char* name;
        bool wins;
    };
    // The name has to match in full, so a longer one that merely begins with it does not count. A
    // node directly below the console does count.
    for (const Case& c : {Case{"Root", "Dummy_consola", true}, Case{"Dummy_consola", "Screen", true},
                          Case{"Root", "Dummy_consola2", false}, Case{"Root", "Other", false}}) {
        Ptr<ISceneNode> parent(new TypedNode(kSceneFileNode, c.parent));
        Ptr<ISceneNode> node(new TypedNode(kSceneFileNode, c.name));
        parent->addChild(node);
        // The hit lands on a mesh below the named node: the search climbs to the scene-file node.
        Ptr<ISceneNode> mesh(new TypedNode(kMeshNode, "Dummy_consola"));
        node->addChild(mesh);
        EXPECT_EQ(CPlayerLimitedControlComponent::IsConsoleNode(mesh.get()), c.wins) << c.name;
        limited->SetRigState("Minigame");
        ASSERT_TRUE(limited->IsInMinigame());
        // The same touch outside the minigame changes nothing, so the state is set to Minigame
        // before each case.
        limited->TouchNode(mesh.get());
        EXPECT_EQ(Current(), c.wins ? Row("Win") : Row("Minigame")) << c.name;
    }
    // Outside the minigame the console does nothing.
    Ptr<ISceneNode> console(new TypedNode(kSceneFileNode, "Dummy_consola"));
    limited->SetRigState("Idle");
    limited->TouchNode(console.get());
    EXPECT_EQ(Current(), Row("Idle"));
    EXPECT_FALSE(limited->IsInMinigame());
}

// The player is at the console only in the minigame; the console node, somewhere under the rig, is where the
// level interface puts its use button.
TEST_F(CPlayerLimitedControlTest, ThePlayerIsAtTheConsoleInTheMinigameAndTheRigHoldsItsNode) {
    // A null result is the normal answer for a rig without a console, so callers have to expect
    // it.
    EXPECT_EQ(limited->FindConsoleNode(), nullptr) << "a rig without a console";
    Ptr<ISceneNode> arm(new TypedNode(kSceneFileNode, "Arm"));
    Ptr<ISceneNode> console(new TypedNode(kSceneFileNode, "Dummy_consola"));
    // The console hangs two levels below the rig's node, so looking at direct children would not
    // find it.
    arm->addChild(console);
    limited->GetRig()->GetSceneNode()->addChild(arm);
    EXPECT_EQ(limited->FindConsoleNode(), console);
    for (const char* state : {"Idle", "Minigame", "Win"}) {
        limited->SetRigState(state);
        EXPECT_EQ(limited->IsAtConsole(), std::string(state) == "Minigame") << state;
    }
}

// While the player works the console, the level interface moves its on-object use button over the console on the
// screen (drawn on the highest driver tier only, which the null driver is not).
TEST_F(CPlayerLimitedControlTest, TheLevelInterfacePutsItsUseButtonOverTheConsole) {
    // A camera at the origin looking along +z over a 100 x 100 viewport, as the projection's own test has it.
    const Ptr<vantor::video::CNullDriver> driver(new vantor::video::CNullDriver(nullptr, {100, 100}));
    const Ptr<CVeskSceneManager> scene(new CVeskSceneManager(driver.get(), nullptr, new CVeskSceneGraphCuller));
    // The scene manager is local to this test and published through a global, which the end of the
    // test clears again.
    SetSceneManager(scene.get());
    const Ptr<vantor::scene::CCameraSceneNode> camera(new vantor::scene::CCameraSceneNode(2, {0, 0, 0}, {0, 0, 1}));
    scene->getRootSceneNode()->addChild(camera);
    // A 90 degree view makes half the picture 10 units wide at depth 10. The console at (2, 1, 10)
    // is then 2 / 10 of 50 pixels, or 10, to the side of the centre and 5 above it.
    camera->setFovy(std::numbers::pi_v<float> / 2);
    camera->setAspect(1.0f);
    scene->setActiveCamera(camera);
    // No frame is drawn here, so the view matrix and, below, the console's absolute position are
    // brought up to date by hand. The projection would otherwise use old ones.
    camera->recalculateViewMatrix();
    Ptr<ISceneNode> console(new TypedNode(kSceneFileNode, "Dummy_consola"));
    console->setPosition({2, 1, 10});
    limited->GetRig()->GetSceneNode()->addChild(console);
    console->updateAbsolutePositionTree(false);
    MakePlayer(*player);
    limited->SetEnabled(true);

    CGameSettings settings;
    // The interface receives plain pointers to the schemes. This list owns them and is declared
    // before the view, so they outlive it.
    std::vector<std::unique_ptr<CControlScheme>> owned;
    std::vector<CControlScheme*> schemes;
    for (int32_t index = 0; index < CControlScheme::kSchemeCount; ++index) {
        owned.push_back(CControlScheme::Create(index));
        schemes.push_back(owned.back().get());
    }
    CHud hud;
    CLevelInterfaceNormal view(&level, schemes, &hud);
    CButtonSpr& button = *view.GetOnObjectButton();
    const int32_t restX = button.GetX();
    const int32_t restY = button.GetY();
    // The first update, away from the console, shows that the button rests where it was built and
    // that the later move comes from the minigame state.
    limited->SetRigState("Idle");
    view.Update(16);
    EXPECT_EQ(button.GetX(), restX) << "away from the console";
    EXPECT_EQ(button.GetY(), restY);
    limited->SetRigState("Minigame");
    view.Update(16);
    EXPECT_EQ(button.GetX(), 41);
    EXPECT_EQ(button.GetY(), 45);
    EXPECT_FALSE(view.IsOnObjectButtonPlaced()) << "not the highest driver tier";

    // The mode is switched off and the scene emptied while the scene manager still exists. The
    // global pointer is cleared last, before the local scene goes.
    limited->SetEnabled(false);
    scene->setActiveCamera(nullptr);
    scene->getRootSceneNode()->removeAll();
    SetSceneManager(nullptr);
}

TEST_F(CPlayerLimitedControlTest, TheRigsEndHandsControlBackToThePlayerComponent) {
    // With the walking component off at the start, finding it on at the end proves the handover.
    walker->SetEnabled(false);
    limited->SetEnabled(true);
    ASSERT_TRUE(limited->IsEnabled());
    EXPECT_TRUE(limited->GetRig()->GetSceneNode()->isVisible());
    limited->SetRigState("End");
    // Setting the state does not end the mode by itself; the next Update sees End and hands
    // control back.
    limited->Update(16);
    EXPECT_FALSE(limited->IsEnabled());
    EXPECT_TRUE(walker->IsEnabled());
}

TEST_F(CPlayerLimitedControlTest, WithoutTheLevelsPermissionTheModeStaysOff) {
    Allow(false);
    limited->SetEnabled(true);
    EXPECT_FALSE(limited->IsEnabled());
    Allow(true);
    limited->SetEnabled(true);
    EXPECT_TRUE(limited->IsEnabled());
    // A level that withdraws it switches the mode off at the next switch.
    Allow(false);
    // Asking to switch on while already on is not skipped as no change: the permission is read
    // again, and here it turns the mode off.
    limited->SetEnabled(true);
    EXPECT_FALSE(limited->IsEnabled());
}

TEST_F(CPlayerLimitedControlTest, StartHangMovesTheOwnerOntoTheTargetsPlaneAndHangs) {
    CGameObject& wall = MakeObject(1);
    // The wall stands 5 units ahead and 3 to the right. The owner moves along its own forward axis
    // until it meets the wall's plane, so it covers the 5 and ignores the 3.
    wall.SetPosition(player->GetForwardAxis() * 5.0f + player->GetRightAxis() * 3.0f);
    limited->StartHang(&wall);
    EXPECT_NEAR((player->GetPosition() - wall.GetPosition()).dotProduct(wall.GetForwardAxis()), 0.0f, 1e-4f);
    EXPECT_NEAR(player->GetPosition().dotProduct(player->GetRightAxis()), 0.0f, 1e-4f);
    EXPECT_EQ(Current(), Row("Hang"));
    // A plane that the owner's forward axis lies in: no move.
    const vector3df before = player->GetPosition();
    // Turned by 90 degrees, the plane runs parallel to the owner's forward axis and the two have
    // no single meeting point. The distance along the axis would need a division by 0, so the
    // owner stays where it is.
    wall.SetRotation(0.0f, 0.0f, 90.0f);
    wall.SetPosition(player->GetForwardAxis() * 9.0f);
    limited->StartHang(&wall);
    EXPECT_NEAR((player->GetPosition() - before).getLength(), 0.0f, 1e-4f);
}

} // namespace
