#pragma once

// The world of the alien commander's tests (and of the static creature's, which shares its zone, player and bolt
// pool): a floor with a navigation mesh (and an island no path reaches) in one zone, the player standing in it,
// the commander's templates and files from the object library writer, a sound manager that records what plays,
// and a material factory whose invisibility materials carry the parameters the cloak drives. A commander is made
// from its template with a model built by hand: a mesh node of two buffers, a hand node, a camera node and a
// carried item in its attached-node list. Fixtures add templates of their own to the library through
// AddTemplates.
#include "AI/CAlienCommanderAIComponent.h"
#include "Objects/Records/CComponentAlienCommanderAI.h"
#include "Anim/CStatesSetComponent.h"
#include "Level/CWayPointObject.h"
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Math/GameRandom.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/MeshNodeTypes.h"
#include "Objects/Records/CComponentActorsCollision.h"
#include "Sound/CSoundManager.h"

#include "tests/src/AI/AITestWorld.h"
#include "tests/src/Navigation/NavMeshShapes.h"
#include "tests/src/Navigation/StaticWorld.h"
#include "tools/navigation/NavMeshBuilder.h"
#include "tools/objects/AlienCommanderTemplates.h"
#include "tools/objects/CObjectLibraryWriter.h"

#include "vantor/collada/CColladaFactory.h"
#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/scene/CEmptySceneNode.h"
#include "vantor/scene/CMesh.h"
#include "vantor/scene/CMeshBuffer.h"
#include "vantor/scene/CMeshSceneNode.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRenderer.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tests {

// Knows the commander's sound names as ids 1 and up; records what plays and what stops.
class CommanderSoundRecorder : public CSoundManager {
public:
    static constexpr const char* kNames[] = {"taunt_a", "taunt_b", "tentacle_loop", "throw"};

    int32_t GetSoundId(const std::string& name) const override {
        for (int32_t i = 0; i < static_cast<int32_t>(std::size(kNames)); ++i) {
            if (name == kNames[i]) {
                return i + 1;
            }
        }
        return -1;
    }
    int64_t PlaySound3D(int32_t soundId, const vantor::core::vector3df& /*position*/, int loop, int /*fade*/) override {
        played.emplace_back(soundId, loop);
        return static_cast<int64_t>(played.size());
    }
    bool IsSoundPlaying(int32_t soundId, int64_t /*emitter*/) const override {
        return soundId == playingId;
    }
    void StopSound(int32_t soundId, int64_t emitter, int fadeMs) override {
        stopped.push_back({soundId, static_cast<int32_t>(emitter), fadeMs});
    }

    std::vector<std::pair<int32_t, int>> played;
    std::vector<std::array<int32_t, 3>> stopped;
    int32_t playingId = -1;
};

// The invisibility materials of the effect database: a renderer of their own each, with the parameters the cloak
// drives; any other material of a database gets a renderer without them.
class CommanderEffectFactory : public vantor::collada::CColladaFactory {
public:
    vantor::Ptr<vantor::video::CMaterial> createMaterial(const vantor::collada::CColladaDatabase& /*database*/,
                                                         vantor::video::IVideoDriver* /*driver*/,
                                                         const vantor::collada::TResRef<vantor::collada::SMaterial>& record,
                                                         vantor::collada::CRootSceneNode* /*root*/) override {
        const std::string name = record ? record.get(vantor::collada::SMaterial::id) : "";
        return MakeMaterial(name);
    }
    static vantor::Ptr<vantor::video::CMaterial> MakeMaterial(const std::string& name) {
        using namespace vantor::video;
        const auto def = [](const char* parameter, E_SHADER_PARAMETER_VALUE_TYPE type) {
            return SShaderParameterDef(parameter, ESPS_NONE, type, 1, 0xFFFFFFFF);
        };
        std::vector<SShaderParameterDef> parameters = {def("ScreenTexture", ESPVT_SAMPLER2D), def("size", ESPVT_FLOAT2)};
        if (name == CAlienCommanderAIComponent::kBlendMaterial) {
            parameters.push_back(def("BlendFactor", ESPVT_FLOAT));
        }
        const vantor::Ptr<CMaterialRenderer> renderer(new CMaterialRenderer(
            name.c_str(), parameters, {CMaterialRenderer::STechnique(vantor::core::SSharedString("main"), 0, nullptr)}));
        return CMaterial::allocate(renderer, name.c_str());
    }
};

// A camera node of the database's camera type code ("daec"), as a model's camera comes out of its file.
class CommanderCameraNode : public vantor::scene::CCameraSceneNode {
public:
    CommanderCameraNode(const vantor::core::vector3df& position, const vantor::core::vector3df& target)
        : CCameraSceneNode(0, position, target) {
        setName("view");
    }
    uint32_t getType() const override { return vantor::scene::makeTypeCode('d', 'a', 'e', 'c'); }
};

