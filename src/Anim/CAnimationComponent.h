#pragma once

#include "Objects/CListenerSet.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/IComponent.h"

#include "vantor/core/stringc.h"

#include <cstdint>
#include <vector>

// Message 0's parameter block: the clip of a layer reached its end.
struct SClipEndInfo {
    int32_t clip;
    int32_t layer;
};

// The behaviour of component type id 12: the animation player of an animated object. So far it plays
// clips of a list of names and lengths on its one layer (layer 0), which exists once the object has
// clips: the time advances by |speed| x the elapsed time, a clip that does not loop ends once, at the
// step that reaches its length, and the end listeners then get message 0. The clips themselves (the
// animation set, its poses and the tree of layers) come with the character animation.
class CAnimationComponent : public IComponent {
public:
    static constexpr int kMessageClipEnded = 0;

    explicit CAnimationComponent(CGameObject* owner) : IComponent(owner) {}

    void Update(int elapsedMs) override;
    int32_t GetTypeId() const override { return COMPONENT_ANIMATED; }

    // Appends a clip of the set: its name and its length in milliseconds.
    void AddClip(const char* name, int32_t lengthMs = 0);
    // The index of the clip of that name, -1 when none.
    int FindClip(const char* name) const;
    // The clip playing on layer 0, -1 when none.
    int GetCurrentClip() const { return m_clip; }
    // Plays the clip on layer 0 from time 0. Another clip than the one playing gets speed 1.0; the same
    // clip restarts with its speed. Nothing without layers or for a negative clip.
    void Play(int clip, int flags);
    // The data's default clip on layer 0: clip 0 while no default name is given.
    void PlayDefaultClip();
    void SetLoop(bool loop) { m_loop = loop; }
    bool IsLooping() const { return m_loop; }
    void SetSpeed(float speed) { m_speed = speed; }
    float GetSpeed() const { return m_speed; }
    float GetLayerSpeed(int /*layer*/) const { return m_speed; }
    // The length in milliseconds of the clip on the layer.
    int32_t GetLength(int /*layer*/) const { return m_length; }
    int32_t GetLayerLength(int layer) const { return GetLength(layer); }
    int32_t GetTime(int /*layer*/) const { return m_time; }
    void SetTime(int32_t timeMs) { m_time = timeMs; }
    // True without layers, or when layer 0 reached its end and does not loop.
    bool IsFinished() const;

    // Listeners of message 0 (a clip ended), as a CListenerSet: one per component type, at most ten.
    void AddEndListener(IComponent* listener) { m_endListeners.Add(listener); }
    void RemoveEndListener(IComponent* listener) { m_endListeners.Remove(listener); }
    const CListenerSet& GetEndListeners() const { return m_endListeners; }

private:
    bool HasLayers() const { return !m_clips.empty(); }
    // Advances layer 0; false when it is to be reported as ended.
    bool UpdateLayer(int elapsedMs);

    struct SClip {
        vantor::core::stringc name;
        int32_t lengthMs = 0;
    };
    std::vector<SClip> m_clips;
    CListenerSet m_endListeners;
    // Layer 0.
    int m_clip = -1;
    int32_t m_length = 0;
    int32_t m_time = 0;
    float m_speed = 1.0f;
    bool m_loop = false;
    bool m_endReached = false;
};
