// The menu-script mesh-preview commands, called from Lua chunks on a preview written by the menus writer
// whose object comes from a library template with a state table.
#include "Screens/MenuMeshPreviewCommands.h"

#include "Anim/CStatesSetComponent.h"
#include "Anim/RegisterAnimationComponents.h"
#include "Menu/CMenuMeshPreview.h"
#include "Objects/CGameObject.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/ComponentFactory.h"
#include "Objects/Records/RegisterComponentRecords.h"
#include "Objects/Records/CComponentStateSet.h"

#include "tests/src/Menu/MenuWidgetTestSupport.h"
#include "tools/objects/CObjectLibraryWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace menutest {
namespace {

constexpr int32_t kPreviewId = 80;
constexpr int32_t kTemplateId = 10;

class MeshPreviewCommandsTest : public MenuWidgetTest {
protected:
    void SetUp() override {
        MenuWidgetTest::SetUp();
        tools::SpriteSheet sheet;
        sheet.images = {"menu.png"};
        sheet.modules = {{0, 0, 1, 1}};
        sheet.AddFrame({{0, 100, 100, 0}});
        UseSheet(sheet);
        RegisterComponentRecords();
        RegisterAnimationComponents();
    }
    void TearDown() override {
        MenuWidgetTest::TearDown();
        ClearComponentRegistrations();
    }

    // A state table of the named states, each with one clip of its name.
    static CComponentStateSet States(const std::vector<std::string>& names) {
        CComponentStateSet states;
        for (size_t i = 0; i < names.size(); ++i) {
            CContainerState state;
            state.name = names[i].c_str();
            state.index = static_cast<int32_t>(i);
            state.nextState = -1;
            state.animations.resize(1);
            state.animations[0].clip = names[i].c_str();
            states.states.push_back(state);
        }
        return states;
    }

    // The preview on screen 1 showing the object of a template with the states "Idle" and "Walk".
    CMenuMeshPreview* ShownPreview() {
        CTemplateMenuMeshPreview record;
        record.spriteId = kMenuSpriteId;
        record.meshes.templateIds.push_back({kTemplateId});
        record.visible = true;
        record.enabled = true;
        record.id = kPreviewId;
        record.parentId = 1;
        CMenusWriter writer;
        writer.AddScreen(1);
        writer.AddWidget(CMenuMeshPreview::kKind, record);
        LoadMenus(writer);
        CObjectLibraryWriter library;
        library.AddTemplate(kTemplateId).Add(States({"Idle", "Walk"}), true);
        manager->SetObjectLibrary(library.BuildManager());
        auto* preview = ResolvedWidget<CMenuMeshPreview>(kPreviewId);
        if (preview != nullptr) {
            preview->OnCommand("SetDisplayMesh 0", 0);
        }
        RegisterMeshPreviewCommands(*CScriptManager::GetInstance());
        return preview;
    }

    static void Run(const std::string& script) {
        ASSERT_EQ(CScriptManager::GetInstance()->LoadChunk(script.c_str(), script.size(), "test", true), 0) << script;
    }
};

TEST_F(MeshPreviewCommandsTest, TheShownObjectSwitchesToTheNamedState) {
    CMenuMeshPreview* preview = ShownPreview();
    ASSERT_NE(preview, nullptr);
    ASSERT_EQ(preview->GetObjects().size(), 1u);
    auto* states = static_cast<CStatesSetComponent*>(preview->GetObjects()[0]->GetComponent(COMPONENT_STATE_SET));
    ASSERT_NE(states, nullptr);
    const int before = states->GetCurrentState(0);
    ASSERT_NE(before, 1);

    Run("Menu_SetMeshPreviewState(80, 'Sprint') Menu_SetMeshPreviewState(80) Menu_SetMeshPreviewState(1, 'Walk')");
    EXPECT_EQ(states->GetCurrentState(0), before) << "an unknown name, no name or another widget's id";
    Run("Menu_SetMeshPreviewState(80, 'walk')");
    EXPECT_EQ(states->GetCurrentState(0), 1);

    // The object has no linked objects: starting and stopping them leaves it as it is.
    Run("Menu_StartMeshPreviewLinkedObject(80, 3) Menu_StopMeshPreviewLinkedObjects(80) "
        "Menu_StartMeshPreviewLinkedObject(99, 3) Menu_StopMeshPreviewLinkedObjects(99)");
    EXPECT_EQ(states->GetCurrentState(0), 1);
}

} // namespace
} // namespace menutest
