#include "Screens/SessionMapLoading.h"

#include "Screens/CStateStack.h"
#include "Menu/CMenuManager.h"
#include "Multiplayer/GameMpManager.h"
#include "Progress/CLevelCatalogue.h"
#include "Screens/CLoadingState.h"

#include <string>

void LoadTheSessionsMap(GameMpManager& multiplayer, CStateStack& stack) {
    multiplayer.GetLobbyList().RemoveAll();
    if (CMenuManager* menus = CMenuManager::Get()) {
        menus->Unload();
    }
    const CLevelCatalogue* catalogue = CLevelCatalogue::Get();
    const std::string level =
        catalogue != nullptr ? catalogue->GetLevelB(multiplayer.GetCurrentMap()).file.c_str() : std::string();
    // The loading state is made before the stack is cleared: nothing of the calling state is read after.
    auto* loading = new CLoadingState(level);
    stack.Clear();
    stack.PushState(loading);
}
