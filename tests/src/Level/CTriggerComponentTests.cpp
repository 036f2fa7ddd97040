// Trigger volumes: how activators' movements are classified and which hooks run, run counts, activators
// by mask, the lifetimes of what hooks delete (the suite runs under AddressSanitizer in CI), the checkpoint
// record and the host's deferred hook in a multiplayer session.
#include "Level/CTriggerComponent.h"

#include "AI/CAIController.h"
#include "Data/CDataStream.h"
#include "GameThread/GameTime.h"
#include "Level/CTriggerBox.h"
#include "Level/CTriggerCylinder.h"
#include "Level/CZone.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/Records/CComponentActorsCollision.h"
#include "Objects/Records/CComponentBuiltinBox.h"
#include "Objects/Records/CComponentBuiltinCylinder.h"
#include "Objects/Records/CComponentTrigger.h"
#include "Script/CScriptManager.h"

#include "tests/src/Multiplayer/LoopbackSession.h"
#include "tests/src/Objects/ComponentWorldFixture.h"

#include "platform/app/RunLoopClock.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <memory>
#include <string>
#include <vector>

namespace {

using vantor::core::vector3df;

constexpr int32_t kTriggerId = 300;

// Every hook appends "<kind>:<activator id>;" to the global "hooks".
const char* const kAllHooks = R"(
hooks = ""
function Obj300_OnEnter(id) hooks = hooks .. "enter:" .. id .. ";" end
function Obj300_OnExit(id) hooks = hooks .. "exit:" .. id .. ";" end
function Obj300_WhileIn(id) hooks = hooks .. "in:" .. id .. ";" end
function Obj300_WhileOut(id) hooks = hooks .. "out:" .. id .. ";" end
)";

class CTriggerComponentTest : public tests::ComponentWorldTest {
protected:
    void TearDown() override {
        level.GetZoneManager()->Clear();
        ComponentWorldTest::TearDown();
    }
    // A trigger object with the record and a builtin box (w, d, h) or cylinder (radius, height).
    CTriggerComponent* MakeTrigger(const CComponentTrigger& record, bool cylinder = false,
                                   const vector3df& size = {4.0f, 4.0f, 2.0f}) {
        triggerObject = &MakeObject(2);
        if (cylinder) {
            CComponentBuiltinCylinder shape;
            shape.radius = size.X;
            shape.height = size.Z;
            AddComponent(*triggerObject, CComponentBuiltinCylinder::kTypeId, &Keep(shape));
        } else {
            CComponentBuiltinBox shape;
            shape.sizeX = size.X;
            shape.sizeY = size.Y;
            shape.height = size.Z;
            AddComponent(*triggerObject, CComponentBuiltinBox::kTypeId, &Keep(shape));
        }
        auto* trigger = AddComponent<CTriggerComponent>(*triggerObject, CTriggerComponent::kTypeId, &Keep(record));
        triggerObject->Init(nullptr);
        return trigger;
    }
    static CComponentTrigger Record(const std::string& script = kAllHooks) {
        CComponentTrigger record;
        record.id = kTriggerId;
        record.script = script.c_str();
        record.targetId = -1;
        return record;
    }
    // An activator owned by the test at the point.
    CGameObject& MakeActivator(const vector3df& at, int32_t id = 7) {
        CGameObject& object = MakeObject(3);
        object.SetId(id);
        object.SetPosition(at);
        object.PreUpdate();
        object.SetActive(true);
        return object;
    }
    // The activator moves from one point to another within one frame.
    static void Move(CGameObject& object, const vector3df& from, const vector3df& to) {
        object.SetPosition(from);
        object.PreUpdate();
        object.SetPosition(to);
    }
    // Hands an object made by MakeObject over to a new zone of the level, which owns and deletes it from then
    // on; the level's lookups find it there.
    CZone& GiveToZone(CGameObject& object) {
        for (std::unique_ptr<CGameObject>& owned : objects) {
            if (owned.get() == &object) {
                owned.release();
            }
        }
        auto* zone = new CZone;
        level.GetZoneManager()->AddZone(zone);
        object.SetZone(zone);
        zone->ApplyPendingObjects();
        return *zone;
    }
    static std::string Hooks() {
        lua_State* state = CScriptManager::GetInstance()->GetState();
        lua_getglobal(state, "hooks");
        std::string text = lua_isstring(state, -1) ? lua_tostring(state, -1) : "(none)";
        lua_pop(state, 1);
        return text;
    }
    static void ClearHooks() {
        const std::string text = "hooks = ''";
        CScriptManager::GetInstance()->LoadChunk(text.data(), text.size(), "test", true);
    }

