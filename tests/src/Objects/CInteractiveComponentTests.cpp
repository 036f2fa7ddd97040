// Interactive objects: the use volume, the hooks and their arming per kind (one-shot, repeatable,
// minigame), the use node, the state set's range states, switching off in range, the checkpoint record, and
// an object without its configuration record.
#include "Objects/CInteractiveComponent.h"

#include "Anim/CStatesSetComponent.h"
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

#include <gtest/gtest.h>

#include <lua.hpp>

#include <memory>
#include <string>
#include <vector>

namespace {

using vantor::core::vector3df;

constexpr int32_t kInteractiveId = 77;

const char* const kInteractiveHooks = R"(
hooks = ""
function Obj77_OnEnter() hooks = hooks .. "enter;" end
function Obj77_OnExit() hooks = hooks .. "exit;" end
function Obj77_OnMinigameWin() hooks = hooks .. "win;" end
function Obj77_OnMinigameLose() hooks = hooks .. "lose;" end
)";

class SoundNames : public CSoundManager {
public:
    void PlaySound3DByName(const std::string& fileName, const vector3df& /*position*/, int /*flags*/) override {
        played.push_back(fileName);
    }
    std::vector<std::string> played;
};

// A multiplayer session over a local transport.
class InteractiveSession : public GameMpManager {
public:
    InteractiveSession() { m_transport = std::make_unique<Comms>(true); }
};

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
        object = &MakeObject(3);
        object->SetId(kInteractiveId);
        for (const char* name : {"use", "pressed", "used"}) {
            const vantor::Ptr<vantor::scene::ISceneNode> child(new vantor::scene::CEmptySceneNode(0));
            child->setName(name);
            object->GetSceneNode()->addChild(child);
        }
        if (withStates) {
            states = AddComponent<CStatesSetComponent>(
                *object, COMPONENT_STATE_SET, &Keep(States({"Idle", "EnterRange", "InRange", "ExitRange", "Interact"})));
        }
        CComponentInteractive& data = Keep(CComponentInteractive{});
        data.enabledAtStart = true;
        data.script = script.c_str();
        data.repeatable = repeatable;
        data.minigame = minigame;
        auto* component = AddComponent<CInteractiveComponent>(*object, CInteractiveComponent::kTypeId, &data);
        if (withConfig) {
            component->SetConfiguration(&config, false, nullptr);
        }
        object->Init(nullptr);
        Subscribe(*object);
        return component;
    }
    static std::string Hooks() {
        lua_State* state = CScriptManager::GetInstance()->GetState();
        lua_getglobal(state, "hooks");
        std::string text = lua_isstring(state, -1) ? lua_tostring(state, -1) : "(none)";
        lua_pop(state, 1);
        return text;
    }
    void Minigame(bool won) {
        EvMinigame result;
        result.won = won ? 1 : 0;
        result.objectId = kInteractiveId;
        object->PostEvent(result);
        object->EventManager::Update();
    }
    static SCapsule PlayerAt(float x) { return SCapsule{{x, 0.0f, 0.0f}, {x, 0.0f, 2.0f}, 0.5f}; }

    SoundNames sound;
    CComponentInteractive_Global config;
    CGameObject* object = nullptr;
    CStatesSetComponent* states = nullptr;
};

TEST_F(CInteractiveComponentTest, TheUseVolumeIsItsCapsules) {
    CInteractiveComponent* component = MakeInteractive(false, false);
    EXPECT_TRUE(component->ContainsCapsule(PlayerAt(1.4f)));
    EXPECT_FALSE(component->ContainsCapsule(PlayerAt(1.6f)));
    // The capsules follow their node.
    object->GetSceneNode()->setPosition({10.0f, 0.0f, 0.0f});
    object->GetSceneNode()->updateAbsolutePosition();
    component->Update(16);
    EXPECT_TRUE(component->ContainsCapsule(PlayerAt(11.0f)));

    config.capsules.clear();
    CInteractiveComponent* empty = MakeInteractive(false, false);
    EXPECT_FALSE(empty->ContainsCapsule(PlayerAt(0.0f)));
}

