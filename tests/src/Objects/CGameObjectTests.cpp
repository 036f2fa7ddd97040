/*
 * Exercises an object's life apart from saving: its components and message listeners, its scene
 * node, contacts with other objects, event subscriptions, paralysis, reset and initialisation.
 * Subscriptions are queued and climb from object to zone to global manager, one level for each
 * Update call, so the tests call those updates in that order before they look at a receiver table.
 * Zones and objects hold references to each other, which is why many tests end by taking the
 * object out of its zone. Test components record the calls they get, and the checks read those
 * records.
 */
#include "Objects/CGameObject.h"

#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Level/CGameObjectPool.h"
#include "Level/CLevel.h"
#include "Level/CZone.h"
#include "Objects/CListenerSet.h"
#include "Objects/ComponentTypeId.h"
#include "Player/CHealthComponent.h"
#include "TestComponent.h"

#include "vantor/scene/CEmptySceneNode.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using vantor::Ptr;
using vantor::scene::CEmptySceneNode;
using vantor::scene::ISceneNode;

Ptr<ISceneNode> MakeNode() {
    return Ptr<ISceneNode>(new CEmptySceneNode(0));
}

// Each test gets its own global event manager and level, as the game has one of each at a time.
class CGameObjectTest : public ::testing::Test {
protected:
    // Members are constructed in declaration order and destroyed in reverse, so the event manager
    // exists for as long as the level does.
    GlobalEventManager global;
    CLevel level;
};

// The template id comes from the constructor, while the object's own id stays -1 until something
// assigns one. The node pool index of -1 likewise means that no pool entry is set.
TEST_F(CGameObjectTest, NewObjectStartsInactiveVisibleWithIdentityAxes) {
    CGameObject object(12);
    EXPECT_EQ(object.GetTemplateId(), 12);
    EXPECT_EQ(object.GetId(), -1);
    EXPECT_FALSE(object.IsActive());
    EXPECT_TRUE(object.IsVisible());
    EXPECT_EQ(object.GetUpdatePass(), 4);
    EXPECT_EQ(object.GetNodePoolIndex(), -1);
    EXPECT_EQ(object.GetRightAxis(), vantor::core::vector3df(1, 0, 0));
    EXPECT_EQ(object.GetScale(), vantor::core::vector3df(1, 1, 1));
}

// Two lookups exist and can disagree when a type is added twice. GetHealth answers through the
// cached pointer, which the second AddComponent overwrote, and gives 20; GetComponent returns the
// first match, whose health is 10.
TEST_F(CGameObjectTest, CacheHoldsTheLaterComponentWhileGetComponentFindsTheEarlier) {
    CGameObject object(1);
    auto* first = new CHealthComponent(&object);
    auto* second = new CHealthComponent(&object);
    first->SetHealth(10.0f);
    second->SetHealth(20.0f);
    object.AddComponent(first);
    object.AddComponent(second);
    EXPECT_EQ(object.GetComponent(COMPONENT_HEALTH), first);
    EXPECT_EQ(object.GetHealth(), 20.0f);
    EXPECT_EQ(object.GetComponent(COMPONENT_TARGETABLE), nullptr);
    EXPECT_FALSE(object.IsTargetableActive()); // a missing component answers false
}

// The answers depend on the type id of the added component alone: plain test components carrying
// the player and NPC ids are enough to set them.
TEST_F(CGameObjectTest, FlagComponentsMarkTheObject) {
    CGameObject object(1);
    object.AddComponent(new TestComponent(&object, COMPONENT_PLAYER));
    object.AddComponent(new TestComponent(&object, COMPONENT_NPC));
    EXPECT_TRUE(object.IsPlayer());
    EXPECT_TRUE(object.HasNpc());
    EXPECT_FALSE(object.IsRemotePlayer());
}

