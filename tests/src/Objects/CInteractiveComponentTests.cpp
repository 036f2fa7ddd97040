// Interactive objects: the use volume, the hooks and their arming per kind (one-shot, repeatable,
// minigame), the use node, the state set's range states, switching off in range, the checkpoint record, and
// an object without its configuration record.
#include "Objects/CInteractiveComponent.h"

#include "Anim/CStatesSetComponent.h"
#include "Device/ScreenSize.h"
#include "GameThread/GameThreadState.h"
#include "Level/CZoneManager.h"
#include "Level/ILevelHost.h"
#include "Events/GameEvents.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/Records/CComponentInteractive.h"
#include "Objects/Records/CComponentInteractive_Global.h"
#include "Player/CHealthComponent.h"
#include "Script/CScriptManager.h"
#include "Sound/CSoundManager.h"

#include "tests/src/Objects/ComponentWorldFixture.h"

#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/scene/CSceneGraphCuller.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/video/CNullDriver.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <memory>
#include <string>
#include <vector>

namespace {

using vantor::core::vector3df;

// The hook names in the scripts and the id bytes in the network messages below contain this
// number, so they have to change together.
constexpr int32_t kInteractiveId = 77;

// Each hook appends its name to one global string, which records both the calls and their order.
// The first line empties the string, so every object made with this script starts with a clean
// record.
const char* const kInteractiveHooks = R"(
hooks = ""
function Obj77_OnEnter() hooks = hooks .. "enter;" end
function Obj77_OnExit() hooks = hooks .. "exit;" end
function Obj77_OnMinigameWin() hooks = hooks .. "win;" end
function Obj77_OnMinigameLose() hooks = hooks .. "lose;" end
)";

class SoundNames : public CSoundManager {
public:
    // Keeps only the file name; an empty list therefore means that no sound was asked for by name.
    void PlaySound3DByName(const std::string& fileName, const vector3df& /*position*/, int /*loop*/, int /*fadeInMs*/) override {
        played.push_back(fileName);
    }
    std::vector<std::string> played;
};

// A multiplayer session over a local transport.
class InteractiveSession : public GameMpManager {
public:
    // Having a transport is what makes IsMultiplayerGame true, which the range test below asserts.
    InteractiveSession() { m_transport = std::make_unique<Comms>(true); }
};

// The minigames the level asks for.
class MinigameHost : public ILevelHost {
public:
    void LoadLevelSprites() override {}
    void ApplyDeviceMotionSetting() override {}
    void UnloadTutorialSprites() override {}
    void UnloadLevelResources() override {}
    bool IsTopStateOfKind(int32_t /*kind*/) const override { return true; }
    void PushMissionCompleteState() override {}
    void PushMissionFailedState() override {}
    bool SaveLevelCheckpoint() override { return false; }
    // The one call that is recorded; the other overrides do nothing or give a fixed answer.
    void PushHackingMinigame(int32_t objectId, const std::string& boardFile) override {
        pushed.emplace_back(objectId, boardFile);
    }
    std::vector<std::pair<int32_t, std::string>> pushed;
};

// 2-D buttons that note what they are told; frame f of "controls.bsprite" is 10 x f pixels wide.
class RecordedButton : public IInteractButton {
public:
    // The setup is copied, so a test can read the position and frames after the caller's own setup
    // is gone.
    explicit RecordedButton(const SInteractButtonSetup& made) : setup(made) {}
    void SetEnabled(bool on) override { enabled = on; }
    bool IsEnabled() const override { return enabled; }
    void SetUserValue(int32_t value) override { userValue = value; }
    void Update() override { ++updates; }
    // Returns whatever the test has put in the field, which is how a press is simulated.
    bool IsActivated() const override { return activated; }
    void Draw(int32_t value) override { draws.push_back(value); }

    SInteractButtonSetup setup;
    bool enabled = false;
    int32_t userValue = 0;
    int updates = 0;
    bool activated = false;
    std::vector<int32_t> draws;
};

class RecordedButtonMaker : public IInteractButtonMaker {
public:
    // Registers itself for as long as it lives, so a fixture only needs to hold one as a member;
    // the destructor takes the registration back before the object is gone.
    RecordedButtonMaker() { SetInteractButtonMaker(this); }
    ~RecordedButtonMaker() override { SetInteractButtonMaker(nullptr); }
    int32_t GetFrameWidth(const char* sheet, int32_t frame) const override {
        // Frame 4 is 40 wide and frame 6 is 60, the widths used in the row layout below. -1 is the
        // answer for an unknown sheet and, once a test clears the loaded field, for the known one
        // too.
        return loaded && std::string(sheet) == "controls.bsprite" ? 10 * frame : -1;
    }
    std::unique_ptr<IInteractButton> Create(const char* /*sheet*/, const SInteractButtonSetup& setup) override {
        // Counts buttons over the maker's whole life, so a rebuilt row shows up as a higher
        // number: two rows of two buttons make 4.
        ++made;
        return std::make_unique<RecordedButton>(setup);
    }
    bool loaded = true;
    int made = 0;
};