    CGameObject* triggerObject = nullptr;
};

TEST_F(CTriggerComponentTest, TheRecordReadsItsNineteenFieldsInOrder) {
    CComponentTrigger record = Record("x = 1");
    record.position = {1, 2, 3};
    record.rotation = {0, 0, 90};
    record.scale = {2, 2, 2};
    record.runCount = 3;
    record.activatorKind = 1;
    record.targetId = 55;
    record.mask = 0x42;
    record.synchronised = true;
    record.playerSelector = 2;
    record.delayed = true;
    CDataStream stream(256);
    record.Write(stream);
    // id, 9 floats, run count, flag, string (count + 5 chars of 4 bytes), kind, target, mask, flag,
    // selector, flag.
    EXPECT_EQ(stream.GetSize(), 4 + 36 + 4 + 1 + (4 + 5 * 4) + 4 + 4 + 4 + 1 + 4 + 1);
    const auto* bytes = reinterpret_cast<const uint8_t*>(stream.GetData());
    EXPECT_EQ(bytes[3], kTriggerId & 0xFF);
    EXPECT_EQ(bytes[2], kTriggerId >> 8);
    // position x = 1.0f big-endian.
    EXPECT_EQ(bytes[4], 0x3F);
    EXPECT_EQ(bytes[5], 0x80);
    stream.SetPosition(0);
    CComponentTrigger read;
    read.Read(stream);
    EXPECT_FALSE(stream.HasOverrun());
    EXPECT_EQ(read.id, kTriggerId);
    EXPECT_EQ(read.rotation.Z, 90.0f);
    EXPECT_EQ(read.runCount, 3);
    EXPECT_EQ(read.script, "x = 1");
    EXPECT_EQ(read.targetId, 55);
    EXPECT_EQ(read.mask, 0x42);
    EXPECT_TRUE(read.synchronised);
    EXPECT_EQ(read.playerSelector, 2);
    EXPECT_TRUE(read.delayed);
}

TEST_F(CTriggerComponentTest, CreateDataPlacesTheOwnerAndFindsTheHooksItsScriptDefines) {
    CComponentTrigger record = Record("function Obj300_OnEnter() end function Obj300_WhileOut() end");
    record.position = {5, 6, 7};
    record.initiallyActive = false;
    CTriggerComponent* trigger = MakeTrigger(record);
    EXPECT_EQ(triggerObject->GetId(), kTriggerId);
    EXPECT_EQ(triggerObject->GetPosition(), vector3df(5, 6, 7));
    EXPECT_FALSE(triggerObject->IsActive());
    EXPECT_GE(trigger->GetHookKey(CTriggerComponent::HOOK_ON_ENTER), 0);
    EXPECT_GE(trigger->GetHookKey(CTriggerComponent::HOOK_WHILE_OUT), 0);
    EXPECT_EQ(trigger->GetHookKey(CTriggerComponent::HOOK_ON_EXIT), -1);
    EXPECT_EQ(trigger->GetHookKey(CTriggerComponent::HOOK_WHILE_IN), -1);
    EXPECT_EQ(triggerObject->GetUpdatePass(), CTriggerComponent::kUpdatePass);
    EXPECT_NE(dynamic_cast<const CTriggerBox*>(trigger->GetVolume()), nullptr);
}

