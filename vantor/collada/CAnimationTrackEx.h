#pragma once

namespace vantor::collada {

// The interface of every animation track class: one stateless instance per value type, key encoding
// and target, shared by every track record it serves. So far it is the type the scene database stores
// for each track; reading keys, blending and writing targets come with the animation engine.
class CAnimationTrackEx {
public:
    virtual ~CAnimationTrackEx() = default;

protected:
    CAnimationTrackEx() = default;
    CAnimationTrackEx(const CAnimationTrackEx&) = delete;
    CAnimationTrackEx& operator=(const CAnimationTrackEx&) = delete;
};

} // namespace vantor::collada