// Holds one configuration that is passed to the components by address. Tests therefore change it
// before they call MakeInteractive, and it has to outlive every object made.
class CInteractiveComponentTest : public tests::ComponentWorldTest {
protected:
    void SetUp() override {
        ComponentWorldTest::SetUp();
        config.capsules.resize(1);
        config.capsules[0].length = 2.0f;
        config.capsules[0].radius = 1.0f;
        config.capsules[0].position = {0.0f, 0.0f, 1.0f};
        config.useNode = "use";
        config.usePressedNode = "pressed";
        config.usedNode = "used";
        config.enterSound = "in";
        config.useSound = "click";
    }
    // An object with "use", "pressed" and "used" nodes and the configuration (by default one capsule of radius 1
    // along Z at (0, 0, 1)).
    CInteractiveComponent* MakeInteractive(bool repeatable, bool minigame, const std::string& script = kInteractiveHooks,
                                           bool withConfig = true, bool withStates = false) {
        // From here on the field means the newest object. A test that calls this method twice
        // sends its messages and events to the second one, while a component pointer it kept still
        // belongs to the first.
        object = &MakeObject(3);
        object->SetId(kInteractiveId);
        // Small boxes around (0, 0, 1), where a touch in the middle of the screen picks them.
        for (const char* name : {"use", "pressed", "used", "button", "buttonDown", "attach"}) {
            const vantor::Ptr<vantor::scene::ISceneNode> child(
                new tests::BoxNode({{-0.2f, -0.2f, 0.8f}, {0.2f, 0.2f, 1.2f}}));
            child->setName(name);
            object->GetSceneNode()->addChild(child);
        }
        object->GetSceneNode()->updateAbsolutePositionTree(true);
        if (withStates) {
            // Written only when states are asked for; otherwise the pointer keeps its former
            // value, which is null if no object with states was made before. The order of the
            // names fixes the rows the tests compare with: Idle 0, EnterRange 1, InRange 2,
            // ExitRange 3, Interact 4.
            states = AddComponent<CStatesSetComponent>(
                *object, COMPONENT_STATE_SET, &Keep(States({"Idle", "EnterRange", "InRange", "ExitRange", "Interact"})));
        }
        CComponentInteractive& data = Keep(CComponentInteractive{});
        data.enabledAtStart = true;
        data.script = script.c_str();
        data.repeatable = repeatable;
        data.minigame = minigame;
        data.minigameFile = "board3.txt";
        auto* component = AddComponent<CInteractiveComponent>(*object, CInteractiveComponent::kTypeId, &data);
        if (withConfig) {
            // The configuration is given before Init, and the nodes it names were added above, so
            // both are in place when the object is initialised.
            component->SetConfiguration(&config, false, nullptr);
        }
        object->Init(nullptr);
        Subscribe(*object);
        return component;
    }
    // Reads the record the scripts keep. An empty string means that the script ran and no hook was
    // called, while "(none)" means that the global is not there at all.
    static std::string Hooks() {
        lua_State* state = CScriptManager::GetInstance()->GetState();
        lua_getglobal(state, "hooks");
        // Copied into a std::string before the pop, since Lua may free its own string once it is
        // off the stack.
        std::string text = lua_isstring(state, -1) ? lua_tostring(state, -1) : "(none)";
        lua_pop(state, 1);
        return text;
    }
    // Reports the end of a minigame the way the object hears of it, as an event. Posting alone is
    // not enough: the qualified call to EventManager's Update hands out the waiting event without
    // running the object's own update.
    void Minigame(bool won) {
        EvMinigame result;
        result.won = won ? 1 : 0;
        result.objectId = kInteractiveId;
        object->PostEvent(result);
        object->EventManager::Update();
    }
    // An upright capsule from height 0 to 2 with radius 0.5; only its distance along X varies.
    static SCapsule PlayerAt(float x) { return SCapsule{{x, 0.0f, 0.0f}, {x, 0.0f, 2.0f}, 0.5f}; }
    // A node that is missing counts as not shown, so the caller needs no null check.
    static bool Shown(const vantor::Ptr<vantor::scene::ISceneNode>& node) { return node && node->isVisible(); }
    // Looks the button up anew on each call, because a rebuilt row consists of new objects and an
    // old reference would dangle. The cast holds only while RecordedButtonMaker makes the buttons;
    // a bad index throws from at().
    RecordedButton& Button(const CInteractiveComponent& component, size_t index) {
        return static_cast<RecordedButton&>(*component.GetButtons().at(index));
    }

