/*
 * Reads both numbers from the manager at each call, so a line kept by a caller can go stale.
 */
#include "Screens/OwnPlayerLine.h"

#include "Multiplayer/GameMpManager.h"
#include "Screens/RoomSettingsText.h"

std::string OwnPlayerLine() {
    const GameMpManager* multiplayer = GameMpManager::Get();
    return multiplayer != nullptr ? FormatPlayerLine(multiplayer->GetExperience(), multiplayer->GetEvolveCount())
                                  : FormatPlayerLine(0, 0);
}