TEST_F(CTriggerComponentTest, MovementsRunTheirHooks) {
    struct Case {
        const char* name;
        vector3df rotation;
        bool cylinder;
        vector3df from;
        vector3df to;
        const char* hooks;
    };
    // The box is 4 x 4 x 2 from the trigger's origin (0, 0, 0) up; the cylinder has radius 2, height 2.
    const Case cases[] = {
        {"enters", {}, false, {10, 0, 0}, {1, 0, 1}, "enter:7;"},
        {"leaves", {}, false, {1, 0, 1}, {10, 0, 1}, "exit:7;"},
        {"stays inside", {}, false, {1, 0, 1}, {0, 1, 1}, "in:7;"},
        {"stays outside", {}, false, {10, 0, 0}, {11, 0, 0}, "out:7;"},
        {"crosses in one frame", {}, false, {-10, 0, 1}, {10, 0, 1}, "enter:7;exit:7;"},
        {"below the box's bottom", {}, false, {10, 0, -1}, {1, 0, -0.5f}, "out:7;"},
        // Rotated a quarter turn about x: the box's height now runs along -y and its depth along z, so a
        // point at y = -1.5 below the origin is inside in local space (the unrotated world box would miss it)
        // and one at y = +1.5 is outside (the world box would hold it).
        {"rotated box, local inside", {90, 0, 0}, false, {10, 0, 0}, {0, -1.5f, -1.0f}, "enter:7;"},
        {"rotated box, local outside", {90, 0, 0}, false, {10, 0, 0}, {0, 1.5f, 1.0f}, "out:7;"},
        {"cylinder, inside the radius", {}, true, {10, 0, 0}, {1.9f, 0, 1}, "enter:7;"},
        {"cylinder, outside the radius", {}, true, {10, 0, 0}, {2.1f, 0, 1}, "out:7;"},
        {"cylinder, above its top", {}, true, {10, 0, 5}, {0, 0, 2.5f}, "out:7;"},
        {"rotated cylinder detects inside", {0, 0, 45}, true, {10, 0, 0}, {1, 1, 1}, "enter:7;"},
        {"rotated cylinder, outside", {0, 0, 45}, true, {10, 0, 0}, {2, 2, 1}, "out:7;"},
    };
    for (const Case& c : cases) {
        CComponentTrigger record = Record();
        record.rotation = c.rotation;
        CTriggerComponent* trigger =
            MakeTrigger(record, c.cylinder, c.cylinder ? vector3df(2, 0, 2) : vector3df(4, 4, 2));
        ClearHooks();
        CGameObject& activator = MakeActivator(c.from);
        Move(activator, c.from, c.to);
        trigger->CheckObject(&activator);
        EXPECT_EQ(Hooks(), c.hooks) << c.name;
        EXPECT_EQ(trigger->GetCurrentActivator(), nullptr) << c.name;
    }
}

TEST_F(CTriggerComponentTest, ACylinderAddsTheActivatorsRadiusAndLooksOnlyAtItsFeet) {
    CTriggerComponent* trigger = MakeTrigger(Record(), true, {2, 0, 2});
    CGameObject& activator = MakeActivator({10, 0, 0});
    CComponentActorsCollision capsule;
    capsule.radiusScale = 0.5f;
    capsule.heightScale = 3.0f;
    AddComponent(activator, COMPONENT_ACTORS_COLLISION, &Keep(capsule))->Init();
    ASSERT_GT(activator.GetCollisionHeight(), 2.0f);
    struct Case {
        vector3df feet;
        bool inside;
    };
    // Reach 2 + 0.5; the segment from z = -1 reaches into the cylinder's height.
    for (const Case& c :
         {Case{{2.4f, 0, 0}, true}, Case{{2.6f, 0, 0}, false}, Case{{0, 2.4f, -1}, true}, Case{{0, 0, -4}, false}}) {
        Move(activator, {10, 0, 0}, c.feet);
        EXPECT_EQ(trigger->Classify(&activator),
                  c.inside ? CTriggerComponent::HOOK_ON_ENTER : CTriggerComponent::HOOK_WHILE_OUT)
            << c.feet.X << "," << c.feet.Y << "," << c.feet.Z;
    }
}

TEST_F(CTriggerComponentTest, ClassifyAnswersOnlyHooksThatExist) {
    CTriggerComponent* trigger = MakeTrigger(Record("function Obj300_OnEnter() end"));
    CGameObject& activator = MakeActivator({10, 0, 0});
    Move(activator, {-10, 0, 1}, {10, 0, 1});
    EXPECT_EQ(trigger->Classify(&activator), CTriggerComponent::HOOK_ON_ENTER); // through: OnExit missing
    Move(activator, {10, 0, 1}, {11, 0, 1});
    EXPECT_EQ(trigger->Classify(&activator), -1); // no WhileOut
}

