#pragma once

// The world of the spider drone's tests: a floor with a navigation mesh in one zone (and a patrol point 7 at
// (0, -10)), the player standing in it with a collision capsule, a ground navigation and its ring of melee places,
// the spider's template and files from the object library writer, and a sound manager that knows the spider's two
// spotted sounds and records what plays. A spider is made from its template with a model built by hand: its four
// LOD nodes and ten debris nodes under an empty root, and its body's node, which the root motion moves.
#include "AI/CBigSpiderAiComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Level/CPatrolPointObject.h"
#include "Level/CWayPointObject.h"
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Math/GameRandom.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/Records/CComponentActorsCollision.h"
#include "Objects/Records/CComponentBigSpiderAi_Config.h"
#include "Objects/Records/CComponentGroundNavigation.h"
#include "Objects/Records/CComponentTargetable.h"
#include "Objects/SScriptCommand.h"
#include "Player/TDamageInfo.h"
#include "Player/CTargetableComponent.h"
#include "Sound/CSoundManager.h"

#include "tests/src/AI/AITestWorld.h"
#include "tests/src/Anim/AnimatorTreeTestWorld.h"
#include "tests/src/Navigation/NavMeshShapes.h"
#include "tests/src/Navigation/StaticWorld.h"
#include "tools/navigation/NavMeshBuilder.h"
#include "tools/objects/CObjectLibraryWriter.h"
#include "tools/objects/SpiderTemplates.h"

#include "bkf/DebugOutput.h"

#include "vantor/scene/CEmptySceneNode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tests {

// Knows the spider's sound names as ids 1 and 2; records what plays.
class SpiderSoundRecorder : public CSoundManager {
public:
    int32_t GetSoundId(const std::string& name) const override {
        if (name == "spider_spotted_a") {
            return 1;
        }
        return name == "spider_spotted_b" ? 2 : -1;
    }
    int64_t PlaySound3D(int32_t soundId, const vantor::core::vector3df& /*position*/, int /*loop*/, int /*fade*/) override {
        played.push_back(soundId);
        return static_cast<int64_t>(played.size());
    }
    bool IsSoundPlaying(int32_t soundId, int64_t /*emitter*/) const override { return soundId == playingId; }

    std::vector<int32_t> played;
    int32_t playingId = -1;
};

// The log of a creature's life frame by frame: one line for every change of mode, state or played row, for every
// loss of its target's health, and for where it stands when asked.
struct SCreatureLog {
    std::vector<std::string> lines;
    int32_t mode = -2;
    int32_t state = -2;
    std::string playing;
    float health = 0.0f;

    void Note(int frame, int32_t nowMode, int32_t nowState, const std::string& row, const CGameObject& target) {
        if (nowMode != mode || nowState != state || row != playing) {
            mode = nowMode;
            state = nowState;
            playing = row;
            lines.push_back(std::to_string(frame) + ": mode " + std::to_string(mode) + " state " +
                            std::to_string(state) + " " + row);
        }
        if (target.GetHealth() < health) {
            lines.push_back(std::to_string(frame) + ": player hurt to " + std::to_string(target.GetHealth()));
        }
        health = target.GetHealth();
    }
    // Where the creature stands, to a tenth.
    void NotePosition(int frame, const CGameObject& creature) {
        char text[64];
        std::snprintf(text, sizeof(text), "%d: at %.1f %.1f", frame, static_cast<double>(creature.GetPosition().X),
                      static_cast<double>(creature.GetPosition().Y));
        lines.emplace_back(text);
    }
};

class SpiderTest : public StaticWorld<AIWorldTest> {
protected:
    using Spider = CBigSpiderAiComponent;
    static constexpr int32_t kSpiderTemplate = 5400;
    static constexpr int32_t kPatrolPoint = 7;

