#pragma once

#include "vantor/IReferenceCounted.h"

#include <cstdint>
#include <memory>
#include <vector>

class CTrail;

namespace vantor::video {
class ITexture;
}

// The trails of the running level (vehicles' tyre tracks) in two lists, of which the game fills and draws
// list 0, and two texture slots for them. Its constructor publishes it through Get(); destroying it deletes
// every trail and clears that pointer.
class CTrailManager {
public:
    static constexpr int32_t kListCount = 2;
    static constexpr int32_t kTextureSlots = 2;

    CTrailManager();
    CTrailManager(const CTrailManager&) = delete;
    CTrailManager& operator=(const CTrailManager&) = delete;
    virtual ~CTrailManager();

    static CTrailManager* Get() { return s_instance; }

    // Loads the texture of the file into the slot (0 or 1) with its mip levels.
    void SetTexture(int32_t slot, const char* fileName);
    const vantor::Ptr<vantor::video::ITexture>& GetTexture(int32_t slot) const { return m_textures[slot]; }
    // A new trail of points per node, drawn with the texture of the slot, appended to the list (0 or 1).
    CTrail* AddTrail(int32_t pointsPerNode, int32_t textureSlot, float width, float minimumStep, int32_t list,
                     bool customEffect);
    // Once per game frame: every node of every trail adds its point.
    void Update();
    // Draws every trail of a list; the game's frame draws list 0 after its ground layers.
    virtual void Render(int32_t list);
    // Every ribbon starts over (a level restart).
    void ResetAll();
    // Deletes the first trail of list 0, then that of list 1 (the level's teardown); their nodes forget them.
    void RemoveFirstTrails();
    const std::vector<std::unique_ptr<CTrail>>& GetTrails(int32_t list) const { return m_lists[list]; }

private:
    static CTrailManager* s_instance;

    std::vector<std::unique_ptr<CTrail>> m_lists[kListCount];
    vantor::Ptr<vantor::video::ITexture> m_textures[kTextureSlots];
};