TEST_F(CTriggerComponentTest, OnlyWhileOutRunsEveryFrameOutside) {
    CTriggerComponent* trigger =
        MakeTrigger(Record("hooks = '' function Obj300_WhileOut(id) hooks = hooks .. 'o' end"));
    CGameObject& player = MakeActivator({10, 0, 0}, 1);
    MakePlayer(player);
    trigger->Init();
    for (int frame = 0; frame < 3; ++frame) {
        player.PreUpdate();
        triggerObject->Update(16);
    }
    EXPECT_EQ(Hooks(), "ooo");
}

TEST_F(CTriggerComponentTest, RunCountOneSwitchesTheOwnerOffAndAResetReArmsIt) {
    CComponentTrigger record = Record();
    record.runCount = 1;
    CTriggerComponent* trigger = MakeTrigger(record);
    CGameObject& player = MakeActivator({10, 0, 0}, 1);
    MakePlayer(player);
    trigger->Init();
    ClearHooks();
    Move(player, {10, 0, 0}, {0, 0, 1});
    triggerObject->Update(16);
    EXPECT_EQ(Hooks(), "enter:1;");
    EXPECT_FALSE(triggerObject->IsActive());
    EXPECT_EQ(trigger->GetRemainingRuns(), 0);
    // Switched off: nothing more runs.
    Move(player, {0, 0, 1}, {10, 0, 1});
    triggerObject->Update(16);
    EXPECT_EQ(Hooks(), "enter:1;");

    // The script command re-arms it and switches the object on.
    GiveToZone(*triggerObject);
    const std::string reset = "ResetTriggerRunCount(300)";
    ASSERT_EQ(CScriptManager::GetInstance()->LoadChunk(reset.data(), reset.size(), "test", true), 0);
    EXPECT_TRUE(triggerObject->IsActive());
    EXPECT_EQ(trigger->GetRemainingRuns(), 1);
    Move(player, {10, 0, 1}, {0, 0, 1});
    triggerObject->Update(16);
    EXPECT_EQ(Hooks(), "enter:1;enter:1;");
    EXPECT_FALSE(triggerObject->IsActive());
}

TEST_F(CTriggerComponentTest, ACrossingUsesUpARunCountOfOneOnItsEntry) {
    CComponentTrigger record = Record();
    record.runCount = 1;
    CTriggerComponent* trigger = MakeTrigger(record);
    ClearHooks();
    CGameObject& activator = MakeActivator({-10, 0, 1});
    Move(activator, {-10, 0, 1}, {10, 0, 1});
    EXPECT_TRUE(trigger->CheckObject(&activator));
    // The exit hook would run on a trigger already switched off: the crossing ends with the entry.
    EXPECT_EQ(Hooks(), "enter:7;");
    EXPECT_FALSE(triggerObject->IsActive());
}

TEST_F(CTriggerComponentTest, TheRemainingRunsAreTheCheckpointRecord) {
    CComponentTrigger record = Record();
    record.runCount = 5;
    CTriggerComponent* trigger = MakeTrigger(record);
    CGameObject& activator = MakeActivator({10, 0, 0});
    Move(activator, {10, 0, 0}, {11, 0, 0});
    trigger->CheckObject(&activator);
    CDataStream stream(16);
    trigger->SaveState(stream);
    ASSERT_EQ(stream.GetSize(), 4);
    EXPECT_EQ(stream.GetData()[3], 4);
    stream.SetPosition(0);
    trigger->ResetRunCount();
    trigger->LoadState(stream);
    EXPECT_EQ(trigger->GetRemainingRuns(), 4);
}

TEST_F(CTriggerComponentTest, KindOneTakesThePlayerAndTheActorsOfTheMask) {
    CComponentTrigger record = Record();
    record.activatorKind = 1;
    record.mask = 0x2 | (1 << 5);
    CTriggerComponent* trigger = MakeTrigger(record);
    CGameObject& player = MakeActivator({10, 0, 0}, 1);
    MakePlayer(player);
    CGameObject& actor5 = MakeActivator({10, 0, 0}, 50);
    actor5.SetTargetClass(5);
    CGameObject& actor6 = MakeActivator({10, 0, 0}, 60);
    actor6.SetTargetClass(6);
    CGameObject& actor40 = MakeActivator({10, 0, 0}, 40);
    actor40.SetTargetClass(40); // no mask bit: never an activator
    CAIController* ai = GetAIController();
    ASSERT_NE(ai, nullptr);
    for (CGameObject* actor : {&actor5, &actor6, &actor40}) {
        ai->AddActiveEnemy(actor);
        Move(*actor, {10, 0, 0}, {0, 0, 1});
    }
    Move(player, {10, 0, 0}, {0, 0, 1});
    trigger->Init();
    ClearHooks();
    triggerObject->Update(16);
    EXPECT_EQ(Hooks(), "enter:1;enter:50;");
    for (CGameObject* actor : {&actor5, &actor6, &actor40}) {
        ai->RemoveActiveEnemy(actor);
    }
}

