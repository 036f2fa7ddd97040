#pragma once

// The world of the actor tests: the shot world with an AI director, a library of a weapon that fires the
// shot template and a template the actor spawns, a player of kind 1 with a capsule 2 high, a zone whose
// voxel navigation space is an open box of unit cells (x and y -64 to 64, z 0 to 32), and actors of kind 3
// in it with the real air navigation, health, awareness, a state set and a capsule.
#include "AI/CAIController.h"
#include "AI/CActorComponent.h"
#include "AI/CActorWeaponComponent.h"
#include "AI/CAwarenessComponent.h"
#include "Anim/CAnimationComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Data/CDataStream.h"
#include "Level/CZone.h"
#include "Navigation/AirNavigationComponent.h"
#include "Navigation/CNavSpace.h"
#include "Navigation/CNavSpaceQuery.h"
#include "Objects/Records/CComponentActor.h"
#include "Objects/Records/CComponentActorWeapon.h"
#include "Objects/Records/CComponentActorsCollision.h"
#include "Objects/Records/CComponentAirNavigation.h"
#include "Objects/Records/CComponentAIController.h"

#include "tests/src/AI/AwarenessEntries.h"
#include "tests/src/Anim/AnimatedObjectData.h"
#include "tests/src/Player/ProjectileTestWorld.h"
#include "tools/navigation/NavSpaceBuilder.h"

#include "vantor/core/aabbox3d.h"
#include "vantor/scene/CEmptySceneNode.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tests {

// Resolves "s0" to "s9" like the shot world's sound manager and reports the listed ids as playing.
class SpottedSoundRecorder : public ShotSoundRecorder {
public:
    bool IsSoundIdPlaying(int32_t soundId) const override { return playing.count(soundId) != 0; }
    std::set<int32_t> playing;
};

// Records the messages that reach an object.
class MessageRecorder : public IComponent {
public:
    explicit MessageRecorder(CGameObject* owner) : IComponent(owner) { owner->AddMessageListener(this); }
    void Update(int /*elapsedMs*/) override {}
    int32_t GetTypeId() const override { return 150; }
    void OnMessage(int message, void* parameter) override {
        heard.emplace_back(message, parameter);
        const bool command = message == SScriptCommand::kMessage && parameter != nullptr;
        commands.push_back(command ? static_cast<const SScriptCommand*>(parameter)->name : std::string());
    }
    std::vector<std::pair<int, void*>> heard;
    // The name of each script command heard (empty for other messages).
    std::vector<std::string> commands;
};

class ActorWorldTest : public ProjectileWorldTest {
protected:
    static constexpr int32_t kWeapon = 820;
    static constexpr int32_t kSpawned = 821;
    static constexpr int32_t kActor = 822;
    // The state rows of the actor's table.
    enum : int32_t {
        ROW_IDLE_ATTACK = 0,
        ROW_IDLE,
        ROW_ATTACK,
        ROW_AIM,
        ROW_DEATH_START,
        ROW_DEATH_LANDING,
        ROW_DEATH_START_LOW,
        ROW_DEATH_LANDING_LOW,
    };

    void SetUp() override {
        ProjectileWorldTest::SetUp();
        CAIController::ResetReservationIds();
        CActorComponent::SeedRandomStream(1);
        settings.values = {2, 1, 1000, 3, 500, 2};
        ai = std::make_unique<CAIController>(&settings);
        navZone.SetId(1);
        level.GetZoneManager()->AddZone(&navZone);
        navZone.SetNavSpace(std::make_unique<CNavSpace>());
        SetNavSpace(OpenSpace());
        navigationData.turnRate = 180.0f;
        navigationData.curveFactor = 0.2f;
        navigationData.steeringAcceleration = 8.0f;
        navigationData.avoidAccelFactor = 2.0f;
        navigationData.avoidHorizon = 1;
        BuildActorLibrary();
        CGameObject& object = MakeObject(42);
        object.SetTargetClass(1);
        object.SetPosition({0.0f, 10.0f, 0.0f});
        Capsule(object);
        MakeHealthy(HealthData(), &object);
        MakePlayer(object);
        player = &object;
    }
    void TearDown() override {
        for (auto& object : objects) {
            if (object != nullptr) {
                object->SetZone(nullptr);
            }
        }
        objects.clear();
        level.SetPlayer(nullptr);
        ai.reset();
        ProjectileWorldTest::TearDown();
    }

