#pragma once

// What the track classes of the applier family write: each target names its getTargetKind code and sets
// a value into its target object or reads one back. Targets are not checked: an object of the wrong kind
// is the caller's mistake.

#include "vantor/collada/CAnimationTrackEx.h"
#include "vantor/collada/animation_track/CMaterialApplicatorInfo.h"
#include "vantor/collada/animation_track/TrackValueTypes.h"
#include "vantor/core/quaternion.h"
#include "vantor/core/vector2d.h"
#include "vantor/core/vector3d.h"
#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/scene/ISceneNode.h"
#include "vantor/video/CLight.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/SColor.h"
#include "vantor/video/SColorf.h"

#include <cstring>

namespace vantor::collada::animation_track {

template <class Value> Value loadTargetValue(const void* value) {
    Value result;
    std::memcpy(&result, value, sizeof(Value));
    return result;
}

// A scene node's position, scale or rotation through its setter and getter.
template <class Value, const Value& (scene::ISceneNode::*Get)() const, void (scene::ISceneNode::*Set)(const Value&),
          int Kind>
struct TNodeTarget {
    static constexpr int kTargetKind = Kind;
    static void set(const void* value, void* target, const CApplicatorInfo* /*info*/) {
        (static_cast<scene::ISceneNode*>(target)->*Set)(loadTargetValue<Value>(value));
    }
    static void get(void* target, const CApplicatorInfo* /*info*/, void* out) {
        std::memcpy(out, &(static_cast<scene::ISceneNode*>(target)->*Get)(), sizeof(Value));
    }
};
using TNodePositionTarget = TNodeTarget<core::vector3df, &scene::ISceneNode::getPosition,
                                        &scene::ISceneNode::setPosition, CAnimationTrackEx::kNodePositionTarget>;
using TNodeScaleTarget = TNodeTarget<core::vector3df, &scene::ISceneNode::getScale, &scene::ISceneNode::setScale,
                                     CAnimationTrackEx::kNodeScaleTarget>;
using TNodeRotationTarget = TNodeTarget<core::quaternion, &scene::ISceneNode::getRotation,
                                        &scene::ISceneNode::setRotation, CAnimationTrackEx::kNodeRotationTarget>;

// A projection value of a camera; each setter marks the projection for rebuilding.
template <float (scene::CCameraSceneNode::*Get)() const, void (scene::CCameraSceneNode::*Set)(float)>
struct TCameraTarget {
    static constexpr int kTargetKind = CAnimationTrackEx::kOtherTarget;
    static void set(const void* value, void* target, const CApplicatorInfo* /*info*/) {
        (static_cast<scene::CCameraSceneNode*>(target)->*Set)(loadTargetValue<float>(value));
    }
    static void get(void* target, const CApplicatorInfo* /*info*/, void* out) {
        const float value = (static_cast<scene::CCameraSceneNode*>(target)->*Get)();
        std::memcpy(out, &value, 4);
    }
};
using TCameraFovyTarget = TCameraTarget<&scene::CCameraSceneNode::getFovy, &scene::CCameraSceneNode::setFovy>;
using TCameraMagyTarget = TCameraTarget<&scene::CCameraSceneNode::getMagy, &scene::CCameraSceneNode::setMagy>;
using TCameraZNearTarget = TCameraTarget<&scene::CCameraSceneNode::getZNear, &scene::CCameraSceneNode::setZNear>;
using TCameraZFarTarget = TCameraTarget<&scene::CCameraSceneNode::getZFar, &scene::CCameraSceneNode::setZFar>;

// A light's colour from three bytes: red, green and blue / 255 and alpha 1; read back as each float x 255
// truncated.
struct TLightColorTarget {
    static constexpr int kTargetKind = CAnimationTrackEx::kOtherTarget;
    static void set(const void* value, void* target, const CApplicatorInfo* /*info*/) {
        const auto* bytes = static_cast<const uint8_t*>(value);
        static_cast<video::CLight*>(target)->setDiffuseColor(
            video::SColorf(static_cast<float>(bytes[0]) / 255.0f, static_cast<float>(bytes[1]) / 255.0f,
                           static_cast<float>(bytes[2]) / 255.0f, 1.0f));
    }
    static void get(void* target, const CApplicatorInfo* /*info*/, void* out) {
        const video::SColorf& color = static_cast<video::CLight*>(target)->getDiffuseColor();
        const uint8_t bytes[3] = {truncateToLowByte(color.r * 255.0f), truncateToLowByte(color.g * 255.0f),
                                  truncateToLowByte(color.b * 255.0f)};
        std::memcpy(out, bytes, 3);
    }
};

struct TLightIntensityTarget {
    static constexpr int kTargetKind = CAnimationTrackEx::kOtherTarget;
    static void set(const void* value, void* target, const CApplicatorInfo* /*info*/) {
        static_cast<video::CLight*>(target)->setIntensity(loadTargetValue<float>(value));
    }
    static void get(void* target, const CApplicatorInfo* /*info*/, void* out) {
        const float intensity = static_cast<video::CLight*>(target)->getIntensity();
        std::memcpy(out, &intensity, 4);
    }
};

// Three floats of a particle emitter, copied in and out.
struct TEmitterTarget {
    static constexpr int kTargetKind = CAnimationTrackEx::kOtherTarget;
    static void set(const void* value, void* target, const CApplicatorInfo* /*info*/) {
        std::memcpy(target, value, 12);
    }
    static void get(void* target, const CApplicatorInfo* /*info*/, void* out) { std::memcpy(out, target, 12); }
};

// The animated value type of a material parameter and the type the material stores.
template <class Value, class Stored> struct SAnimationTypes {
    using ValueType = Value;
    using StoredType = Stored;
};

// How a material parameter takes a value: one of the material's converting setters, element 0.
template <class Types> struct SMaterialSetParam;

template <> struct SMaterialSetParam<SAnimationTypes<float, float>> {
    static void set(video::CMaterial& material, uint16_t index, const void* value) {
        material.setParameterCvtFloat(index, 0, loadTargetValue<float>(value));
    }
};
template <> struct SMaterialSetParam<SAnimationTypes<float[2], float[2]>> {
    static void set(video::CMaterial& material, uint16_t index, const void* value) {
        const auto v = loadTargetValue<std::array<float, 2>>(value);
        material.setParameterCvtVector2(index, 0, core::vector2d<float>(v[0], v[1]));
    }
};
template <> struct SMaterialSetParam<SAnimationTypes<float[3], float[3]>> {
    static void set(video::CMaterial& material, uint16_t index, const void* value) {
        const auto v = loadTargetValue<std::array<float, 3>>(value);
        material.setParameterCvtVector3(index, 0, core::vector3d<float>(v[0], v[1], v[2]));
    }
};
template <> struct SMaterialSetParam<SAnimationTypes<float[4], float[4]>> {
    static void set(video::CMaterial& material, uint16_t index, const void* value) {
        const auto v = loadTargetValue<std::array<float, 4>>(value);
        material.setParameterCvtColorf(index, 0, video::SColorf(v[0], v[1], v[2], v[3]));
    }
};
template <> struct SMaterialSetParam<SAnimationTypes<unsigned char[4], video::SColor>> {
    static void set(video::CMaterial& material, uint16_t index, const void* value) {
        const auto* bytes = static_cast<const uint8_t*>(value);
        material.setParameterCvtColor(index, 0, video::SColor(bytes[0], bytes[1], bytes[2], bytes[3]));
    }
};
// Three bytes are an opaque colour.
template <> struct SMaterialSetParam<SAnimationTypes<unsigned char[3], video::SColor>> {
    static void set(video::CMaterial& material, uint16_t index, const void* value) {
        const auto* bytes = static_cast<const uint8_t*>(value);
        material.setParameterCvtColor(index, 0, video::SColor(bytes[0], bytes[1], bytes[2], 255));
    }
};

// A material parameter, by the parameter index of the channel's applicator record; never read back.
template <class Setter> struct TMaterialTarget {
    static constexpr int kTargetKind = CAnimationTrackEx::kOtherTarget;
    static void set(const void* value, void* target, const CApplicatorInfo* info) {
        if (info != nullptr) {
            Setter::set(*static_cast<video::CMaterial*>(target),
                        static_cast<const CMaterialApplicatorInfo*>(info)->getParameterIndex(), value);
        }
    }
    static void get(void* /*target*/, const CApplicatorInfo* /*info*/, void* /*out*/) {}
};

} // namespace vantor::collada::animation_track
