#pragma once

// The world of the red fury's tests: a floor with a flat navigation mesh and an open flight space in one zone, two
// walls (one across x 50 for the cover tests, one across y 30 for the line of fire), the player standing in the
// zone, the trooper's templates and files from the object library writer (one with the jetpack flame, one without
// effects), an effect library holding the flame, and a sound manager that knows the jetpack sounds and records
// what plays. A trooper is made from its template with a model built by hand: a root with its two hand nodes.
#include "AI/CRedFuryAiComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Math/GameRandom.h"
#include "Objects/CEffectsComponent.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/Records/CComponentActorsCollision.h"
#include "Objects/Records/CComponentBuiltinCover.h"
#include "Render/CEffectsManager.h"
#include "Render/CVeskSceneManager.h"
#include "Sound/CSoundManager.h"

#include "tests/src/AI/AITestWorld.h"
#include "tests/src/Navigation/NavMeshShapes.h"
#include "tests/src/Navigation/StaticWorld.h"
#include "tools/navigation/NavMeshBuilder.h"
#include "tools/navigation/NavSpaceBuilder.h"
#include "tools/objects/CObjectLibraryWriter.h"
#include "tools/objects/RedFuryTemplates.h"
#include "tools/render/EffectLibraryWriter.h"

#include "vantor/scene/CEmptySceneNode.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace tests {

// Knows the jetpack's two sounds as ids 1 and 2 and the deaths in the sky and on the ground as 3 and 4; records
// what plays and what stops, and plays until stopped.
class JetpackSoundRecorder : public CSoundManager {
public:
    int32_t GetSoundId(const std::string& name) const override {
        return name == CRedFuryAiComponent::kJetpackLoopSound  ? 1
               : name == CRedFuryAiComponent::kJetpackEndSound ? 2
               : name == CRedFuryAiComponent::kKilledInSkySound ? 3
               : name == CRedFuryAiComponent::kKilledOnGroundSound ? 4
                                                               : -1;
    }
    int64_t PlaySound3D(int32_t soundId, const vantor::core::vector3df& /*position*/, int loop, int /*fade*/) override {
        played.push_back({soundId, loop});
        playing.push_back(static_cast<int64_t>(played.size()));
        return playing.back();
    }
    bool IsSoundPlaying(int32_t /*soundId*/, int64_t emitter) const override {
        return std::find(playing.begin(), playing.end(), emitter) != playing.end();
    }
    void StopSound(int32_t /*soundId*/, int64_t emitter, int /*fadeMs*/) override {
        playing.erase(std::remove(playing.begin(), playing.end(), emitter), playing.end());
    }
    void SetSoundPosition(int32_t /*soundId*/, int64_t /*emitter*/, const vantor::core::vector3df& position) override {
        lastPosition = position;
    }

    std::vector<std::array<int32_t, 2>> played;
    std::vector<int64_t> playing;
    vantor::core::vector3df lastPosition;
};

class RedFuryTest : public StaticWorld<AIWorldTest> {
protected:
    static constexpr int32_t kNoEffectsTemplate = 5402;
    // The cover wall across x 45 to 55 at y 3 to 4; the line-of-fire wall across x -5 to 5 at y 30 to 31.
    static constexpr float kCoverX = 50.0f;
    static constexpr float kFireWallY = 30.0f;

    void SetUp() override {
        AIWorldTest::SetUp();
        SetRandomSeed(7);
        ai->Reset();
        level.GetZoneManager()->AddZone(&zone);
        zone.AddActiveRef();
        BuildWorld(100.0f, 0,
                   {{{kCoverX - 5.0f, 3.0f, 0.0f}, {kCoverX + 5.0f, 4.0f, 5.0f}},
                    {{-5.0f, kFireWallY, 0.0f}, {5.0f, kFireWallY + 1.0f, 5.0f}}});
        NavMeshBuilder mesh;
        mesh.AddPolygon({{-90, -90, 0}, {90, -90, 0}, {90, 90, 0}});
        mesh.AddPolygon({{-90, -90, 0}, {90, 90, 0}, {-90, 90, 0}});
        zone.SetNavMesh(navshapes::Resolved(mesh));
        zone.SetNavSpace(NavSpaceBuilder({-40, -40, -2}, 80, 80, 24, 1.0f).BuildSpace());

        CComponentActorsCollision& capsule = Keep(CComponentActorsCollision{});
        capsule.radiusScale = 0.5f;
        capsule.heightScale = 2.0f;
        AddComponent(*player, COMPONENT_ACTORS_COLLISION, &capsule);
        player->Init(nullptr);
        player->SetZone(&zone);
        player->SetPosition({0.0f, 20.0f, 0.0f});

        SetSceneManager(&sceneManager);
        const std::string effects = tools::WriteEffectLibraryWithEmitters({"jetpack_flame"});
        effectsManager.LoadLibrary(reinterpret_cast<const uint8_t*>(effects.data()), effects.size());
        effectsManager.CreateParticlePool();

        CObjectLibraryWriter writer;
        tools::AddRedFuryTemplates(writer, templates);
        tools::SRedFuryTemplates bare = templates;
        bare.furyTemplate = kNoEffectsTemplate;
        bare.flameEffect.clear();
        writer.AddTemplate(kNoEffectsTemplate) = tools::RedFuryTemplate(bare);
        for (const auto& [name, bytes] : tools::RedFuryFiles(templates)) {
            WriteData(name, bytes);
        }
        library = writer.BuildManager();
        level.SetObjectManager(library.get());
    }
    void TearDown() override {
        objects.clear();
        level.DestroyPools();
        level.SetObjectManager(nullptr);
        SetSceneManager(nullptr);
        AIWorldTest::TearDown();
    }

