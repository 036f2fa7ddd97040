#pragma once

// The distance fog of the running level. The level makes exactly one in its constructor and destroys it
// with itself. So far it holds nothing: the zone fog, the timed transitions and the animation come with
// the fog subsystem.
class CFogController {
public:
    CFogController() = default;
    CFogController(const CFogController&) = delete;
    CFogController& operator=(const CFogController&) = delete;
    ~CFogController() = default;
};
