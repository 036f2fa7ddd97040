#pragma once

#include "vantor/core/vector3d.h"
#include "vantor/scene/ISceneNode.h"

#include <cstdint>

namespace vantor::scene {
constexpr uint32_t ESNT_PS_EMITTER = makeTypeCode('p', 's', 'e', 'm');
}

// One emitter of a playing particle effect, as a scene node: where it hangs is where it emits. So far it
// keeps what the game's effect code sets and asks of it (emission, start delay, clip plane, live
// particles, finished); the particles themselves come with the particle engine.
class CPSEmitterSceneNode : public vantor::scene::ISceneNode {
public:
    CPSEmitterSceneNode()
        : ISceneNode(-1, vantor::core::vector3df(), vantor::core::quaternion(), vantor::core::vector3df(1, 1, 1)) {}

    uint32_t getType() const override { return vantor::scene::ESNT_PS_EMITTER; }
    // An emitter stand-in draws nothing: the zero box at its origin.
    const vantor::core::aabbox3df& getBoundingBox() const override { return m_box; }
    vantor::Ptr<vantor::scene::ISceneNode> clone() override {
        const vantor::Ptr<CPSEmitterSceneNode> copy(new CPSEmitterSceneNode);
        copy->cloneMembers(*this);
        copy->m_startDelayMs = m_startDelayMs;
        return copy;
    }

    // Milliseconds after a restart before emission begins; 0 starts at once.
    int32_t GetStartDelay() const { return m_startDelayMs; }
    void SetStartDelay(int32_t milliseconds) { m_startDelayMs = milliseconds; }
    bool IsEmitting() const { return m_emitting; }
    void SetEmitting(bool emitting) { m_emitting = emitting; }
    int32_t GetLiveParticleCount() const { return m_liveParticles; }
    void SetLiveParticleCount(int32_t count) { m_liveParticles = count; }
    // Drops every live particle at once.
    void DropParticles() { m_liveParticles = 0; }
    // Out of time: it emits no more.
    bool IsOutOfTime() const { return m_outOfTime; }
    void SetOutOfTime(bool outOfTime) { m_outOfTime = outOfTime; }
    // Starts over: emitting, in time; with reset its particles are freed first.
    void Restart(bool reset) {
        if (reset) {
            DropParticles();
        }
        m_emitting = true;
        m_outOfTime = false;
    }
    // Particles beyond the plane through the point (on the side the normal points away from) are cut.
    void SetClipPlane(const vantor::core::vector3df& point, const vantor::core::vector3df& normal) {
        m_hasClipPlane = true;
        m_clipPoint = point;
        m_clipNormal = normal;
    }
    void ClearClipPlane() { m_hasClipPlane = false; }
    bool HasClipPlane() const { return m_hasClipPlane; }
    const vantor::core::vector3df& GetClipPoint() const { return m_clipPoint; }
    const vantor::core::vector3df& GetClipNormal() const { return m_clipNormal; }

private:
    vantor::core::aabbox3df m_box{vantor::core::vector3df(), vantor::core::vector3df()};
    int32_t m_startDelayMs = 0;
    bool m_emitting = true;
    int32_t m_liveParticles = 0;
    bool m_outOfTime = false;
    bool m_hasClipPlane = false;
    vantor::core::vector3df m_clipPoint;
    vantor::core::vector3df m_clipNormal;
};
