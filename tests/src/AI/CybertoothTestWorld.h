#pragma once

// The world of the cybertooth's tests: the spider drone's world (a floor with a navigation mesh, the player with a
// capsule and melee places, a patrol point 7 at (0, -10)) and the cybertooth's templates, with and without the
// "DeathFlames" state. A cybertooth is made with a model built by hand: its pelvis ("Bip01") 1 above its feet and its
// neck ("Bip01_Neck") 1.5 ahead of the pelvis at height 1.2, and its root-motion node at its feet.
#include "AI/CCybertoothAiComponent.h"
#include "Objects/Records/CComponentCybertoothAi.h"
#include "Objects/Records/CComponentCybertoothAi_Config.h"

#include "tests/src/AI/SpiderTestWorld.h"
#include "tools/objects/CybertoothTemplates.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tests {

class CybertoothTest : public SpiderTest {
protected:
    using Cybertooth = CCybertoothAiComponent;
    static constexpr int32_t kWithFlames = 5500;
    static constexpr int32_t kWithoutFlames = 5501;
    static constexpr float kNeckHeight = 1.2f;

    void SetUp() override {
        SpiderTest::SetUp();
        CObjectLibraryWriter writer;
        tools::SCybertoothTemplates cybertooth;
        cybertooth.cybertoothTemplate = kWithFlames;
        tools::AddCybertoothTemplates(writer, cybertooth);
        for (const auto& [name, bytes] : tools::CybertoothFiles(cybertooth)) {
            WriteData(name, bytes);
        }
        cybertooth.cybertoothTemplate = kWithoutFlames;
        cybertooth.withFlames = false;
        tools::AddCybertoothTemplates(writer, cybertooth);
        cybertoothLibrary = writer.BuildManager();
        level.SetObjectManager(cybertoothLibrary.get());
    }
    void TearDown() override {
        objects.clear();
        level.DestroyPools();
        level.SetObjectManager(nullptr);
        cybertoothLibrary.reset();
        SpiderTest::TearDown();
    }

    static vantor::Ptr<vantor::scene::ISceneNode> Skeleton() {
        const vantor::Ptr<vantor::scene::ISceneNode> root(new vantor::scene::CEmptySceneNode(0));
        const vantor::Ptr<vantor::scene::ISceneNode> pelvis(new vantor::scene::CEmptySceneNode(0));
        pelvis->setName("Bip01");
        pelvis->setPosition({0.0f, 0.0f, 1.0f});
        root->addChild(pelvis);
        const vantor::Ptr<vantor::scene::ISceneNode> neck(new vantor::scene::CEmptySceneNode(0));
        neck->setName("Bip01_Neck");
        neck->setPosition({0.0f, 1.5f, kNeckHeight});
        root->addChild(neck);
        // The node the animation's root tracks name: the walk and the run move the cybertooth.
        root->addChild(vantor::Ptr<vantor::scene::ISceneNode>(new TreeTestNode(tools::kCybertoothRootNode)));
        return root;
    }

    // A cybertooth of the template at the position facing +y, in the zone and active; its configuration names the
    // patrol point when one is given.
    Cybertooth& MakeCybertooth(const vantor::core::vector3df& position = {}, int32_t templateId = kWithFlames,
                               int32_t patrolPoint = -1) {
        objects.emplace_back(cybertoothLibrary->CreateObject(templateId, nullptr, nullptr));
        CGameObject& object = *objects.back();
        object.SetId(950 + static_cast<int32_t>(objects.size()));
        object.SetTargetClass(3);
        object.SetTargetKindMask(1u << 1);
        object.AttachSceneNode(Skeleton());
        if (patrolPoint >= 0) {
            CComponentCybertoothAi_Config config;
            config.patrolPointId = patrolPoint;
            object.GetComponent(Cybertooth::kTypeId)->SetConfiguration(config.Clone(), true, nullptr);
        }
        object.SetPosition(position);
        object.Init(&zone);
        object.LoadSceneNode();
        object.SetActive(true);
        level.PreUpdate();
        return *static_cast<Cybertooth*>(object.GetComponent(Cybertooth::kTypeId));
    }
    // The template's data, shared by every cybertooth of the template (a test that changes it puts it back).
    static CComponentCybertoothAi& DataOf(const Cybertooth& cybertooth) {
        return const_cast<CComponentCybertoothAi&>(*cybertooth.GetCybertoothData());
    }
    static std::string PlayingRow(const Cybertooth& cybertooth) {
        const int32_t row = cybertooth.GetActionRow();
        for (int32_t i = 0; i < Cybertooth::kRowCount; ++i) {
            if (row >= 0 && cybertooth.GetRow(static_cast<Cybertooth::ERow>(i)) == row) {
                return Cybertooth::kRowNames[i];
            }
        }
        return "";
    }
    static CStatesSetComponent& StatesOf(const Cybertooth& cybertooth) {
        return *static_cast<CStatesSetComponent*>(cybertooth.GetOwner()->GetComponent(COMPONENT_STATE_SET));
    }
    static GroundNavigationComponent& NavigationOf(const Cybertooth& cybertooth) {
        return *static_cast<GroundNavigationComponent*>(
            cybertooth.GetOwner()->GetComponent(COMPONENT_GROUND_NAVIGATION));
    }
    // Runs 33 ms frames while the state holds, up to the count; the rows played on the way.
    static std::set<std::string> RunWhileIn(Cybertooth& cybertooth, int32_t state, int maxFrames, int& frames) {
        std::set<std::string> seen;
        for (frames = 0; frames < maxFrames && cybertooth.GetState() == state; ++frames) {
            cybertooth.GetOwner()->Update(33);
            seen.insert(PlayingRow(cybertooth));
        }
        return seen;
    }

    static void Command(CGameObject& object, const char* name, std::vector<paramData> params = {}) {
        SScriptCommand command{name, std::move(params)};
        object.SendMessage(SScriptCommand::kMessage, &command);
    }

    std::unique_ptr<CGameObjectManager> cybertoothLibrary;
};

} // namespace tests