TEST(CListenerSet, EleventhAndDuplicateTypeListenersAreIgnoredAndRemovalMovesTheLast) {
    CGameObject object(1);
    // The vector owns the listeners and the set merely points at them. It is declared before the
    // set, so the listeners outlive it.
    std::vector<std::unique_ptr<TestComponent>> components;
    CListenerSet set;
    // Adds the types 100 to 110, eleven in all. The set holds ten, so type 110 is the one left
    // out.
    for (int type = 0; type < 11; ++type) {
        components.push_back(std::make_unique<TestComponent>(&object, 100 + type));
        set.Add(components.back().get());
    }
    TestComponent duplicate(&object, 100);
    TestComponent outOfRange(&object, 256);
    set.Add(&duplicate);
    set.Add(&outOfRange);
    ASSERT_EQ(set.GetCount(), 10);
    EXPECT_FALSE(set.HasType(110));

    // Removal fills the gap with the last entry instead of shifting the rest: type 109 moves from
    // index 9 to index 2. The order of the listeners is therefore not kept, and an index is not
    // valid across a removal.
    set.Remove(components[2].get());
    EXPECT_EQ(set.GetCount(), 9);
    EXPECT_EQ(set.Get(2), components[9].get());
    EXPECT_FALSE(set.HasType(102));
    set.Remove(components[2].get()); // absent: ignored
    EXPECT_EQ(set.GetCount(), 9);
    // There is room again at this point, so it is the type check and not the limit of ten that
    // turns the duplicate away.
    set.Add(&duplicate); // type 100 is still present
    EXPECT_EQ(set.GetCount(), 9);
}

// The listeners sit at 0 to 3 as a, b, c, disabled. When a removes itself during the walk, the
// last one moves to index 0, which the walk has already passed, and the walk goes on with b and c
// at 1 and 2. A listener moved this way misses the current message, so removing listeners from a
// callback has a cost for others.
TEST_F(CGameObjectTest, MessagesReachEnabledListenersAndASelfRemovalSkipsTheMovedListener) {
    CGameObject object(1);
    auto* a = new TestComponent(&object, 50);
    auto* b = new TestComponent(&object, 51);
    auto* c = new TestComponent(&object, 52);
    auto* disabled = new TestComponent(&object, 53);
    for (TestComponent* component : {a, b, c, disabled}) {
        object.AddComponent(component);
        object.AddMessageListener(component);
    }
    disabled->SetEnabled(false);
    a->onMessage = [&](int) { object.RemoveMessageListener(a); }; // the last listener takes its place
    object.SendMessage(18, nullptr);
    EXPECT_EQ(a->messages.size(), 1u);
    EXPECT_EQ(b->messages.size(), 1u);
    EXPECT_EQ(c->messages.size(), 1u);
    EXPECT_TRUE(disabled->messages.empty());
}

// Loading the node depends on the zone as well as on the message: without an active reference the
// request is dropped. Repeating a request that is already met does nothing, so the component
// counts one load and one unload.
TEST_F(CGameObjectTest, VisibilityMessageLoadsUnlessTheZoneIsInactive) {
    CZone zone;
    CGameObject object(1);
    auto* component = new TestComponent(&object, 50);
    object.AddComponent(component);
    object.SetZone(&zone);

    // The message carries a pointer to this bool, so the variable must live through the call, and
    // changing it later changes what the next message says.
    bool on = true;
    object.SendMessage(CGameObject::MSG_VISIBILITY, &on);
    EXPECT_FALSE(object.IsSceneNodeLoaded());

    zone.AddActiveRef();
    object.SendMessage(CGameObject::MSG_VISIBILITY, &on);
    EXPECT_TRUE(object.IsSceneNodeLoaded());
    object.SendMessage(CGameObject::MSG_VISIBILITY, &on);
    EXPECT_EQ(component->nodeLoads, 1);

    on = false;
    object.SendMessage(CGameObject::MSG_VISIBILITY, &on);
    EXPECT_FALSE(object.IsSceneNodeLoaded());
    EXPECT_EQ(component->nodeUnloads, 1);
    // The zone was declared first and outlives the object, so the object leaves it before being
    // destroyed.
    object.SetZone(nullptr);
}