TEST_F(CInteractiveComponentTest, WithoutItsConfigurationAnObjectIsNeverInRangeNorUsed) {
    CInteractiveComponent* component = MakeInteractive(true, false, kInteractiveHooks, false);
    EXPECT_FALSE(component->ContainsCapsule(PlayerAt(0.0f)));
    component->SetInRange(true, true);
    object->SendMessage(CInteractiveComponent::kMessageUse, nullptr);
    EXPECT_EQ(Hooks(), "");
}

TEST_F(CInteractiveComponentTest, OneShotRepeatableAndMinigameObjectsArmTheirHooks) {
    struct Case {
        bool repeatable;
        bool minigame;
        const char* afterTwoUses;
        bool offersUseAgain;
    };
    for (const Case& c : {Case{false, false, "enter;", false}, Case{true, false, "enter;enter;", true},
                          Case{false, true, "enter;enter;", true}}) {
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
    component->OnRemoteUse();
    EXPECT_EQ(Hooks(), "enter;");
    EXPECT_FALSE(component->GetUseNode()->isVisible());
    EXPECT_TRUE(component->GetUsedNode()->isVisible());
    component->SetInRange(false, true);
    EXPECT_TRUE(component->GetUsedNode()->isVisible());
}

TEST_F(CInteractiveComponentTest, AMinigameWinRunsOnceAndShowsTheUsedNodeALossRunsEveryTime) {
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
    EXPECT_EQ(Hooks(), "lose;lose;win;");
    EXPECT_FALSE(component->IsWinArmed());
    EXPECT_TRUE(component->GetUsedNode()->isVisible());
    EXPECT_EQ(states->GetCurrentState(0), 4) << "Interact";
}

TEST_F(CInteractiveComponentTest, ADeadLocalPlayerCannotUseAMinigameObject) {
    CGameObject& player = MakeObject(15);
    auto* health = new CHealthComponent(&player);
    player.AddComponent(health);
    health->SetHealth(0.0f);
    MakePlayer(player);
    MakeInteractive(false, true);
    object->SendMessage(CInteractiveComponent::kMessageUse, nullptr);
    EXPECT_EQ(Hooks(), "");
    EXPECT_TRUE(sound.played.empty());
}

TEST_F(CInteractiveComponentTest, EnteringAndLeavingSwitchTheRangeStatesAndUseOnEnterUsesAtOnce) {
    CInteractiveComponent* component = MakeInteractive(true, false, kInteractiveHooks, true, true);
    component->SetInRange(true, true);
    EXPECT_EQ(states->GetCurrentState(0), 1) << "EnterRange";
    EXPECT_EQ(sound.played, std::vector<std::string>{"in"});
    states->SetState(0, 2, 0, -1);
    component->SetInRange(false, true);
    EXPECT_EQ(states->GetCurrentState(0), 3) << "ExitRange";

    config.useOnEnter = true;
    CInteractiveComponent* onEnter = MakeInteractive(true, false);
    onEnter->SetInRange(true, true);
    EXPECT_EQ(Hooks(), "enter;");
    EXPECT_FALSE(onEnter->GetUseNode()->isVisible()) << "no interface";
}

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
    component->SetEnabled(false);
    EXPECT_FALSE(component->GetUseNode()->isVisible());
    EXPECT_FALSE(component->GetUsedNode()->isVisible());
}

TEST_F(CInteractiveComponentTest, TheCheckpointHoldsTheStateRowAndBothArmedFlags) {
    CInteractiveComponent* component = MakeInteractive(false, false);
    object->SendMessage(CInteractiveComponent::kMessageUse, nullptr);
    CDataStream stream(8);
    component->SaveState(stream);
    EXPECT_EQ(std::string(stream.GetData(), static_cast<size_t>(stream.GetSize())),
              std::string("\xff\xff\xff\xff\x00\x01", 6));

    CInteractiveComponent* restored = MakeInteractive(false, false, kInteractiveHooks, true, true);
    CDataStream saved(8);
    saved.WriteInt(3);
    saved.WriteByte(0);
    saved.WriteByte(0);
    saved.SetPosition(0);
    restored->LoadState(saved);
    EXPECT_EQ(states->GetCurrentState(0), 3);
    EXPECT_FALSE(restored->IsEnterArmed());
    EXPECT_FALSE(restored->IsWinArmed());
}

} // namespace