    SoundNames sound;
    CComponentInteractive_Global config;
    CGameObject* object = nullptr;
    CStatesSetComponent* states = nullptr;
};

TEST_F(CInteractiveComponentTest, TheUseVolumeIsItsCapsules) {
    CInteractiveComponent* component = MakeInteractive(false, false);
    // The radii 1 and 0.5 add up to a reach of 1.5 between the axes: 1.4 is inside and 1.6
    // outside.
    EXPECT_TRUE(component->ContainsCapsule(PlayerAt(1.4f)));
    EXPECT_FALSE(component->ContainsCapsule(PlayerAt(1.6f)));
    // The capsules follow their node.
    object->GetSceneNode()->setPosition({10.0f, 0.0f, 0.0f});
    object->GetSceneNode()->updateAbsolutePosition();
    component->Update(16);
    // With the node at 10 the player at 11 is 1 unit away and inside, though far outside the old
    // place.
    EXPECT_TRUE(component->ContainsCapsule(PlayerAt(11.0f)));

    config.capsules.clear();
    CInteractiveComponent* empty = MakeInteractive(false, false);
    // No capsules means no volume, even for a player standing right at the object.
    EXPECT_FALSE(empty->ContainsCapsule(PlayerAt(0.0f)));
}

// The object is repeatable and its script has OnEnter, so the missing configuration is the only
// thing left to stop the use.
TEST_F(CInteractiveComponentTest, WithoutItsConfigurationAnObjectIsNeverInRangeNorUsed) {
    CInteractiveComponent* component = MakeInteractive(true, false, kInteractiveHooks, false);
    EXPECT_FALSE(component->ContainsCapsule(PlayerAt(0.0f)));
    component->SetInRange(true, true);
    object->SendMessage(CInteractiveComponent::kMessageUse, nullptr);
    EXPECT_EQ(Hooks(), "");
}

// Uses each kind of object twice, then leaves and comes back. A one-shot object runs OnEnter once
// and offers nothing on return; a repeatable one and a minigame one run it both times and are
// offered again.
TEST_F(CInteractiveComponentTest, OneShotRepeatableAndMinigameObjectsArmTheirHooks) {
    struct Case {
        bool repeatable;
        bool minigame;
        const char* afterTwoUses;
        bool offersUseAgain;
    };
    for (const Case& c : {Case{false, false, "enter;", false}, Case{true, false, "enter;enter;", true},
                          Case{false, true, "enter;enter;", true}}) {
        // Loads the script afresh, which empties the record, so the expected text of a case holds
        // only its own two uses.
        CInteractiveComponent* component = MakeInteractive(c.repeatable, c.minigame);
        component->SetInRange(true, true);
        EXPECT_TRUE(component->GetUseNode()->isVisible()) << c.repeatable << c.minigame;
        object->SendMessage(CInteractiveComponent::kMessageUse, nullptr);
        object->SendMessage(CInteractiveComponent::kMessageUse, nullptr);
        EXPECT_EQ(Hooks(), c.afterTwoUses) << c.repeatable << c.minigame;
        component->SetInRange(false, true);
        component->SetInRange(true, true);
        EXPECT_EQ(component->GetUseNode()->isVisible(), c.offersUseAgain) << c.repeatable << c.minigame;
    }
}

TEST_F(CInteractiveComponentTest, AOneShotUseByAPeerLeavesTheUsedNodeShownAndNothingOffered) {
    CInteractiveComponent* component = MakeInteractive(false, false);
    component->SetInRange(true, true);
    // Stands for the use by another player: the hook still runs here, once, and the object is
    // spent as after a local use.
    component->SetUsed();
    EXPECT_EQ(Hooks(), "enter;");
    EXPECT_FALSE(component->GetUseNode()->isVisible());
    EXPECT_TRUE(component->GetUsedNode()->isVisible());
    component->SetInRange(false, true);
    // Leaving range hides the offer but not the used node, which marks the object as spent.
    EXPECT_TRUE(component->GetUsedNode()->isVisible());
}

TEST_F(CInteractiveComponentTest, AMinigameWinRunsOnceAndShowsTheUsedNodeALossRunsEveryTime) {
    // Leaves out OnEnter, so only the win hook can be the reason for the offer.
    const std::string noEnter = R"(
hooks = ""
function Obj77_OnMinigameWin() hooks = hooks .. "win;" end
function Obj77_OnMinigameLose() hooks = hooks .. "lose;" end
)";
    CInteractiveComponent* component = MakeInteractive(false, true, noEnter, true, true);
    component->SetInRange(true, true);
    EXPECT_TRUE(component->GetUseNode()->isVisible()) << "a minigame is offered even without OnEnter";
    Minigame(false);
    Minigame(false);
    Minigame(true);
    Minigame(true);
    // Of four results three are recorded: both losses, and the first win, which disarms the win
    // hook so that the second finds nothing to run.
    EXPECT_EQ(Hooks(), "lose;lose;win;");
    EXPECT_FALSE(component->IsWinArmed());
    EXPECT_TRUE(component->GetUsedNode()->isVisible());
    EXPECT_EQ(states->GetCurrentState(0), 4) << "Interact";
}