    // A trooper of the template at the position facing +y, in the zone, loaded and active.
    CRedFuryAiComponent& MakeFury(const vantor::core::vector3df& position = {}, int32_t templateId = -1) {
        objects.emplace_back(
            library->CreateObject(templateId < 0 ? templates.furyTemplate : templateId, nullptr, nullptr));
        CGameObject& object = *objects.back();
        object.SetTargetClass(3);
        object.SetTargetKindMask(1u << 1);
        object.AttachSceneNode(Model());
        object.SetPosition(position);
        object.Init(nullptr);
        object.SetZone(&zone);
        level.InitEffectPools();
        object.LoadSceneNode();
        object.SetActive(true);
        return *static_cast<CRedFuryAiComponent*>(object.GetComponent(CRedFuryAiComponent::kTypeId));
    }
    // The model: a root with the two hands.
    static vantor::Ptr<vantor::scene::ISceneNode> Model() {
        const vantor::Ptr<vantor::scene::ISceneNode> root(new vantor::scene::CEmptySceneNode(0));
        for (const char* name : {tools::kRedFuryLeftHand, tools::kRedFuryRightHand}) {
            const vantor::Ptr<vantor::scene::ISceneNode> hand(new vantor::scene::CEmptySceneNode(0));
            hand->setName(name);
            root->addChild(hand);
        }
        return root;
    }
    static CStatesSetComponent& StatesOf(const CRedFuryAiComponent& fury) {
        return *static_cast<CStatesSetComponent*>(fury.GetOwner()->GetComponent(COMPONENT_STATE_SET));
    }
    static CEffectsComponent* EffectsOf(const CRedFuryAiComponent& fury) {
        return static_cast<CEffectsComponent*>(fury.GetOwner()->GetComponent(COMPONENT_EFFECTS));
    }
    // The trooper's data, as the template holds it (tests change it before it acts).
    static CComponentRedFuryAi& DataOf(const CRedFuryAiComponent& fury) {
        return const_cast<CComponentRedFuryAi&>(*fury.GetFuryData());
    }
    // A cover point of a carrier object at the origin: position and facing angle (0 faces +y) in world terms.
    CCoverPoint& Cover(const vantor::core::vector3df& position, float angle) {
        if (coverCarrier == nullptr) {
            coverCarrier = &MakeObject(179);
        }
        CComponentBuiltinCover record;
        CContainerCoverPoint entry;
        entry.position = position;
        entry.angle = angle;
        record.coverPoints = {entry};
        coverCarrier->CreateCoverPoints(&record);
        zone.AddCoverPoints(coverCarrier->GetCoverPoints());
        return *coverCarrier->GetCoverPoints().back();
    }
    // Another trooper's body as an active enemy of the AI director, of the faction, standing at the position.
    CGameObject& Bystander(const vantor::core::vector3df& position, uint8_t faction) {
        CGameObject& object = MakeObject(81);
        object.SetTargetClass(faction);
        CComponentActorsCollision& capsule = Keep(CComponentActorsCollision{});
        capsule.radiusScale = 0.5f;
        capsule.heightScale = 2.0f;
        AddComponent(object, COMPONENT_ACTORS_COLLISION, &capsule);
        object.Init(nullptr);
        object.SetPosition(position);
        ai->AddActiveEnemy(&object);
        return object;
    }

    CZone zone;
    JetpackSoundRecorder sound;
    CVeskSceneManager sceneManager{nullptr, nullptr, nullptr};
    CEffectsManager effectsManager;
    tools::SRedFuryTemplates templates;
    std::unique_ptr<CGameObjectManager> library;
    CGameObject* coverCarrier = nullptr;
};

} // namespace tests
