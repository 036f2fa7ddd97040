#pragma once

#include "Screens/gxGameState.h"

#include <cstdint>

// Keeps the front end still while the maker's cross-promotion view is open: the music pauses, the menus stay
// drawn behind the view, and the state pops itself once the view has closed.
class CXpmState : public gxGameState {
public:
    // Pauses the music and opens the view in the game's language.
    int Enter() override;
    // The music resumes at the settings' volume.
    void Exit() override;
    // Pops this state once the view is no longer open.
    void Update() override;
    void Paint() override;

    // The view numbers Spanish and Italian the other way round: the game's 3 and 4 are exchanged.
    static int32_t ViewLanguage(int32_t language);
};
