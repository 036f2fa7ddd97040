/*
 * Passes menu-script calls on to a mesh preview widget. Argument 1 is the widget's id in each
 * command, and a second argument names the linked object or the animation state.
 */
#include "Screens/MenuMeshPreviewCommands.h"

#include "Menu/CMenuMeshPreview.h"
#include "Screens/MenuCommandTable.h"
#include "Screens/MenuScriptArgs.h"

namespace meshpreviewcommands {
namespace {

// Null when the id finds no such widget, so callers test the result before they use it.
CMenuMeshPreview* PreviewArg(lua_State* state) {
    return FindMenuWidget<CMenuMeshPreview>(MenuIntegerArg(state, 1));
}

int StartMeshPreviewLinkedObject(lua_State* state) {
    if (CMenuMeshPreview* preview = PreviewArg(state)) {
        preview->StartLinkedObject(MenuIntegerArg(state, 2));
    }
    return 0;
}

int StopMeshPreviewLinkedObjects(lua_State* state) {
    if (CMenuMeshPreview* preview = PreviewArg(state)) {
        preview->StopLinkedObjects();
    }
    return 0;
}

int SetMeshPreviewState(lua_State* state) {
    CMenuMeshPreview* preview = PreviewArg(state);
    const char* name = MenuTextArg(state, 2);
    // Both are tested, since the name can be null as well, and then the state stays as it was.
    if (preview != nullptr && name != nullptr) {
        preview->SetPreviewAnimState(name);
    }
    return 0;
}

constexpr SMenuCommand kMeshPreviewCommands[] = {
    {"Menu_StartMeshPreviewLinkedObject", StartMeshPreviewLinkedObject},
    {"Menu_StopMeshPreviewLinkedObjects", StopMeshPreviewLinkedObjects},
    {"Menu_SetMeshPreviewState", SetMeshPreviewState},
};

} // namespace
} // namespace meshpreviewcommands

void RegisterMeshPreviewCommands(CScriptManager& host) {
    RegisterMenuCommands(host, meshpreviewcommands::kMeshPreviewCommands);
}