    void BuildActorLibrary() {
        level.DestroyPools();
        level.InitEffectPools();
        CObjectLibraryWriter writer;
        writer.AddTemplate(kShot).Add(Bullet(), true);
        CComponentActorWeapon weapon;
        weapon.projectileTemplate = kShot;
        weapon.shotDistance = 100.0f;
        weapon.attachNode = "muzzle";
        weapon.sweepWidth = 4.0f;
        writer.AddTemplate(kWeapon).Add(weapon, true);
        writer.AddTemplate(kSpawned).Add(HealthData(), true);
        library = writer.BuildManager();
        level.SetObjectManager(library.get());
    }
    // A capsule of radius 0.5 and height 2.
    void Capsule(CGameObject& object) {
        CComponentActorsCollision capsule;
        capsule.radiusScale = 0.5f;
        capsule.heightScale = 2.0f;
        AddComponent(object, COMPONENT_ACTORS_COLLISION, &Keep(capsule));
    }
    // Actor data: one weapon on "muzzle", the spawn node "spawn", spotted sounds s1 and s2, a view of 90
    // degrees, melee damage 7, explosion values 30 and 5 and a preferred range of 10.
    static CComponentActor ActorData() {
        CComponentActor data;
        CContainerWeapon_ weapon;
        weapon.templateId = kWeapon;
        weapon.attachNode = "muzzle";
        data.weapons = {weapon};
        data.spawnNode = "spawn";
        data.spawnedTemplate = kSpawned;
        data.spottedSounds = {{"s1"}, {"s2"}};
        data.viewAngle = 90.0f;
        data.meleeDamage = 7.0f;
        data.explosionValue1 = 30.0f;
        data.explosionValue2 = 5.0f;
        data.preferredRange = 10.0f;
        return data;
    }
    static CComponentStateSet ActorStates() {
        return States({"IdleAttack", "Idle", "Attack", "Aim", "DeathStart", "DeathLanding", "DeathStartLow",
                       "DeathLandingLow"},
                      {0, 1, 12, 3, 20, 21, 22, 23});
    }
    // An actor of kind 3 at the position, facing +y, in the world and active.
    CActorComponent& MakeActor(const vantor::core::vector3df& position, const CComponentActor& data = ActorData(),
                               const CComponentStateSet& states = ActorStates()) {
        CGameObject& object = MakeObject(kActor);
        object.SetTargetClass(3);
        object.SetTargetKindMask(1u << 1);
        object.SetPosition(position);
        for (const char* name : {"muzzle", "spawn"}) {
            const vantor::Ptr<vantor::scene::ISceneNode> node(new vantor::scene::CEmptySceneNode(0));
            node->setName(name);
            node->setPosition({0.0f, 1.0f, 1.0f});
            object.GetSceneNode()->addChild(node);
        }
        Capsule(object);
        AddComponent<CHealthComponent>(object, COMPONENT_HEALTH, &Keep(HealthData()));
        if (twoLayers) {
            // An animation of two layers under a blend root gives the state set its upper layer.
            const std::string file = "actor" + std::to_string(objects.size()) + ".bdae";
            std::vector<SClipBounds> clips;
            for (const CContainerState& state : states.states) {
                clips.push_back({state.name.c_str(), 0, 1000});
            }
            WriteData(file, tools::WriteAnimationDatabase(ClipAnimation(clips)));
            WriteData(file + ".xml", R"(<root type="blend"><animator/><animator/></root>)");
            CComponentAnimated animated = AnimatedData(file);
            animated.treeFile = (file + ".xml").c_str();
            AddComponent<CAnimationComponent>(object, COMPONENT_ANIMATED, &Keep(animated));
        }
        stateSet = AddComponent<CStatesSetComponent>(object, COMPONENT_STATE_SET, &Keep(states));
        AddComponent(object, COMPONENT_AWARENESS, nullptr);
        navigation = AddComponent<AirNavigationComponent>(object, COMPONENT_AIR_NAVIGATION, &navigationData);
        auto* actor = AddComponent<CActorComponent>(object, COMPONENT_ACTOR, &Keep(data));
        object.SetZone(&navZone);
        object.Init(&navZone);
        object.SetActive(true);
        navigation->OnSceneNodeLoaded();
        actor->OnSceneNodeLoaded();
        return *actor;
    }
    // The open box of the actors' zone.
    static NavSpaceBuilder OpenSpace() { return NavSpaceBuilder({-64.0f, -64.0f, 0.0f}, 128, 128, 32, 1.0f); }
    // The zone's space takes the built cells in place, so that paths planned through it stay valid.
    void SetNavSpace(const NavSpaceBuilder& builder) {
        const std::string bytes = CNavSpaceWriter::WriteBody(builder.Build());
        CDataStream stream(const_cast<char*>(bytes.data()), static_cast<int>(bytes.size()), false);
        ASSERT_TRUE(navZone.GetNavSpace()->Load(stream));
    }
    // The end of the navigation's path, or nothing.
    std::optional<vantor::core::vector3df> PathEnd() const {
        vantor::core::vector3df end;
        return navigation->GetPathEnd(end) ? std::optional(end) : std::nullopt;
    }
    // Frames of the given length for every active object until the condition holds; the frames run, or -1.
    int RunFrames(int frames, int elapsedMs, const std::function<bool()>& done) {
        for (int frame = 1; frame <= frames; ++frame) {
            for (auto& object : objects) {
                if (object != nullptr) {
                    object->Update(elapsedMs);
                }
            }
            if (done()) {
                return frame;
            }
        }
        return -1;
    }
    static CAwarenessComponent& Awareness(const CGameObject& object) {
        return *static_cast<CAwarenessComponent*>(object.GetComponent(COMPONENT_AWARENESS));
    }
    static CHealthComponent& Health(const CGameObject& object) {
        return *static_cast<CHealthComponent*>(object.GetComponent(COMPONENT_HEALTH));
    }
    // A track event of the actor's state set.
    static void TrackEvent(CActorComponent& actor, int32_t id, int32_t value = 0) {
        CStatesSetComponent::STrackEvent event{id, value, 0};
        actor.OnMessage(CStatesSetComponent::kMessageTrackEvent, &event);
    }
    // Makes the target visible to the actor.
    static void See(CActorComponent& actor, CGameObject& target) {
        AddEntry(Awareness(*actor.GetOwner()), &target, CAwarenessComponent::ENTRY_VISIBLE);
    }
    void Destroy(CGameObject& object) {
        for (std::unique_ptr<CGameObject>& owned : objects) {
            if (owned.get() == &object) {
                owned.reset();
            }
        }
    }

    // MakeActor gives the actor an animation of two layers.
    bool twoLayers = false;
    SpottedSoundRecorder spotted;
    CComponentAIController settings;
    std::unique_ptr<CAIController> ai;
    CGameObject* player = nullptr;
    CStatesSetComponent* stateSet = nullptr;
    // The navigation of the last actor made
    AirNavigationComponent* navigation = nullptr;
    CZone& navZone = *new CZone;
    CComponentAirNavigation navigationData;
};

} // namespace tests