// --- Lifetimes --------------------------------------------------------------------------------------

CGameObject* s_doomed = nullptr;

// The script's way of deleting an object: deferred to the end of the frame's object update.
int DeleteDoomed(lua_State* /*state*/) {
    GetLevel()->DeleteObjectAfterUpdate(s_doomed);
    return 0;
}

TEST_F(CTriggerComponentTest, OnEnterMayDeleteTheTriggersOwner) {
    CComponentTrigger record = Record("function Obj300_OnEnter() DeleteDoomed() end "
                                      "function Obj300_WhileIn() end");
    record.activatorKind = 1;
    record.mask = 0x2 | (1 << 3);
    MakeTrigger(record);
    CGameObject& player = MakeActivator({10, 0, 0}, 1);
    MakePlayer(player);
    CGameObject& actor = MakeActivator({10, 0, 0}, 30);
    actor.SetTargetClass(3);
    GetAIController()->AddActiveEnemy(&actor);
    // The level deletes the owner: the test gives it up.
    for (std::unique_ptr<CGameObject>& owned : objects) {
        if (owned.get() == triggerObject) {
            owned.release();
        }
    }
    s_doomed = triggerObject;
    CScriptManager::GetInstance()->RegisterFunction("DeleteDoomed", DeleteDoomed);
    triggerObject->GetComponent(CTriggerComponent::kTypeId)->Init();
    Move(player, {10, 0, 0}, {0, 0, 1});
    Move(actor, {10, 0, 0}, {0, 0, 1});
    triggerObject->Update(16);
    EXPECT_EQ(level.GetPendingDeletionCount(), 1u);
    level.Update(16);
    EXPECT_EQ(level.GetPendingDeletionCount(), 0u);
    GetAIController()->RemoveActiveEnemy(&actor);
}

TEST_F(CTriggerComponentTest, ATargetGoneWhileInsideIsForgotten) {
    CComponentTrigger record = Record("function Obj300_OnEnter() DeleteDoomed() end "
                                      "function Obj300_WhileIn(id) hooks = hooks .. 'in' end");
    record.targetId = 70;
    CTriggerComponent* trigger = MakeTrigger(record);
    // Target 70 names no object yet: the player stands in.
    CGameObject& player = MakeActivator({10, 0, 0}, 1);
    MakePlayer(player);
    trigger->Init();
    EXPECT_EQ(trigger->GetTarget(), &player);

    CGameObject& target = MakeActivator({10, 0, 0}, 70);
    GiveToZone(target);
    trigger->Init();
    ASSERT_EQ(trigger->GetTarget(), &target);
    // Its OnEnter deletes it (at the end of the frame's object update) while it stands inside.
    s_doomed = &target;
    CScriptManager::GetInstance()->RegisterFunction("DeleteDoomed", DeleteDoomed);
    ClearHooks();
    Move(target, {10, 0, 0}, {0, 0, 1});
    triggerObject->Update(16);
    level.Update(16);
    EXPECT_EQ(trigger->GetTarget(), nullptr);
    EXPECT_EQ(trigger->GetCurrentActivator(), nullptr);
    triggerObject->Update(16);
    EXPECT_EQ(Hooks(), "");
}

// --- Multiplayer ------------------------------------------------------------------------------------

// A session whose transport puts what it sends on a wire, with one peer connected.
class HostSession : public GameMpManager {
public:
    explicit HostSession(bool server) {
        m_transport = std::make_unique<tests::LoopbackComms>(server, sent, std::make_shared<tests::LoopbackWire>(),
                                                             server ? 1 : 0);
    }
    void SetMyPlayerId(int32_t id) { m_myPlayerId = id; }
    // The messages of every datagram sent so far, headers left out.
    std::vector<uint8_t> SentMessages() const {
        std::vector<uint8_t> messages;
        for (const std::vector<uint8_t>& datagram : *sent) {
            messages.insert(messages.end(), datagram.begin() + Comms::kHeaderSize, datagram.end());
        }
        return messages;
    }
    std::shared_ptr<tests::LoopbackWire> sent = std::make_shared<tests::LoopbackWire>();
};