TEST_F(CInteractiveComponentTest, ADeadLocalPlayerCannotUseAMinigameObject) {
    CGameObject& player = MakeObject(15);
    auto* health = new CHealthComponent(&player);
    player.AddComponent(health);
    // Zero health makes the player dead; MakePlayer then makes this object the local player, whom
    // the use is checked against.
    health->SetHealth(0.0f);
    MakePlayer(player);
    MakeInteractive(false, true);
    object->SendMessage(CInteractiveComponent::kMessageUse, nullptr);
    EXPECT_EQ(Hooks(), "");
    // The configuration names a use sound, so silence shows that the use was refused before any of
    // its effects.
    EXPECT_TRUE(sound.played.empty());
}

TEST_F(CInteractiveComponentTest, EnteringAndLeavingSwitchTheRangeStatesAndUseOnEnterUsesAtOnce) {
    CInteractiveComponent* component = MakeInteractive(true, false, kInteractiveHooks, true, true);
    component->SetInRange(true, true);
    EXPECT_EQ(states->GetCurrentState(0), 1) << "EnterRange";
    EXPECT_EQ(sound.played, std::vector<std::string>{"in"});
    // Puts the state set into InRange by hand, as nothing here runs it through the entering state.
    // Leaving then has to move it on to ExitRange.
    states->SetState(0, 2, 0, -1);
    component->SetInRange(false, true);
    EXPECT_EQ(states->GetCurrentState(0), 3) << "ExitRange";

    // Changed after the first object is done with; the second is made with it and takes its use
    // from SetInRange alone, with no message sent.
    config.useOnEnter = true;
    CInteractiveComponent* onEnter = MakeInteractive(true, false);
    onEnter->SetInRange(true, true);
    EXPECT_EQ(Hooks(), "enter;");
    EXPECT_FALSE(onEnter->GetUseNode()->isVisible()) << "no interface";
}

// Two players enter and leave one after the other. The first to go, the remote one, must change
// neither the state nor the offer; only when the second goes does the object switch to ExitRange
// and hide its node.
TEST_F(CInteractiveComponentTest, InASessionTheObjectLeavesRangeOnlyWithTheLastPlayer) {
    InteractiveSession session;
    ASSERT_TRUE(GameMpManager::IsMultiplayerGame());
    CInteractiveComponent* component = MakeInteractive(true, false, kInteractiveHooks, true, true);
    component->SetInRange(true, false); // a remote player
    component->SetInRange(true, true);  // the local player
    states->SetState(0, 2, 0, -1);      // "InRange", by the state set's own transition
    component->SetInRange(false, false);
    EXPECT_EQ(states->GetCurrentState(0), 2);
    EXPECT_TRUE(component->GetUseNode()->isVisible());
    component->SetInRange(false, true);
    EXPECT_EQ(states->GetCurrentState(0), 3) << "ExitRange";
    EXPECT_FALSE(component->GetUseNode()->isVisible());
}

TEST_F(CInteractiveComponentTest, SwitchingOffInRangeHidesEveryNode) {
    CInteractiveComponent* component = MakeInteractive(true, false);
    component->SetInRange(true, true);
    // Switched off without leaving range first, so the hiding has to come from SetEnabled itself.
    component->SetEnabled(false);
    EXPECT_FALSE(component->GetUseNode()->isVisible());
    EXPECT_FALSE(component->GetUsedNode()->isVisible());
}

TEST_F(CInteractiveComponentTest, TheCheckpointHoldsTheStateRowAndBothArmedFlags) {
    CInteractiveComponent* component = MakeInteractive(false, false);
    object->SendMessage(CInteractiveComponent::kMessageUse, nullptr);
    CDataStream stream(8);
    component->SaveState(stream);
    // Six bytes: the state row as a four-byte integer, here -1 because the object has no state
    // set, then OnEnter's armed flag, 0 after the use, then the win flag, still 1. The length is
    // passed because the text contains a zero byte, at which a plain literal would end.
    EXPECT_EQ(std::string(stream.GetData(), static_cast<size_t>(stream.GetSize())),
              std::string("\xff\xff\xff\xff\x00\x01", 6));

    CInteractiveComponent* restored = MakeInteractive(false, false, kInteractiveHooks, true, true);
    CDataStream saved(8);
    // Written in the order LoadState reads: row, enter flag, win flag. The row 3 differs from a
    // fresh object's state, and both zeros differ from its armed flags.
    saved.WriteInt(3);
    saved.WriteByte(0);
    saved.WriteByte(0);
    // Goes back to the start; reading would otherwise begin behind the bytes just written.
    saved.SetPosition(0);
    restored->LoadState(saved);
    EXPECT_EQ(states->GetCurrentState(0), 3);
    EXPECT_FALSE(restored->IsEnterArmed());
    EXPECT_FALSE(restored->IsWinArmed());
}