TEST_F(CGameObjectTest, SetActiveTwiceSendsOnceAndALockedObjectStaysInactive) {
    CZone zone;
    // With an active reference on the zone, activating the object also loads its node. That
    // accounts for the load message ahead of the visibility message below.
    zone.AddActiveRef();
    CGameObject object(1);
    auto* listener = new TestComponent(&object, 50);
    object.AddComponent(listener);
    object.AddMessageListener(listener);
    object.SetZone(&zone);
    object.SetSceneNode(MakeNode());

    object.SetActive(true);
    object.SetActive(true);
    EXPECT_TRUE(object.IsActive());
    EXPECT_TRUE(object.GetSceneNode()->isVisible());
    // The whole list is compared, so this checks the order of the messages and also that the
    // second SetActive(true) sent nothing.
    EXPECT_EQ(listener->messages, (std::vector<int>{CGameObject::MSG_LOAD_SCENE_NODE, CGameObject::MSG_VISIBILITY}));

    object.SetActive(false);
    // Empties the record after the deactivation, so that the check below covers the locked attempt
    // alone.
    listener->messages.clear();
    object.SetActivationLocked(true);
    object.SetActive(true);
    EXPECT_FALSE(object.IsActive());
    EXPECT_TRUE(listener->messages.empty());
    object.SetZone(nullptr);
}

// The node belongs to the level's pool and is lent to the object between load and unload. While
// lent it hangs below the zone's node; unloading must detach it and put it back, or the next
// borrower would find the entry empty or the node still under the old zone.
TEST_F(CGameObjectTest, PooledSceneNodeIsBorrowedWhileLoaded) {
    CZone zone;
    zone.AddActiveRef();
    Ptr<ISceneNode> pooled = MakeNode();
    level.SetPooledSceneNode(0, pooled);
    CGameObject object(1);
    object.SetNodePoolIndex(0);
    object.SetZone(&zone);

    object.LoadSceneNode();
    EXPECT_EQ(object.GetSceneNode(), pooled);
    EXPECT_EQ(pooled->getParent(), zone.GetSceneNode().get());
    object.UnloadSceneNode();
    EXPECT_EQ(object.GetSceneNode(), nullptr);
    EXPECT_EQ(pooled->getParent(), nullptr);
    EXPECT_EQ(level.AcquirePooledSceneNode(0), pooled); // back in its pool entry
    object.SetZone(nullptr);
}

// AddTouchingObject reports a contact for the current step and UpdateTouchingObjects closes the
// step. A contact that is new gives a begin, one reported again gives nothing, and one not
// reported since the last update gives an end. Over the three steps here, that makes one begin and
// one end.
TEST_F(CGameObjectTest, ContactGivesOneBeginAndOneEndAfterAStepWithoutIt) {
    CGameObject object(1);
    CGameObject other(2);
    auto* component = new TestComponent(&object, 50);
    object.AddComponent(component);
    object.SetCollisionTracking(true);

    object.AddTouchingObject(&other); // physics step 1
    object.UpdateTouchingObjects();
    EXPECT_EQ(component->begins.size(), 1u);
    object.AddTouchingObject(&other); // step 2: still touching
    object.UpdateTouchingObjects();
    object.UpdateTouchingObjects(); // step 3 had no contact
    EXPECT_EQ(component->begins.size(), 1u);
    EXPECT_EQ(component->ends, std::vector<CGameObject*>{&other});
    EXPECT_EQ(object.GetTouchingObjectCount(), 0u);

    object.AddTouchingObject(&other);
    // Switching tracking off empties the list silently. The count of ends stays at 1, so code that
    // pairs begins with ends cannot rely on an end arriving in this case.
    object.SetCollisionTracking(false); // forgets without ends
    object.UpdateTouchingObjects();
    EXPECT_EQ(component->ends.size(), 1u);
    EXPECT_EQ(object.GetTouchingObjectCount(), 0u);
    object.AddTouchingObject(&other); // ignored while off
    EXPECT_EQ(object.GetTouchingObjectCount(), 0u);
}