// The session clock on virtual time, starting at 0.
class CTriggerSessionTest : public CTriggerComponentTest {
protected:
    void SetUp() override {
        CTriggerComponentTest::SetUp();
        platform::app::RunLoopClock::useVirtualTime(100.0);
        ResetTimeMs();
        GetTimeMs();
    }
    void TearDown() override {
        platform::app::RunLoopClock::useSystemTime();
        ResetTimeMs();
        CTriggerComponentTest::TearDown();
    }
    static void AdvanceMs(int milliseconds) { platform::app::RunLoopClock::advance(milliseconds / 1000.0); }
};

TEST_F(CTriggerSessionTest, TheHostDefersASynchronisedHookAndAnnouncesIt) {
    HostSession session(true);
    session.SetMyPlayerId(0);
    AdvanceMs(1000);
    CComponentTrigger record = Record();
    record.synchronised = true;
    record.delayed = true;
    record.runCount = 1;
    record.playerSelector = 1;
    CTriggerComponent* trigger = MakeTrigger(record);
    CGameObject& participant = MakeActivator({10, 0, 0}, 11);
    session.GetPlayer(0).gameObject = &participant;
    trigger->Init();
    ASSERT_EQ(trigger->GetTarget(), &participant);
    ClearHooks();
    Move(participant, {10, 0, 0}, {0, 0, 1});
    triggerObject->Update(16);
    // Deferred: nothing ran, the trigger stays on until the hook fires.
    EXPECT_EQ(Hooks(), "");
    EXPECT_EQ(trigger->GetPendingFireTime(), 1500);
    EXPECT_EQ(trigger->GetPendingKind(), CTriggerComponent::HOOK_ON_ENTER);
    EXPECT_TRUE(triggerObject->IsActive());
    // The activator is participant 0's object: its network id is 0.
    const std::vector<uint8_t> expected = {78, 0, 0, 0x01, 0x2C, 3, 0, 0, 0, 0x05, 0xDC};
    // It goes out at once, unreliably, in a datagram of its own; the frame's packet does not carry it.
    ASSERT_EQ(session.sent->size(), 1u);
    EXPECT_EQ(session.SentMessages(), expected);
    EXPECT_EQ(session.sent->front()[0], 0) << "not reliable";
    EXPECT_TRUE(session.GetBroadcastPacket().empty());

    // Re-announced each frame, at most six more times, until the time comes.
    for (int frame = 0; frame < 8; ++frame) {
        triggerObject->Update(16);
    }
    EXPECT_EQ(session.sent->size(), 7u);
    EXPECT_EQ(session.SentMessages().size(), 7 * expected.size());
    EXPECT_EQ(trigger->GetResendCount(), 6);
    AdvanceMs(500);
    triggerObject->Update(16);
    EXPECT_EQ(Hooks(), "enter:11;");
    EXPECT_EQ(trigger->GetPendingFireTime(), 0);
    EXPECT_EQ(trigger->GetResendCount(), 0);
    EXPECT_FALSE(triggerObject->IsActive());
    EXPECT_EQ(trigger->GetCurrentActivator(), nullptr);
}

TEST_F(CTriggerSessionTest, AClientRunsTheAnnouncedHookAtItsTime) {
    HostSession session(false);
    AdvanceMs(2000);
    CComponentTrigger record = Record();
    record.synchronised = true;
    MakeTrigger(record);
    GiveToZone(*triggerObject);
    ClearHooks();
    const uint8_t message[] = {78, 0, 0, 0x01, 0x2C, 2, 9, 0, 0, 0x09, 0xC4};
    EXPECT_TRUE(session.HandleTriggerActionMessage(message, sizeof message));
    EXPECT_FALSE(session.HandleTriggerActionMessage(message, sizeof message - 1));
    triggerObject->Update(16);
    EXPECT_EQ(Hooks(), "");
    AdvanceMs(500);
    triggerObject->Update(16);
    EXPECT_EQ(Hooks(), "exit:9;");
}

} // namespace
