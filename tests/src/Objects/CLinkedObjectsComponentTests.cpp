// Carried objects: made from the level's pools under named nodes of the carrier, switched by track events and
// the "flashlight" command, dying with the carrier and never outliving it.
#include "Objects/CLinkedObjectsComponent.h"

#include "Anim/CStatesSetComponent.h"
#include "Level/CGameObjectPool.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/Records/CComponentBase.h"
#include "Objects/Records/CComponentLinkedObjects.h"

#include "tests/src/Player/HealthTestWorld.h"
#include "tools/objects/CObjectLibraryWriter.h"

#include "vantor/scene/CEmptySceneNode.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using vantor::scene::ISceneNode;

// The lamp's template has health and can die with its carrier; the badge's has none.
constexpr int32_t kLamp = 50;
constexpr int32_t kBadge = 51;

class LinkedObjectsSession : public GameMpManager {
public:
    // The flag makes the session's transport a server or a client, the one difference between the
    // two roles here.
    explicit LinkedObjectsSession(bool server) { m_transport = std::make_unique<Comms>(server); }
};

class CLinkedObjectsComponentTest : public tests::HealthWorldTest {
protected:
    void SetUp() override {
        HealthWorldTest::SetUp();
        CObjectLibraryWriter writer;
        writer.AddTemplate(kLamp).Add(CComponentBase{}, true).Add(HealthData(10.0f), true);
        writer.AddTemplate(kBadge).Add(CComponentBase{}, true);
        library = writer.BuildManager();
        // The level gets a plain pointer; the fixture keeps the library alive.
        level.SetObjectManager(library.get());
    }
    void TearDown() override {
        // The session goes before the base fixture takes down the world that ran under it.
        session.reset();
        HealthWorldTest::TearDown();
    }

    static CContainerObject Entry(int32_t templateId, const char* node, bool onLoad = false, bool bound = false) {
        CContainerObject entry;
        // The two flags are independent: spawnOnLoad makes the object together with the carrier's
        // node, and boundToNode gives it back when that node is unloaded.
        entry.templateId = templateId;
        entry.attachNodeName = node;
        entry.spawnOnLoad = onLoad;
        entry.boundToNode = bound;
        return entry;
    }
    // A carrier with 100 health, a state set and a "hand" node below its own, carrying the entries. The
    // pooled objects get nodes of their own, so they can hang somewhere.
    CLinkedObjectsComponent& MakeCarrier(const std::vector<CContainerObject>& entries) {
        carrier = &MakeObject(7);
        hand = vantor::Ptr<ISceneNode>(new vantor::scene::CEmptySceneNode(-1));
        hand->setName("hand");
        // The node has to hang below the carrier's before any spawn, because entries find their
        // place by node name.
        carrier->GetSceneNode()->addChild(hand);
        carrierHealth = AddComponent<CHealthComponent>(*carrier, COMPONENT_HEALTH, &Keep(HealthData(100.0f)));
        states = AddComponent<CStatesSetComponent>(*carrier, COMPONENT_STATE_SET, &Keep(States({"Idle"})));
        CComponentLinkedObjects& record = Keep(CComponentLinkedObjects{});
        record.objects = entries;
        // Reading the record registers the carrier as a user of the pools, so they exist from here
        // on and the loop below can equip their objects before Init.
        auto* linked = AddComponent<CLinkedObjectsComponent>(*carrier, CLinkedObjectsComponent::kTypeId, &record);
        for (const int32_t templateId : {kLamp, kBadge}) {
            // A template that no entry names has no pool, as with the badge when only a lamp is
            // carried.
            if (const CGameObjectPool* pool = level.FindObjectPool(templateId)) {
                for (int32_t i = 0; i < pool->GetCapacity(); ++i) {
                    pool->GetObject(i)->AttachSceneNode(vantor::Ptr<ISceneNode>(new tests::BoxNode({})));
                }
            }
        }
        // Init comes after the pooled objects have their nodes, because in a session it already
        // makes linked objects.
        carrier->Init(nullptr);
        carrier->SetActive(true);
        return *linked;
    }
    int32_t InUse(int32_t templateId) const {
        const CGameObjectPool* pool = level.FindObjectPool(templateId);
        // -1 tells a missing pool from one whose objects are all free, which gives 0.
        return pool != nullptr ? pool->GetInUseCount() : -1;
    }

    std::unique_ptr<CGameObjectManager> library;
    std::unique_ptr<LinkedObjectsSession> session;
    CGameObject* carrier = nullptr;
    vantor::Ptr<ISceneNode> hand;
    CHealthComponent* carrierHealth = nullptr;
    CStatesSetComponent* states = nullptr;
};

paramData LinkedCommandText(const char* text) {
    paramData param;
    param.text = text;
    return param;
}

