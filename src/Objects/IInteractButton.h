#pragma once

#include <cstdint>
#include <memory>

// A 2-D button of an interactive object: a sprite button of the HUD drawn from "controls.bsprite". The
// interactive component owns its buttons while they are shown; destroying one takes it off the touch
// controls. The HUD's sprite buttons live above the world, so the HUD installs the maker (SetInteractButtonMaker);
// without one no 2-D button is shown.
class IInteractButton {
public:
    virtual ~IInteractButton() = default;

    virtual void SetEnabled(bool enabled) = 0;
    virtual bool IsEnabled() const = 0;
    virtual void SetUserValue(int32_t value) = 0;
    // The per-frame step: notes a press released inside the button and plays its sound.
    virtual void Update() = 0;
    // A press was released inside the button since it was made.
    virtual bool IsActivated() const = 0;
    virtual void Draw(int32_t value) = 0;
};

// How a 2-D button is made: its place in screen pixels, the frames of the sprite sheet shown normally and
// while pressed, its text (-1 none), the kind of its click sound and its layout anchor.
struct SInteractButtonSetup {
    int16_t x = 0;
    int32_t y = 0;
    int32_t frame = 0;
    int32_t pressedFrame = 0;
    int32_t text = -1;
    int32_t soundKind = 1;
    int32_t layout = 34;
};

class IInteractButtonMaker {
public:
    virtual ~IInteractButtonMaker() = default;

    // The width in pixels of a frame of the sheet; negative when the sheet is not loaded.
    virtual int32_t GetFrameWidth(const char* sheet, int32_t frame) const = 0;
    // A button of the sheet; null when it cannot be made.
    virtual std::unique_ptr<IInteractButton> Create(const char* sheet, const SInteractButtonSetup& setup) = 0;
};

// The installed maker, or null. It stays the installer's, who clears it before it goes.
IInteractButtonMaker* GetInteractButtonMaker();
void SetInteractButtonMaker(IInteractButtonMaker* maker);
