#pragma once

namespace bkf {

// The application's input devices. Until the devices exist, an update has nothing to roll over.
class InputManager {
public:
    InputManager() = default;
    InputManager(const InputManager&) = delete;
    InputManager& operator=(const InputManager&) = delete;

    // Once per frame, before the application's events are dispatched.
    void Update() {}
};

} // namespace bkf