TEST_F(CLinkedObjectsComponentTest, TheFlashlightStartsOnceAndStopsBackIntoItsPool) {
    // Slots follow the order of the entries: lamp 0, badge 1. No node is called "nowhere", which
    // the badge needs further down.
    CLinkedObjectsComponent& linked = MakeCarrier({Entry(kLamp, "hand"), Entry(kBadge, "nowhere")});
    EXPECT_EQ(linked.GetCount(), 2);
    EXPECT_EQ(InUse(kLamp), 0) << "the pool counted its user when the data was read";

    Command(*carrier, "flashlight", {LinkedCommandText("start")});
    CGameObject* lamp = linked.GetLinkedObject(0);
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->GetParentObject(), carrier);
    EXPECT_EQ(lamp->GetSceneNode()->getParent(), hand.get());
    EXPECT_EQ(lamp->GetSceneNode()->getPosition(), vantor::core::vector3df());
    // Hiding the lamp lets the next start show its effect: it must become visible again without a
    // second one being taken from the pool.
    lamp->SetNodeVisible(false);
    Command(*carrier, "flashlight", {LinkedCommandText("start")});
    EXPECT_EQ(linked.GetLinkedObject(0), lamp) << "the second start re-arms the same lamp";
    EXPECT_TRUE(lamp->IsVisible());
    EXPECT_EQ(lamp->GetSceneNode()->getParent(), hand.get());
    EXPECT_EQ(InUse(kLamp), 1);
    EXPECT_EQ(linked.IndexOf(lamp), 0);
    EXPECT_EQ(linked.IndexOf(carrier), -1);
    EXPECT_EQ(linked.FindLastActive(), 0);

    // The first call has the right command with an unknown argument, the second a valid argument
    // under another command. Neither may touch the lamp.
    Command(*carrier, "flashlight", {LinkedCommandText("dim")});
    Command(*carrier, "torch", {LinkedCommandText("stop")});
    EXPECT_EQ(linked.GetLinkedObject(0), lamp) << "other arguments and commands are ignored";
    Command(*carrier, "flashlight", {LinkedCommandText("stop")});
    EXPECT_EQ(linked.GetLinkedObject(0), nullptr);
    EXPECT_EQ(InUse(kLamp), 0) << "back in its pool, not deleted";
    EXPECT_EQ(linked.FindLastActive(), -1);

    // The badge is asked for by template id and still lands in slot 1, the place of its entry.
    linked.SpawnByTemplate(kBadge, false);
    CGameObject* badge = linked.GetLinkedObject(1);
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->GetSceneNode()->getParent(), carrier->GetSceneNode().get()) << "no node of that name: the root";
    // With two entries, 2 is the first index past the end; it and -1 give null rather than a read
    // outside the list.
    EXPECT_EQ(linked.GetLinkedObject(2), nullptr);
    EXPECT_EQ(linked.GetLinkedObject(-1), nullptr);
}

TEST_F(CLinkedObjectsComponentTest, TrackEventsSpawnAndReleaseSlotsAndBadSlotsAreRefused) {
    CLinkedObjectsComponent& linked = MakeCarrier({Entry(kLamp, "hand"), Entry(kBadge, "hand")});
    // Track events come from the carrier's state set and carry the slot number as their first
    // argument.
    states->TellTrackEvent(CLinkedObjectsComponent::kEventSpawn, 1, 0);
    EXPECT_NE(linked.GetLinkedObject(1), nullptr);
    EXPECT_EQ(linked.GetLinkedObject(0), nullptr);
    // One past the end, negative and far too large: both events must refuse each of them, as the
    // number comes from animation data and not from this component.
    for (const int32_t slot : {2, -1, 1000000}) {
        states->TellTrackEvent(CLinkedObjectsComponent::kEventSpawn, slot, 0);
        states->TellTrackEvent(CLinkedObjectsComponent::kEventRelease, slot, 0);
    }
    // Slot 0 is valid and empty, so a lamp pool still unused shows that event 65 spawns nothing.
    states->TellTrackEvent(65, 0, 0);
    EXPECT_EQ(InUse(kBadge), 1);
    EXPECT_EQ(InUse(kLamp), 0);
    states->TellTrackEvent(CLinkedObjectsComponent::kEventRelease, 1, 0);
    EXPECT_EQ(linked.GetLinkedObject(1), nullptr);
    EXPECT_EQ(InUse(kBadge), 0);
}

