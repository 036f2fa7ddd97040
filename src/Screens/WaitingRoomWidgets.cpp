/*
 * Helpers that look up menu widgets by id and change them, and that fetch display names, with
 * absent menus, widgets or game objects tolerated along the way. The state setters query a widget
 * before writing, so repeating a call with an unchanged value writes nothing. A name goes from
 * level or mode to a string id and then to the game's text, and comes out empty when a step fails.
 */
#include "Screens/WaitingRoomWidgets.h"

#include "Game/CGame.h"
#include "Menu/CMenuManager.h"
#include "Menu/CMenuTable.h"
#include "Menu/CMenuText.h"
#include "Multiplayer/LobbyListHandler.h"
#include "Progress/CLevelCatalogue.h"

namespace waiting_room {

IMenuObject* Find(int32_t id) {
    CMenuManager* menus = CMenuManager::Get();
    return menus != nullptr ? menus->FindWidget(id) : nullptr;
}

void SetVisible(IMenuObject* widget, bool visible) {
    if (widget != nullptr && widget->IsVisible() != visible) {
        widget->SetVisible(visible);
    }
}

void SetEnabled(IMenuObject* widget, bool enabled) {
    if (widget != nullptr && widget->IsEnabled() != enabled) {
        widget->SetEnabled(enabled);
    }
}

void SetShown(IMenuObject* widget, bool shown) {
    // The two flags are compared separately, so a widget already visible but disabled gets just
    // the enabling call.
    SetVisible(widget, shown);
    SetEnabled(widget, shown);
}

int32_t GameModeFrame(int32_t mode) {
    // The frames do not follow the mode order, so an offset cannot replace the table: mode 2 gives
    // 608 and mode 5 gives 609, while 6 or -1 comes back unchanged.
    switch (mode) {
    case 0:
        return 611;
    case 1:
        return 612;
    case 2:
        return 608;
    case 3:
        return 610;
    case 4:
        return 663;
    case 5:
        return 609;
    default:
        return mode;
    }
}

namespace {

std::string LocalisedString(int32_t stringId) {
    const CGame* game = GetGameIfCreated();
    // A negative id skips the lookup and ends as the empty string, as does a null text, which
    // std::string must not be built from.
    const char* text = game != nullptr && stringId >= 0 ? game->GetString(stringId) : nullptr;
    return text != nullptr ? std::string(text) : std::string();
}

} // namespace

std::string LevelName(int32_t level) {
    const CLevelCatalogue* catalogue = CLevelCatalogue::Get();
    return catalogue != nullptr ? LocalisedString(catalogue->GetLevelNameId(level)) : std::string();
}

std::string GameModeName(int32_t mode) {
    return LocalisedString(CMenuManager::GetGameModeStringId(mode));
}

void SetText(int32_t widgetId, const std::string& text) {
    if (auto* widget = FindAs<CMenuText>(widgetId)) {
        widget->SetText(text);
    }
}

void ClearSelection(CMenuTable* table) {
    if (table != nullptr) {
        table->SetSelectedRow(-1);
    }
}

void ShowLobbyPlayers(CMenuTable& table, LobbyListHandler& list) {
    const int32_t rows = list.GetPlayersCount();
    table.SetRowCount(rows);
    // The list holds the iteration position itself, so it is rewound before the walk.
    list.ResetIteration();
    for (int32_t row = 0; row < rows; ++row) {
        const LobbyListHandler::Entry* entry = list.GetNextListHandlerPlayer();
        if (entry == nullptr) {
            break;
        }
        table.SetRowStyle(row, 0);
        table.SetCellText(row, 0, entry->name);
    }
}

int32_t FrameTime() {
    const CGame* game = GetGameIfCreated();
    return game != nullptr ? game->GetFrameTime() : 0;
}

} // namespace waiting_room