// A camera 10 units above the object looking down at it, over an 800 x 600 screen: the middle of the screen
// is over the object's nodes, the corner beside them.
class CInteractiveTouchTest : public CInteractiveComponentTest {
protected:
    static constexpr int32_t kMiddleX = 400;
    static constexpr int32_t kMiddleY = 300;

    void SetUp() override {
        CInteractiveComponentTest::SetUp();
        // The null driver draws nothing but gives the screen its size, which touch positions are
        // measured against.
        driver = vantor::Ptr<vantor::video::IVideoDriver>(new vantor::video::CNullDriver(nullptr, {800, 600}));
        culler = vantor::Ptr<vantor::scene::CSceneGraphCuller>(new vantor::scene::CSceneGraphCuller);
        scene = vantor::Ptr<vantor::scene::CSceneManager>(new vantor::scene::CSceneManager(driver.get(), nullptr,
                                                                                         culler.get()));
        const vantor::Ptr<vantor::scene::CCameraSceneNode> camera(
            new vantor::scene::CCameraSceneNode(-1, {0.0f, 0.0f, 10.0f}, {0.0f, 0.0f, 0.0f}));
        scene->getRootSceneNode()->addChild(camera);
        // No frame is rendered in these tests, so the camera's position and then its view matrix
        // are brought up to date by hand before a touch is turned into a pick.
        camera->updateAbsolutePositionTree(false);
        camera->recalculateViewMatrix();
        scene->setActiveCamera(camera);
        SetSceneManager(scene.get());
    }
    void TearDown() override {
        // The global pointer is cleared first, so nothing reaches the scene while it is emptied
        // and the world is taken down.
        SetSceneManager(nullptr);
        scene->getRootSceneNode()->removeAll();
        CInteractiveComponentTest::TearDown();
    }
    // Presses over the nodes and releases at the given X with the same touch number, which a
    // release needs to count. With kMiddleX it is a full tap, with another X the finger can slide
    // off.
    void Tap(CInteractiveComponent& component, int32_t releaseX, int32_t touch = 5) {
        component.HandleTouch(kMiddleX, kMiddleY, true, touch);
        component.HandleTouch(releaseX, kMiddleY, false, touch);
    }

    vantor::Ptr<vantor::video::IVideoDriver> driver;
    vantor::Ptr<vantor::scene::CSceneGraphCuller> culler;
    vantor::Ptr<vantor::scene::CSceneManager> scene;
};

TEST_F(CInteractiveTouchTest, TheUseNodeIsUsedByATouchReleasedOverItOnly) {
    CInteractiveComponent* component = MakeInteractive(false, false);
    component->SetInRange(true, true);
    // Pressed: the pressed node stands in for the use node; another touch's release changes nothing.
    component->HandleTouch(kMiddleX, kMiddleY, true, 5);
    EXPECT_FALSE(Shown(component->GetUseNode()));
    EXPECT_TRUE(Shown(component->GetUsePressedNode()));
    component->HandleTouch(kMiddleX, kMiddleY, false, 6);
    EXPECT_TRUE(Shown(component->GetUsePressedNode()));
    // Released beside it: restored, nothing used.
    component->HandleTouch(10, 10, false, 5);
    EXPECT_TRUE(Shown(component->GetUseNode()));
    EXPECT_FALSE(Shown(component->GetUsePressedNode()));
    EXPECT_EQ(Hooks(), "");
    // A press beside it holds nothing.
    component->HandleTouch(10, 10, true, 7);
    EXPECT_TRUE(Shown(component->GetUseNode()));
    // Released over it: a one-shot use shows the used node for good.
    Tap(*component, kMiddleX);
    EXPECT_EQ(Hooks(), "enter;");
    EXPECT_TRUE(Shown(component->GetUsedNode()));
    EXPECT_FALSE(Shown(component->GetUseNode()));
    Tap(*component, kMiddleX);
    EXPECT_EQ(Hooks(), "enter;") << "a used-up object takes no more touches";
}