// A callback may delete the entries the walk is going through. UpdateTouchingObjects has to notice
// this and stop, since the next entry no longer exists.
TEST_F(CGameObjectTest, SwitchingTrackingOffFromACollisionCallbackStopsTheWalk) {
    CGameObject object(1);
    CGameObject first(2);
    CGameObject second(3);
    auto* component = new TestComponent(&object, 50);
    object.AddComponent(component);
    object.SetCollisionTracking(true);
    object.AddTouchingObject(&first);
    object.AddTouchingObject(&second);
    // Both contacts begin here, before a callback is installed. The next update finds neither
    // reported again and would end both, first and then second.
    object.UpdateTouchingObjects();

    component->onCollisionEnd = [&] { object.SetCollisionTracking(false); };
    object.UpdateTouchingObjects(); // ends first, whose callback deletes every entry
    EXPECT_EQ(component->ends, std::vector<CGameObject*>{&first});

    component->onCollisionEnd = nullptr;
    component->onCollisionBegin = [&] { object.SetCollisionTracking(false); };
    // The end callback switched tracking off, and contacts reported while it is off are ignored,
    // so it must be on again before the two calls below.
    object.SetCollisionTracking(true);
    object.AddTouchingObject(&first);
    object.AddTouchingObject(&second);
    object.UpdateTouchingObjects();
    // The earlier update already recorded first and second as begins. If the walk had gone on
    // after the callback, the latest begin would be second.
    EXPECT_EQ(component->begins.back(), &first);
    EXPECT_EQ(object.GetTouchingObjectCount(), 0u);
}

// The link parent is kept by handle: a parent that goes is no parent, and the child's node still goes back
// under the scene's root when the child is reset.
TEST_F(CGameObjectTest, AParentThatGoesLeavesNoParentBehind) {
    CGameObject child(1);
    // Held by pointer so that the parent can be destroyed in the middle of the test while the
    // child lives on.
    auto parent = std::make_unique<CGameObject>(2);
    EXPECT_FALSE(child.LinkToParent(child, nullptr)) << "never its own parent";
    ASSERT_TRUE(child.LinkToParent(*parent, nullptr)) << "without nodes only the link is made";
    EXPECT_EQ(child.GetParentObject(), parent.get());
    parent->SetPosition({4.0f, 5.0f, 6.0f});
    parent.reset();
    EXPECT_EQ(child.GetParentObject(), nullptr);
    // Having a link and having a living parent are separate questions: the link survives the
    // parent and lasts until Reset. Code that needs the parent must check GetParentObject for null
    // even when HasParentLink is true.
    EXPECT_TRUE(child.HasParentLink());
    child.SetPosition({1.0f, 2.0f, 3.0f});
    // The absolute position is the child's own; nothing of the parent's (4, 5, 6) is left in it.
    EXPECT_EQ(child.GetAbsolutePosition(), vantor::core::vector3df(1.0f, 2.0f, 3.0f));
    child.Reset();
    EXPECT_FALSE(child.HasParentLink());
}

TEST_F(CGameObjectTest, UniqueIdsStartAtOneMillionAndCountUp) {
    // Other tests of this program (spawned enemies) take ids too: the counter starts again as in a new run.
    CGameObject::ResetUniqueIds();
    EXPECT_EQ(CGameObject::NewUniqueId(), 1000000);
    EXPECT_EQ(CGameObject::NewUniqueId(), 1000001);
}

// A subscription needs three updates to take effect, in the order object, zone, global, because
// each manager applies its queue and then queues its own request with the next one up. Delivery is
// direct: one global update carries the event down through zone and object to the component.
// Unsubscribing climbs the same way.
TEST_F(CGameObjectTest, EventsClimbOneManagerPerUpdateAndComeDownInOneChain) {
    CZone zone;
    zone.AddActiveRef();
    CGameObject object(1);
    auto* component = new ListeningComponent(&object, 50);
    object.AddComponent(component);
    object.SetZone(&zone);
    // Object updates do nothing while the object is inactive, so without this the subscription
    // would not leave the object in the Update call below.
    object.SetActive(true);

    component->Subscribe(EVENT_TARGET_DEAD);
    object.Update(16); // the object subscribes with its zone
    EXPECT_FALSE(zone.HasReceiver(EVENT_TARGET_DEAD, &object));
    zone.Update(); // ... the zone applies it and subscribes with the global manager
    EXPECT_TRUE(zone.HasReceiver(EVENT_TARGET_DEAD, &object));
    global.Update();
    EXPECT_TRUE(global.HasReceiver(EVENT_TARGET_DEAD, &zone));

    // PostEvent queues the event until the next global update, whereas the SendEvent used further
    // down delivers at once.
    global.PostEvent(EvTargetDead(5));
    global.Update();
    EXPECT_EQ(component->events, std::vector<int32_t>{EVENT_TARGET_DEAD});

    object.SetActive(false); // an inactive object passes nothing on
    global.SendEvent(EvTargetDead(5));
    EXPECT_EQ(component->events.size(), 1u);

    component->Unsubscribe(EVENT_TARGET_DEAD);
    object.Update(16); // inactive: not updated
    // The qualified call runs the event manager's part of the update directly. The object's own
    // Update returns without it while the object is inactive, and the removal would stay queued.
    object.EventManager::Update();
    zone.Update();
    global.Update();
    EXPECT_FALSE(global.HasReceiver(EVENT_TARGET_DEAD, &zone));
    object.SetZone(nullptr);
    zone.ApplyPendingObjects();
}

