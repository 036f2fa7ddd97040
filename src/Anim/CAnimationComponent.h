#pragma once

#include "Objects/ComponentTypeId.h"
#include "Objects/IComponent.h"

#include "vantor/core/stringc.h"

#include <vector>

// Message 0's parameter block: the clip of a layer reached its end.
struct SClipEndInfo {
    int32_t clip;
    int32_t layer;
};

// The behaviour of component type id 12: the animation player of an animated object. So far it
// plays clips by index on layer 0 from a list of clip names, with a loop flag and a speed; the
// clips themselves come with the character animation.
class CAnimationComponent : public IComponent {
public:
    explicit CAnimationComponent(CGameObject* owner) : IComponent(owner) {}

    void Update(int /*elapsedMs*/) override {}
    int32_t GetTypeId() const override { return COMPONENT_ANIMATED; }

    void AddClip(const char* name) { m_clipNames.emplace_back(name); }
    // The index of the clip of that name, -1 when none.
    int FindClip(const char* name) const;
    // The clip playing on layer 0, -1 when none.
    int GetCurrentClip() const { return m_currentClip; }
    void Play(int clip, int flags);
    void SetLoop(bool loop) { m_loop = loop; }
    bool IsLooping() const { return m_loop; }
    void SetSpeed(float speed) { m_speed = speed; }
    float GetSpeed() const { return m_speed; }
    bool IsFinished() const { return m_finished; }
    void SetFinished(bool finished) { m_finished = finished; }

private:
    std::vector<vantor::core::stringc> m_clipNames;
    int m_currentClip = -1;
    bool m_loop = false;
    float m_speed = 1.0f;
    bool m_finished = false;
};