TEST_F(CInteractiveTouchTest, AButtonNodeStartsOnEnterWithItsIndexOnEveryUse) {
    config.useNode = "";
    config.buttonNodes.resize(2);
    // No node has this name, yet the entry keeps its place in the list: the second entry reports
    // index 1, as the expected "button1;" shows.
    config.buttonNodes[0].node = "missing";
    config.buttonNodes[1].node = "button";
    config.buttonNodes[1].pressedNode = "buttonDown";
    const std::string hooks = "hooks = \"\"\nfunction Obj77_OnEnter(i) hooks = hooks .. \"button\" .. i .. \";\" end\n";
    // Neither repeatable nor a minigame, so a use through the use node would work only once; the
    // two taps below both count.
    CInteractiveComponent* component = MakeInteractive(false, false, hooks, true, true);
    component->SetInRange(true, true);
    const vantor::Ptr<vantor::scene::ISceneNode> button = object->GetSceneNode()->getSceneNodeFromName("button");
    const vantor::Ptr<vantor::scene::ISceneNode> down = object->GetSceneNode()->getSceneNodeFromName("buttonDown");
    EXPECT_TRUE(Shown(button));
    component->HandleTouch(kMiddleX, kMiddleY, true, 5);
    EXPECT_FALSE(Shown(button));
    EXPECT_TRUE(Shown(down));
    component->HandleTouch(10, 10, false, 5);
    EXPECT_TRUE(Shown(button));
    EXPECT_FALSE(Shown(down));
    // A release beside the node only brings the normal node back.
    EXPECT_EQ(Hooks(), "");
    Tap(*component, kMiddleX);
    Tap(*component, kMiddleX);
    EXPECT_EQ(Hooks(), "button1;button1;") << "a button node does not disarm OnEnter";
    EXPECT_EQ(states->GetCurrentState(0), 4) << "Interact";
}

TEST_F(CInteractiveTouchTest, WithoutACameraATouchPicksNothing) {
    CInteractiveComponent* component = MakeInteractive(true, false);
    component->SetInRange(true, true);
    // Removed after the object was entered and offered its use node, so the failed pick is the
    // only reason the taps do nothing.
    scene->setActiveCamera(nullptr);
    Tap(*component, kMiddleX);
    EXPECT_TRUE(Shown(component->GetUseNode()));
    EXPECT_EQ(Hooks(), "");
}

TEST_F(CInteractiveComponentTest, TheAttachNodeGivesThePlayersPlaceAndDirection) {
    config.attachNode = "attach";
    CInteractiveComponent* component = MakeInteractive(true, false);
    const vantor::Ptr<vantor::scene::ISceneNode> attach = object->GetSceneNode()->getSceneNodeFromName("attach");
    // Moved after the object was initialised, so the results below show that the getters read the
    // node as it is now and not a value stored earlier.
    attach->setPosition({1.0f, 2.0f, 3.0f});
    // A quarter turn about Z takes the node's Y axis to -X.
    attach->setRotation(vantor::core::quaternion(0.0f, 0.0f, 0.70710678f, 0.70710678f));
    object->GetSceneNode()->updateAbsolutePositionTree(true);
    const vector3df position = component->GetAttachPosition();
    EXPECT_NEAR(position.X, 1.0f, 1e-5f);
    EXPECT_NEAR(position.Y, 2.0f, 1e-5f);
    EXPECT_NEAR(position.Z, 3.0f, 1e-5f);
    const vector3df direction = component->GetAttachDirection();
    // The absolute value accepts the X axis in either direction; the position needs no such care,
    // as the object is at the origin and local equals world.
    EXPECT_NEAR(std::fabs(direction.X), 1.0f, 1e-5f);
    EXPECT_NEAR(direction.Y, 0.0f, 1e-5f);
    EXPECT_NEAR(direction.Z, 0.0f, 1e-5f);
}

TEST_F(CInteractiveComponentTest, TheUseButtonIsShownOnlyForAnObjectWithoutNodesOrButtons) {
    // With neither a use node nor buttons in the configuration, the level's common use button is
    // what remains to offer the use.
    config.useNode = "";
    CInteractiveComponent* component = MakeInteractive(true, false);
    component->SetInRange(true, false);
    EXPECT_FALSE(level.IsUseButtonShown()) << "a remote player shows nothing";
    component->SetInRange(true, true);
    EXPECT_TRUE(level.IsUseButtonShown());
    component->SetInRange(false, true);
    EXPECT_FALSE(level.IsUseButtonShown());
}