TEST_F(CGameObjectTest, DestroyedObjectLeavesItsZoneAndGlobalTables) {
    CZone zone;
    zone.AddActiveRef();
    {
        // The inner scope destroys the object while the zone is still alive, which is the
        // situation under test.
        CGameObject object(1);
        auto* component = new ListeningComponent(&object, 50);
        object.AddComponent(component);
        object.SetZone(&zone);
        component->Subscribe(EVENT_TARGET_HIT);
        // The object is not activated here, so its queue is applied through the base class.
        object.EventManager::Update();
        zone.Update();
        global.Update();
        ASSERT_TRUE(zone.HasReceiver(EVENT_TARGET_HIT, &object));
        object.SetZone(nullptr);
        // Leaving a zone is queued too. The zone has to apply it while the object exists,
        // otherwise its tables would still point at the object after the scope ends.
        zone.ApplyPendingObjects();
    }
    zone.SendEvent(EvTargetHit(1)); // must not reach the destroyed object
    zone.Update();
    global.Update();
    // With its last receiver gone, the zone gives up its own subscription; the two updates above
    // carry that to the global manager.
    EXPECT_FALSE(global.HasReceiver(EVENT_TARGET_HIT, &zone));
}

// The level ends by destroying its zones, then the pooled objects, then clearing the global manager.
// An object must then neither call into its destroyed zone (a component deleted with the object
// empties an id) nor be remembered by it. Under AddressSanitizer either fault is a use after free.
TEST_F(CGameObjectTest, ZonesDestroyedBeforeTheirObjectsAtTheEndOfALevel) {
    const struct Case {
        const char* name;
        bool backInPool; // the object left its zone when its pool took it back, and the zone applied that
    } cases[] = {
        {"object still in its zone", false},
        {"object back in its pool", true},
    };
    // The zone does not own a pooled object: the pool deletes it, after the zone.
    CGameObjectPool pool(nullptr, 1, -1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto zone = std::make_unique<CZone>();
        zone->AddActiveRef();
        auto object = std::make_unique<CGameObject>(1);
        auto* component = new ListeningComponent(object.get(), 50);
        object->AddComponent(component);
        // The owning pool is what keeps the zone from deleting the object along with itself.
        // Without it, the object.reset() further down would delete the object a second time.
        object->SetOwningPool(&pool);
        object->MarkPoolInUse();
        object->SetZone(zone.get());
        object->SetActive(true);
        component->Subscribe(EVENT_TARGET_HIT);
        object->Update(16);
        zone->Update();
        global.Update();
        ASSERT_TRUE(zone->HasReceiver(EVENT_TARGET_HIT, object.get()));
        if (c.backInPool) {
            // What a pool does with an object it takes back.
            object->SetActive(false);
            object->MarkPoolFree();
            // The zone applies the object's departure in its update and the global manager
            // follows, so by the time the zone is destroyed neither still knows the object.
            zone->Update();
            global.Update();
            ASSERT_FALSE(zone->HasReceiver(EVENT_TARGET_HIT, object.get()));
        }

        // This order is the point of the test: the object's destructor runs when its zone is
        // already gone. The event sent afterwards must find neither of them in the global table.
        zone.reset();
        object.reset();
        global.SendEvent(EvTargetHit(1));
        global.Update();
    }
}

// --- Paralysis, reset, pools ---------------------------------------------------------------------

