#pragma once

#include <cstdint>

// The trails of projectiles and moving effects. Its constructor publishes it through Get(); destroying
// it clears that pointer. So far it holds nothing: the trails come with the effects.
class CTrailManager {
public:
    CTrailManager();
    CTrailManager(const CTrailManager&) = delete;
    CTrailManager& operator=(const CTrailManager&) = delete;
    virtual ~CTrailManager();

    static CTrailManager* Get() { return s_instance; }

    // Draws every trail of a list; the game's frame draws list 0 after its ground layers. The trails
    // themselves come with the trail nodes: so far there are none to draw.
    virtual void Render(int32_t /*list*/) {}

private:
    static CTrailManager* s_instance;
};