TEST_F(CInteractiveComponentTest, ASlotChangeInRangeRefreshesTheUseButton) {
    config.useNode = "";
    CInteractiveComponent* component = MakeInteractive(true, false);
    // All slots are taken before the player enters, so the button that appears below can only come
    // from the slot change.
    component->SetAllSlotsAvailable(false);
    component->SetInRange(true, true);
    component->SetSlotAvailable(1, true);
    EXPECT_TRUE(level.IsUseButtonShown()) << "a freed slot offers the use again";
    component->SetSlotAvailable(1, false);
    EXPECT_FALSE(level.IsUseButtonShown()) << "no slot left: the prompt goes";
    EXPECT_EQ(component->GetSlotBits(), 0u);
    component->SetSlotAvailable(40, true);
    EXPECT_EQ(component->GetSlotBits(), 0u) << "a slot past the bits changes nothing";
    component->SetInRange(false, true);
    // The slot becomes available, but the prompt depends on the player being in range as well.
    component->SetSlotAvailable(0, true);
    EXPECT_FALSE(level.IsUseButtonShown()) << "out of range nothing is shown";
}

class CInteractiveButtonsTest : public CInteractiveComponentTest {
protected:
    void SetUp() override {
        CInteractiveComponentTest::SetUp();
        // The screen size is global, so it is saved here and put back in TearDown; later tests
        // would otherwise run with this one.
        savedWidth = ScreenWidth;
        savedHeight = ScreenHeight;
        ScreenWidth = 960; // a screen scale of 2
        ScreenHeight = 640;
        config.useNode = "";
        config.buttons.resize(2);
        // In order: frame, pressed frame, enabled. The second button starts disabled so that the
        // tests can tell the two apart.
        config.buttons[0] = {4, 14, true};
        config.buttons[1] = {6, 16, false};
    }
    void TearDown() override {
        ScreenWidth = savedWidth;
        ScreenHeight = savedHeight;
        CInteractiveComponentTest::TearDown();
    }
    // Records the index passed to OnEnter, so activating the second button leaves "b1;".
    const std::string buttonHooks = "hooks = \"\"\nfunction Obj77_OnEnter(i) hooks = hooks .. \"b\" .. i .. \";\" end\n";
    RecordedButtonMaker maker;
    int32_t savedWidth = 0;
    int32_t savedHeight = 0;
};

TEST_F(CInteractiveButtonsTest, TheButtonsMakeACentredRowBelowTheMiddleOfTheScreen) {
    CInteractiveComponent* component = MakeInteractive(true, false, buttonHooks);
    component->SetInRange(true, true);
    EXPECT_FALSE(level.IsUseButtonShown());
    ASSERT_EQ(component->GetButtons().size(), 2u);
    // Spacing 2 x 30 = 60; widths 40 and 60; total 220; first x = 40 / 2 + (60 - 220 + 960) / 2 = 420;
    // y = 640 / 2 + 2 x 100 = 520.
    EXPECT_EQ(Button(*component, 0).setup.x, 420);
    // One width of the first button and one spacing further on: 420 + 40 + 60 = 520.
    EXPECT_EQ(Button(*component, 1).setup.x, 520);
    EXPECT_EQ(Button(*component, 0).setup.y, 520);
    EXPECT_EQ(Button(*component, 1).setup.frame, 6);
    EXPECT_EQ(Button(*component, 1).setup.pressedFrame, 16);
    EXPECT_EQ(Button(*component, 0).setup.layout, 34);
    EXPECT_TRUE(Button(*component, 0).enabled);
    EXPECT_FALSE(Button(*component, 1).enabled);
    EXPECT_EQ(Button(*component, 0).userValue, 1);
    // Only enabled buttons are drawn.
    component->DrawButtons(3);
    EXPECT_EQ(Button(*component, 0).draws, std::vector<int32_t>{3});
    EXPECT_TRUE(Button(*component, 1).draws.empty());
    // Enabling one rebuilds the row; enabling all does not.
    component->SetButtonEnabled(1, true);
    EXPECT_EQ(maker.made, 4);
    EXPECT_TRUE(Button(*component, 1).enabled);
    // An index past the two buttons is ignored and must not cause another rebuild, which the count
    // of 4 confirms.
    component->SetButtonEnabled(7, true); // no such button
    component->SetAllButtonsEnabled(false);
    EXPECT_EQ(maker.made, 4);
    // The flags change although the row was not built again.
    EXPECT_EQ(component->GetButtonsEnabled(), (std::vector<bool>{false, false}));
    component->SetInRange(false, true);
    EXPECT_TRUE(component->GetButtons().empty());
}