TEST_F(CGameObjectTest, ParalysisSwitchesOffOnlyParalyzableComponentsAndReleasesOnlyThose) {
    // SetParalyzed takes the state the components should have: false paralyses and true releases.
    // The object remembers which components it switched off itself, so alreadyOff, disabled
    // beforehand, stays off after the release. Health is not paralyzable and keeps running
    // throughout.
    CGameObject object(1);
    object.SetId(77);
    auto* running = new TestComponent(&object, 50);
    auto* alreadyOff = new TestComponent(&object, 51);
    auto* health = new CHealthComponent(&object);
    alreadyOff->SetEnabled(false);
    object.AddComponent(running);
    object.AddComponent(alreadyOff);
    object.AddComponent(health);

    struct Recorder : IEventRecv {
        std::vector<std::pair<int32_t, int32_t>> events;
        void OnEvent(const EventRecord* event, EventManager*) override {
            // The cast is valid because the recorder is registered for the two paralysis events
            // alone, and both carry an object id.
            events.emplace_back(event->GetId(), static_cast<const EvObjectId*>(event)->objectId);
        }
    } recorder;
    global.AddReceiver(EVENT_PARALYZE, &recorder);
    global.AddReceiver(EVENT_UNPARALYZE, &recorder);
    // Applies the two registrations before an event is posted. The events themselves arrive with
    // the later update, in the order they were posted.
    global.Update();

    object.SetParalyzed(false);
    EXPECT_FALSE(running->IsEnabled());
    EXPECT_TRUE(health->IsEnabled());
    object.SetParalyzed(true);
    EXPECT_TRUE(running->IsEnabled());
    EXPECT_FALSE(alreadyOff->IsEnabled());
    global.Update();
    EXPECT_EQ(recorder.events,
              (std::vector<std::pair<int32_t, int32_t>>{{EVENT_PARALYZE, 77}, {EVENT_UNPARALYZE, 77}}));
}

// Reset has to undo paralysis, since an object may be used again afterwards. The release that
// follows finds nothing left to switch on and must do no harm.
TEST_F(CGameObjectTest, ResetReenablesParalysedComponentsAndALaterReleaseFindsThemOn) {
    CGameObject object(1);
    auto* component = new TestComponent(&object, 50);
    object.AddComponent(component);
    object.SetParalyzed(false);
    object.Reset();
    EXPECT_TRUE(component->IsEnabled());
    EXPECT_EQ(component->resetCalls, 1);
    object.SetParalyzed(true);
    EXPECT_TRUE(component->IsEnabled());
}

// Keeping a zone active counts as one reference on it, raising the count from 0 to 1. Reset must
// return exactly that one, or the zone would stay active for good. The zone itself remains the one
// given to Init.
TEST_F(CGameObjectTest, ResetGivesBackTheZoneReferenceItKept) {
    CZone home;
    CGameObject object(1);
    object.Init(&home);
    object.SetKeepsZoneActive(true);
    EXPECT_EQ(home.GetActiveCount(), 1);
    object.Reset();
    EXPECT_EQ(home.GetActiveCount(), 0);
    EXPECT_FALSE(object.KeepsZoneActive());
    EXPECT_EQ(object.GetZone(), &home);
    object.SetZone(nullptr);
}

// Init supplies the missing node for a player, recognised here by its component's type id, even
// without a zone.
TEST_F(CGameObjectTest, InitOfAPlayerWithoutNodeGivesItANodeNamedPlayer) {
    CGameObject player(1);
    player.AddComponent(new TestComponent(&player, COMPONENT_PLAYER));
    auto* component = static_cast<TestComponent*>(player.GetComponents()[0]);
    player.Init(nullptr);
    ASSERT_TRUE(player.GetSceneNode());
    EXPECT_STREQ(player.GetSceneNode()->getName(), "Player");
    EXPECT_EQ(component->initCalls, 1);
}

// Init stops early for a locked object: the zone is not entered and the components are not
// initialised, so nothing may assume that they were after the call.
TEST_F(CGameObjectTest, InitOfALockedObjectOnlyDeactivatesIt) {
    CZone zone;
    CGameObject object(1);
    auto* component = new TestComponent(&object, 50);
    object.AddComponent(component);
    object.SetActivationLocked(true);
    object.Init(&zone);
    EXPECT_EQ(object.GetZone(), nullptr);
    EXPECT_EQ(component->initCalls, 0);
}

} // namespace
