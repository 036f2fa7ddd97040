#pragma once

#include <cstdint>

// A popup over the game view as the level sees it: the level starts it with the script's numbers, steps it
// every frame while it is the current popup, stops it when the player skips, and the in-game overlay draws it
// with the level's 2-D layer. The interface makes the real ones (CPopup); the level owns them.
class ILevelPopup {
public:
    virtual ~ILevelPopup() = default;

    // Starts the popup with the level script's number, or with a second one as well.
    virtual void Start(int32_t value) = 0;
    virtual void StartWithVariant(int32_t value, int32_t variant) = 0;
    // The frame step by the elapsed milliseconds, and the drawing.
    virtual void Update(float elapsedMs) = 0;
    virtual void Draw() = 0;
    // Ends the popup at once.
    virtual void Stop() = 0;
};