TEST_F(CInteractiveButtonsTest, AnActivatedButtonStartsOnEnterWithItsIndexAndRemovesTheRow) {
    CInteractiveComponent* component = MakeInteractive(true, false, buttonHooks);
    component->SetInRange(true, true);
    // Set on the button directly; the next Update asks each button and finds it.
    Button(*component, 1).activated = true;
    component->Update(16);
    EXPECT_EQ(Hooks(), "b1;");
    EXPECT_TRUE(component->GetButtons().empty());

    // Without OnEnter (a minigame object offers its row for its OnMinigameWin) the activation is passed over
    // and the row stays.
    CInteractiveComponent* silent =
        MakeInteractive(false, true, "hooks = \"\"\nObj77_OnEnter = nil\nfunction Obj77_OnMinigameWin() hooks = \"win\" end\n");
    // The script of this object sets OnEnter to nil because the Lua state is shared: the function
    // defined for the previous object would otherwise still be there and would run.
    silent->SetInRange(true, true);
    Button(*silent, 0).activated = true;
    silent->Update(16);
    EXPECT_EQ(silent->GetButtons().size(), 2u);
    // The second button was updated too, so passing over the first one's activation does not end
    // the loop.
    EXPECT_EQ(Button(*silent, 1).updates, 1);

    // A sheet that is not loaded shows no row.
    maker.loaded = false;
    CInteractiveComponent* unloaded = MakeInteractive(true, false, buttonHooks);
    unloaded->SetInRange(true, true);
    EXPECT_TRUE(unloaded->GetButtons().empty());
}

TEST_F(CInteractiveButtonsTest, InASessionOnlyTheLeavingDeviceRemovesItsRow) {
    InteractiveSession session;
    CInteractiveComponent* component = MakeInteractive(true, false, buttonHooks);
    component->SetInRange(true, false);
    component->SetInRange(true, true);
    // The remote player is still in range, so the object is not left by everyone. The row belongs
    // to this device's player alone and goes at once.
    component->SetInRange(false, true);
    EXPECT_TRUE(component->GetButtons().empty());
}

TEST_F(CInteractiveComponentTest, AMinigameUsePushesTheMinigameWithItsBoard) {
    MinigameHost host;
    SetLevelHost(&host);
    MakeInteractive(false, true);
    object->SendMessage(CInteractiveComponent::kMessageUse, nullptr);
    // Cleared before the ASSERT, which returns from the test when it fails and would leave the
    // level with a pointer to a destroyed host.
    SetLevelHost(nullptr);
    ASSERT_EQ(host.pushed.size(), 1u);
    EXPECT_EQ(host.pushed[0].first, kInteractiveId);
    EXPECT_EQ(host.pushed[0].second, "board3.txt");
}

TEST_F(CInteractiveComponentTest, UsesAndReleasesAreToldToThePeersAndTheirsApplied) {
    InteractiveSession session;
    config.notifyNetwork = true;
    CInteractiveComponent* component = MakeInteractive(true, false);
    object->SendMessage(CInteractiveComponent::kMessageUse, nullptr);
    object->SendMessage(CInteractiveComponent::kMessageRelease, nullptr);
    const uint8_t me = static_cast<uint8_t>(session.GetMyPlayerId());
    // Two messages of seven bytes: 106, the object id with its highest byte first, 0 for a use or
    // 1 for a release, and the player. The hooks below show that a local release also runs OnExit.
    EXPECT_EQ(session.GetBroadcastPacket(), (std::vector<uint8_t>{106, 0, 0, 0, 77, 0, me, 106, 0, 0, 0, 77, 1, me}));
    EXPECT_EQ(Hooks(), "enter;exit;");

    // A peer's use reaches the object; passing it on to the other players is the dispatch pass's work.
    session.ResetOutgoingPacket();
    for (auto it = objects.begin(); it != objects.end(); ++it) {
        if (it->get() == object) {
            // The handler finds the object by its id through the level, so the object moves there.
            // release() gives it up without deleting it, and only then is the empty entry erased;
            // the iterator is invalid after that, hence the break.
            level.GetZoneManager()->AddGlobalObject(it->release());
            objects.erase(it);
            break;
        }
    }
    const uint8_t use[] = {106, 0, 0, 0, 77, 0, 3};
    EXPECT_TRUE(session.HandleInteractMessage(use, sizeof use));
    EXPECT_EQ(Hooks(), "enter;exit;enter;");
    EXPECT_TRUE(session.GetBroadcastPacket().empty());
    const uint8_t release[] = {106, 0, 0, 0, 77, 1, 3};
    EXPECT_TRUE(session.HandleInteractMessage(release, sizeof release));
    EXPECT_EQ(Hooks(), "enter;exit;enter;") << "a peer's release runs nothing here";
    // Cut short, another flag, an unknown object: refused.
    const uint8_t flag[] = {106, 0, 0, 0, 77, 2, 3};
    // Well formed, but no object has the id 78.
    const uint8_t unknown[] = {106, 0, 0, 0, 78, 0, 3};
    // One byte short, six instead of seven, with contents that were accepted above.
    EXPECT_FALSE(session.HandleInteractMessage(use, sizeof use - 1));
    EXPECT_FALSE(session.HandleInteractMessage(flag, sizeof flag));
    EXPECT_FALSE(session.HandleInteractMessage(unknown, sizeof unknown));
    (void)component;
}

} // namespace