    void SetUp() override {
        AIWorldTest::SetUp();
        SetRandomSeed(11);
        ai->Reset();
        level.GetZoneManager()->AddZone(&zone);
        zone.AddActiveRef();
        world = &BuildWorld(100.0f, 0, {});
        NavMeshBuilder mesh;
        mesh.AddPolygon({{-40, -40, 0}, {40, -40, 0}, {40, 40, 0}});
        mesh.AddPolygon({{-40, -40, 0}, {40, 40, 0}, {-40, 40, 0}});
        zone.SetNavMesh(navshapes::Resolved(mesh));
        CPatrolPointObject patrol;
        patrol.SetId(kPatrolPoint);
        patrol.SetPosition({0.0f, -10.0f, 0.0f});
        patrol.Init(&zone);
        zone.AddPatrolPoint(patrol);
        CComponentActorsCollision& capsule = Keep(CComponentActorsCollision{});
        capsule.radiusScale = 0.5f;
        capsule.heightScale = 2.0f;
        AddComponent(*player, COMPONENT_ACTORS_COLLISION, &capsule);
        AddComponent(*player, COMPONENT_GROUND_NAVIGATION, &Keep(CComponentGroundNavigation()));
        CComponentTargetable& targetable = Keep(CComponentTargetable{});
        targetable.activeAtStart = true;
        AddComponent(*player, COMPONENT_TARGETABLE, &targetable);
        player->Init(nullptr);
        player->SetZone(&zone);
        player->SetPosition({0.0f, 10.0f, 0.0f});
        CObjectLibraryWriter writer;
        tools::AddSpiderTemplates(writer, templates);
        for (const auto& [name, bytes] : tools::SpiderFiles(templates)) {
            WriteData(name, bytes);
        }
        library = writer.BuildManager();
        level.SetObjectManager(library.get());
    }
    void TearDown() override {
        objects.clear();
        level.DestroyPools();
        level.SetObjectManager(nullptr);
        AIWorldTest::TearDown();
    }

    // A spider of the template at the position facing +y, in the zone and active; the configuration names the
    // patrol point when one is given.
    Spider& MakeSpider(const vantor::core::vector3df& position = {}, int32_t patrolPoint = -1) {
        objects.emplace_back(library->CreateObject(kSpiderTemplate, nullptr, nullptr));
        CGameObject& object = *objects.back();
        object.SetId(900 + static_cast<int32_t>(objects.size()));
        object.SetTargetClass(3);
        object.SetTargetKindMask(1u << 1);
        object.AttachSceneNode(Model());
        auto& spider = *static_cast<Spider*>(object.GetComponent(Spider::kTypeId));
        CComponentBigSpiderAi_Config config;
        config.patrolPointId = patrolPoint;
        spider.SetConfiguration(config.Clone(), true, nullptr);
        object.SetPosition(position);
        object.Init(&zone);
        object.LoadSceneNode();
        object.SetActive(true);
        level.PreUpdate();
        return spider;
    }
    static vantor::Ptr<vantor::scene::ISceneNode> Model() {
        const vantor::Ptr<vantor::scene::ISceneNode> root(new vantor::scene::CEmptySceneNode(0));
        for (const char* name : {"spider_drone_LOD0", "spider_drone_LOD1", "spider_drone_LOD2", "spider_drone_LODD",
                                 "spider_drone_OBJ01", "spider_drone_OBJ02", "spider_drone_OBJ03", "spider_drone_OBJ04",
                                 "spider_drone_OBJ05", "Object001", "Object002", "Object003", "Object004",
                                 "Object005"}) {
            const vantor::Ptr<vantor::scene::ISceneNode> node(new vantor::scene::CEmptySceneNode(0));
            node->setName(name);
            root->addChild(node);
        }
        // The body's node carries the id the animation's root tracks name: the walk and the run move the spider.
        const vantor::Ptr<vantor::scene::ISceneNode> body(new TreeTestNode(tools::kSpiderRootNode));
        body->setPosition({0.0f, 0.0f, tools::kSpiderBodyHeight});
        root->addChild(body);
        return root;
    }