// A mesh node ("daem") of a mesh of two buffers, each with a material of its own.
class CommanderMeshNode : public vantor::scene::CMeshSceneNode {
public:
    explicit CommanderMeshNode(const vantor::Ptr<vantor::scene::IMesh>& mesh) : CMeshSceneNode(mesh, 0) {
        setName("body");
    }
    uint32_t getType() const override { return kNodeTypeMesh; }
};

class CommanderTest : public StaticWorld<AIWorldTest> {
protected:
    static constexpr int32_t kCommander = 5300;
    static constexpr int32_t kSpawn = 5301;
    // How far ahead of the commander its camera node lies, which is where a grabbed player is held (he
    // follows the node), and how high the hand lies.
    static constexpr float kCameraAhead = 2.0f;
    static constexpr float kHandHeight = 1.5f;

    void SetUp() override {
        AIWorldTest::SetUp();
        SetRandomSeed(7);
        CAlienCommanderAIComponent::SeedTauntDraws(1);
        ai->Reset();
        level.GetZoneManager()->AddZone(&zone);
        BuildWorld(100.0f, 0, {});
        NavMeshBuilder mesh;
        mesh.AddPolygon({{-40, -40, 0}, {40, -40, 0}, {40, 40, 0}});
        mesh.AddPolygon({{-40, -40, 0}, {40, 40, 0}, {-40, 40, 0}});
        // An island that no path reaches.
        mesh.AddPolygon({{60, 60, 0}, {70, 60, 0}, {70, 70, 0}}, 1);
        zone.SetNavMesh(navshapes::Resolved(mesh));
        CComponentActorsCollision& capsule = Keep(CComponentActorsCollision{});
        capsule.radiusScale = 0.5f;
        capsule.heightScale = 2.0f;
        AddComponent(*player, COMPONENT_ACTORS_COLLISION, &capsule);
        player->Init(nullptr);
        player->SetZone(&zone);
        player->SetPosition({0.0f, 10.0f, 0.0f});
        vantor::collada::CColladaFactory::setDefault(&factory);
        templates.commanderTemplate = kCommander;
        templates.spawnTemplate = kSpawn;
        CObjectLibraryWriter writer;
        tools::AddAlienCommanderTemplates(writer, templates);
        AddTemplates(writer);
        for (const auto& [name, bytes] : tools::AlienCommanderFiles(templates)) {
            WriteData(name, bytes);
        }
        library = writer.BuildManager();
        level.SetObjectManager(library.get());
    }
    void TearDown() override {
        objects.clear();
        level.DestroyPools();
        level.SetObjectManager(nullptr);
        vantor::collada::CColladaFactory::setDefault(nullptr);
        AIWorldTest::TearDown();
    }

    // Further templates of a fixture, added to the library before it is built.
    virtual void AddTemplates(CObjectLibraryWriter& /*writer*/) {}

    // The commander of the template at the position facing +y, in the zone and active; with a configuration
    // record when one is given.
    CAlienCommanderAIComponent& MakeCommander(const vantor::core::vector3df& position = {},
                                          const CComponentAlienCommanderAI_Config* config = nullptr) {
        objects.emplace_back(library->CreateObject(kCommander, nullptr, nullptr));
        CGameObject& object = *objects.back();
        object.SetTargetClass(3);
        object.SetTargetKindMask(1u << 1);
        object.AttachSceneNode(Model());
        object.AddAttachedNode(object.GetSceneNode()->getSceneNodeFromName("carried"));
        auto& commander = *static_cast<CAlienCommanderAIComponent*>(object.GetComponent(CAlienCommanderAIComponent::kTypeId));
        if (config != nullptr) {
            commander.SetConfiguration(config->Clone(), true, nullptr);
        }
        object.SetPosition(position);
        object.Init(nullptr);
        object.SetZone(&zone);
        object.LoadSceneNode();
        object.SetActive(true);
        return commander;
    }
    // The model: a mesh of two buffers, a hand, a camera node ahead of the commander and a carried item.
    vantor::Ptr<vantor::scene::ISceneNode> Model() {
        const vantor::Ptr<vantor::scene::ISceneNode> root(new vantor::scene::CEmptySceneNode(0));
        const vantor::Ptr<vantor::scene::CMesh> mesh(new vantor::scene::CMesh);
        for (const char* name : {"skin", "armour"}) {
            meshMaterials.push_back(CommanderEffectFactory::MakeMaterial(name));
            mesh->addMeshBuffer(vantor::Ptr<vantor::scene::CMeshBuffer>(new vantor::scene::CMeshBuffer(
                                    vantor::video::CVertexStreams::allocate(1u << vantor::video::EVA_POSITION), {})),
                                meshMaterials.back(), nullptr);
        }
        root->addChild(vantor::Ptr<vantor::scene::ISceneNode>(new CommanderMeshNode(mesh)));
        const vantor::Ptr<vantor::scene::ISceneNode> hand(new vantor::scene::CEmptySceneNode(0));
        hand->setName(tools::kCommanderHandNode);
        hand->setPosition({0.4f, 0.5f, kHandHeight});
        root->addChild(hand);
        const vantor::Ptr<vantor::scene::ISceneNode> camera(
            new CommanderCameraNode({0.0f, kCameraAhead, 1.6f}, {0.0f, kCameraAhead + 10.0f, 1.6f}));
        root->addChild(camera);
        const vantor::Ptr<vantor::scene::ISceneNode> carried(new CommanderMeshNode(mesh));
        carried->setName("carried");
        root->addChild(carried);
        return root;
    }