TEST_F(CLinkedObjectsComponentTest, TheCarriersDeathKillsTheLinkedObjectsWithItsOwnHit) {
    CLinkedObjectsComponent& linked = MakeCarrier({Entry(kLamp, "hand", true)});
    carrier->LoadSceneNode(); // spawned with the node
    CGameObject* lamp = linked.GetLinkedObject(0);
    ASSERT_NE(lamp, nullptr);
    auto* lampHealth = static_cast<CHealthComponent*>(lamp->GetComponent(COMPONENT_HEALTH));
    ASSERT_NE(lampHealth, nullptr);
    TDamageInfo heard;
    tests::HealthListener& lampListener = Listen(*lampHealth);
    lampListener.react = [&heard](int message, void* parameter) {
        if (message == CHealthComponent::kMessageDied) {
            // The damage record is copied during the message, since the pointer belongs to the
            // sender and the checks come later.
            heard = *static_cast<TDamageInfo*>(parameter);
        }
    };
    // This listener joins after the linked objects component, so it would hear a changed amount if
    // the hit had been altered for the lamp in place.
    tests::HealthListener& carrierListener = Listen(*carrierHealth, 51);

    CGameObject& shooter = MakeObject(9);
    // 150 damage against 100 health kills the carrier in one hit; kind 3 and the shooter are the
    // marks to look for in the lamp's own death.
    TDamageInfo hit = Hit(150.0f, 3);
    hit.source = &shooter;
    carrier->ApplyDamage(&hit, false, false);
    ASSERT_TRUE(carrier->IsDead());
    EXPECT_TRUE(lamp->IsDead());
    EXPECT_EQ(heard.kind, 3);
    EXPECT_EQ(heard.source, &shooter);
    // Kind and source are passed on from the carrier's hit, but the amount is replaced: 10, the
    // lamp's full health, instead of 150.
    EXPECT_FLOAT_EQ(heard.amount, 10.0f) << "the lamp's own health as the amount";
    // The start value of -1 would remain if no death message came, so the check below also proves
    // that one was heard.
    float carrierAmount = -1.0f;
    for (const auto& [message, amount] : carrierListener.heard) {
        carrierAmount = message == CHealthComponent::kMessageDied ? amount : carrierAmount;
    }
    EXPECT_FLOAT_EQ(carrierAmount, 150.0f) << "the carrier's record is left as it was";

    // A dead lamp keeps its slot until the carrier's next update, which is why it could still be
    // examined above.
    carrier->Update(16); // the dead lamp goes back to its pool
    EXPECT_EQ(linked.GetLinkedObject(0), nullptr);
    EXPECT_EQ(InUse(kLamp), 0);
}

TEST_F(CLinkedObjectsComponentTest, NodeBoundEntriesGoWithTheNodeAndACarrierDeletedFirstLeavesNoTrace) {
    // Both entries spawn with the node, but only the lamp is bound to it, so the unload separates
    // the two.
    CLinkedObjectsComponent& linked = MakeCarrier({Entry(kLamp, "hand", true, true), Entry(kBadge, "hand", true)});
    carrier->LoadSceneNode();
    CGameObject* badge = linked.GetLinkedObject(1);
    ASSERT_NE(linked.GetLinkedObject(0), nullptr);
    ASSERT_NE(badge, nullptr);
    carrier->UnloadSceneNode();
    EXPECT_EQ(linked.GetLinkedObject(0), nullptr) << "bound to the node";
    EXPECT_EQ(linked.GetLinkedObject(1), badge);

    // The carrier is deleted by emptying its owner in the fixture's list. The empty entry stays,
    // so the loop's iterators remain valid.
    for (auto& owned : objects) {
        if (owned.get() == carrier) {
            owned.reset();
        }
    }
    EXPECT_EQ(badge->GetParentObject(), nullptr) << "no pointer to the deleted carrier";
    // The badge still counts as in use: the carrier's end detaches it but doesn't return it to the
    // free ones.
    EXPECT_EQ(InUse(kBadge), 1) << "with a level, it stays with the level's pool";
    // An update after the deletion would fail if the badge still reached for its former parent.
    badge->Update(16);
}

TEST_F(CLinkedObjectsComponentTest, ASessionClientMakesTheUnboundObjectsAtInitAndKeepsThemInactive) {
    // Both roles run in the same world and share the pools, so the first round must return
    // everything before the second begins.
    for (const bool server : {false, true}) {
        session = std::make_unique<LinkedObjectsSession>(server);
        CLinkedObjectsComponent& linked =
            MakeCarrier({Entry(kLamp, "hand", true), Entry(kBadge, "hand"), Entry(kLamp, "hand", true, true)});
        ASSERT_NE(linked.GetLinkedObject(0), nullptr) << server;
        ASSERT_NE(linked.GetLinkedObject(1), nullptr);
        // Slot 0 exists in both roles right after Init. On a client it stays inactive, while the
        // server activates it because its entry spawns on load.
        EXPECT_EQ(linked.GetLinkedObject(0)->IsActive(), server) << "the server spawns on-load entries";
        // This entry doesn't spawn on load, so even the server makes the object without activating
        // it.
        EXPECT_FALSE(linked.GetLinkedObject(1)->IsActive());
        EXPECT_NE(linked.GetLinkedObject(2), nullptr) << "bound to the node: made as the active carrier's node loads";
        // Slots 0 and 2 both draw from the lamp pool, so a count of 0 shows that inactive and
        // node-bound objects are returned alike.
        linked.DestroyLinkedObjects();
        EXPECT_EQ(InUse(kLamp), 0);
        EXPECT_EQ(InUse(kBadge), 0);
    }
}

} // namespace