    static CStatesSetComponent& StatesOf(const Spider& spider) {
        return *static_cast<CStatesSetComponent*>(spider.GetOwner()->GetComponent(COMPONENT_STATE_SET));
    }
    static GroundNavigationComponent& NavigationOf(const Spider& spider) {
        return *static_cast<GroundNavigationComponent*>(spider.GetOwner()->GetComponent(COMPONENT_GROUND_NAVIGATION));
    }
    static CComponentBigSpiderAi& DataOf(const Spider& spider) {
        return const_cast<CComponentBigSpiderAi&>(*spider.GetSpiderData());
    }
    // The name of what the action layer in use plays ("" for a row the spider does not know).
    static std::string Playing(const Spider& spider) {
        const int32_t row = spider.GetActionRow();
        for (int32_t i = 0; i < Spider::kRowCount; ++i) {
            if (row >= 0 && spider.GetRow(static_cast<Spider::ERow>(i)) == row) {
                return Spider::kRowNames[i];
            }
        }
        return "";
    }
    // Plays the row on the action layer in use at once, as the state table would.
    static void Play(Spider& spider, Spider::ERow row) { spider.PlayActionState(spider.GetRow(row), 0); }
    static void Command(Spider& spider, const char* name, std::vector<paramData> params = {}) {
        SScriptCommand command{name, std::move(params)};
        spider.GetOwner()->SendMessage(SScriptCommand::kMessage, &command);
    }
    static paramData Number(float value) {
        paramData param;
        param.intValue = static_cast<int>(value);
        param.floatValue = value;
        return param;
    }
    static paramData Flag(bool value) {
        paramData param;
        param.flag = value;
        return param;
    }
    void Frames(Spider& spider, int count, int frameMs = 33) {
        for (int i = 0; i < count; ++i) {
            player->SetPosition(player->GetPosition());
            spider.GetOwner()->Update(frameMs);
        }
    }
    // A waypoint of the zone at the point, its next one given by id.
    CWayPointObject& Waypoint(int32_t id, const vantor::core::vector3df& at, int32_t nextId = -1) {
        auto* waypoint = new CWayPointObject(id, at);
        waypoint->SetNextId(nextId);
        zone.AddWaypoint(waypoint);
        waypoint->Init(&zone);
        return *waypoint;
    }
    // A target with a capsule (radius 0.5, height 2) at the position, moving at the velocity when given one.
    CGameObject& Runner(const vantor::core::vector3df& at, const vantor::core::vector3df& velocity = {}) {
        CGameObject& object = MakeObject(81);
        object.SetTargetClass(1);
        Healthy(object);
        CComponentActorsCollision& capsule = Keep(CComponentActorsCollision{});
        capsule.radiusScale = 0.5f;
        capsule.heightScale = 2.0f;
        AddComponent(object, COMPONENT_ACTORS_COLLISION, &capsule);
        object.Init(&zone);
        object.SetActive(true);
        object.SetPosition(at - velocity * 0.033f);
        object.PreUpdate();
        object.SetPosition(at);
        object.SetVelocity(velocity);
        return object;
    }
    // Into the flight of a leap: the order, then the flight clip, launched in one frame.
    void Launch(Spider& spider, int32_t waypoint, std::vector<paramData> extra = {}) {
        std::vector<paramData> params{Number(static_cast<float>(waypoint))};
        params.insert(params.end(), extra.begin(), extra.end());
        Command(spider, "jump_at", params);
        ASSERT_EQ(spider.GetState(), Spider::STATE_JUMP);
        Play(spider, Spider::ROW_JUMP_AIR);
        spider.UpdateState(0);
        ASSERT_TRUE(spider.IsAirborne());
    }
    // Flies until it lands or the frames run out; the frames flown.
    static int FlyUntilLanded(Spider& spider, int maxFrames) {
        int frames = 0;
        while (spider.IsAirborne() && frames < maxFrames) {
            spider.UpdateState(33);
            ++frames;
        }
        return frames;
    }
    static TDamageInfo Hit(int32_t part, CGameObject* source, int32_t kind = 0) {
        TDamageInfo damage;
        damage.amount = 1.0f;
        damage.kind = kind;
        damage.hit.bodyIndex = part;
        damage.source = source;
        return damage;
    }
    // Runs the call with the debug output captured; the lines that contain the text.
    template <class Call> static int LinesWith(const char* text, Call&& call) {
        const bool wasEnabled = bkf::SetDebugOutputEnabled(true);
        testing::internal::CaptureStdout();
        call();
        const std::string log = testing::internal::GetCapturedStdout();
        bkf::SetDebugOutputEnabled(wasEnabled);
        int lines = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
            ++lines;
        }
        return lines;
    }

    CZone zone;
    // The level's static collision: a floor 200 wide at height 0.
    CGameObject* world = nullptr;
    SpiderSoundRecorder sound;
    tools::SSpiderTemplates templates;
    std::unique_ptr<CGameObjectManager> library;
};

} // namespace tests