    static CStatesSetComponent& StatesOf(const CAlienCommanderAIComponent& commander) {
        return *static_cast<CStatesSetComponent*>(commander.GetOwner()->GetComponent(COMPONENT_STATE_SET));
    }
    static GroundNavigationComponent& NavigationOf(const CAlienCommanderAIComponent& commander) {
        return *static_cast<GroundNavigationComponent*>(
            commander.GetOwner()->GetComponent(COMPONENT_GROUND_NAVIGATION));
    }
    static CHealthComponent& HealthOf(const CGameObject& object) {
        return *static_cast<CHealthComponent*>(object.GetComponent(COMPONENT_HEALTH));
    }
    // The commander's data, as the template holds it (tests change it before the commander decides).
    static CComponentAlienCommanderAI& DataOf(const CAlienCommanderAIComponent& commander) {
        return const_cast<CComponentAlienCommanderAI&>(*commander.GetCommanderData());
    }
    // A waypoint of the zone at the point; a jump point when asked.
    CWayPointObject& Waypoint(int32_t id, const vantor::core::vector3df& at, bool jumpPoint = false) {
        auto* waypoint = new CWayPointObject(id, at);
        waypoint->SetKindFlag(CWayPointObject::kPathPointKind, jumpPoint);
        zone.AddWaypoint(waypoint);
        waypoint->Init(&zone);
        return *waypoint;
    }
    // Enters the state as the commander would.
    static void Play(const CAlienCommanderAIComponent& commander, CAlienCommanderAIComponent::EState state) {
        StatesOf(commander).SetState(0, commander.GetStateRow(state), 0, -1);
    }
    // What layer 0 plays, by the commander's state names ("" for none of them).
    static std::string Playing(const CAlienCommanderAIComponent& commander) {
        const int32_t row = StatesOf(commander).GetCurrentState(0);
        for (int32_t state = 0; state < CAlienCommanderAIComponent::kStateCount; ++state) {
            if (row >= 0 && commander.GetStateRow(static_cast<CAlienCommanderAIComponent::EState>(state)) == row) {
                return CAlienCommanderAIComponent::kStateNames[state];
            }
        }
        return "";
    }
    // The state of layer 0 ends, as the state set tells it.
    static void EndState(CAlienCommanderAIComponent& commander) {
        CStatesSetComponent::SStateEnd end{0};
        commander.OnMessage(CStatesSetComponent::kMessageStateEnd, &end);
    }
    // A game event of the state table.
    static void Event(CAlienCommanderAIComponent& commander, int32_t id) {
        StatesOf(commander).TellTrackEvent(id, 0, 0);
    }
    // The commander sees the player (visible, close when asked) and knows where he stands.
    void See(CAlienCommanderAIComponent& commander, bool close = false) { See(*commander.GetOwner(), close); }
    void See(CGameObject& owner, bool close = false) {
        CAwarenessComponent& awareness = Awareness(owner);
        awareness.BecomeAware(player);
        CAwarenessComponent::TAwarenessEntry* entry = awareness.GetOrCreateEntry(player, true);
        awareness.PerceiveEntry(*entry);
        entry->flags |= CAwarenessComponent::ENTRY_VALID | CAwarenessComponent::ENTRY_VISIBLE;
        if (close) {
            entry->flags |= CAwarenessComponent::ENTRY_CLOSE;
        } else {
            entry->flags &= ~static_cast<uint32_t>(CAwarenessComponent::ENTRY_CLOSE);
        }
    }
    void Frames(CAlienCommanderAIComponent& commander, int count, int frameMs = 33) {
        for (int i = 0; i < count; ++i) {
            commander.GetOwner()->Update(frameMs);
        }
    }

    CZone zone;
    CommanderEffectFactory factory;
    CommanderSoundRecorder sound;
    tools::SAlienCommanderTemplates templates;
    std::unique_ptr<CGameObjectManager> library;
    std::vector<vantor::Ptr<vantor::video::CMaterial>> meshMaterials;
};

} // namespace tests
