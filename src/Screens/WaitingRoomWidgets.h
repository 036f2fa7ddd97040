#pragma once

#include <cstdint>
#include <string>

class CMenuTable;
class IMenuObject;
class LobbyListHandler;

// What the server list and the waiting rooms share: their widgets found by id (null when the menus lack
// one, every setter then doing nothing), the level and mode names of a match, and the lobby list as table.
namespace waiting_room {

IMenuObject* Find(int32_t id);
template <class Widget> Widget* FindAs(int32_t id) {
    return dynamic_cast<Widget*>(Find(id));
}
void SetVisible(IMenuObject* widget, bool visible);
void SetEnabled(IMenuObject* widget, bool enabled);
// Both at once.
void SetShown(IMenuObject* widget, bool shown);

// The game mode's picture in the match tables: modes 0 to 5 have their frames, any other mode is its own
// frame number.
int32_t GameModeFrame(int32_t mode);
// The localised name of the multiplayer level of that index in the catalogue; empty without one.
std::string LevelName(int32_t level);
// The localised name of a game mode; empty for an unknown mode.
std::string GameModeName(int32_t mode);
// A text widget's text; nothing when the widget is no text.
void SetText(int32_t widgetId, const std::string& text);

// Selects no row.
void ClearSelection(CMenuTable* table);

// One row per used entry of the lobby list, its name in column 0, row style 0.
void ShowLobbyPlayers(CMenuTable& table, LobbyListHandler& list);

// The frame's elapsed time (ms).
int32_t FrameTime();

} // namespace waiting_room
