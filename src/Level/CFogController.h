#pragma once

#include <cstdint>

// The distance fog of the running level. The level makes exactly one in its constructor and destroys it
// with itself. So far it holds nothing: the zone fog, the timed transitions and the animation come with
// the fog subsystem.
class CFogController {
public:
    CFogController() = default;
    CFogController(const CFogController&) = delete;
    CFogController& operator=(const CFogController&) = delete;
    ~CFogController() = default;

    // Back to the level's default fog (at load, start, restart and respawn).
    void Reset() { ++m_resets; }
    int32_t GetResetCount() const { return m_resets; }

private:
    int32_t m_resets = 0;
};
