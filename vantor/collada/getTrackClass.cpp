/*
 * Picks, for one animation track record, the shared track class instance that can apply it. The
 * kind of the first channel leads the choice: some kinds map straight to a class, the node
 * transforms are split further by how their keys are stored, material parameters by their sampler
 * and target info, and the rest are sorted into groups. Since the classes are template
 * instantiations, most of the code turns run-time numbers into template arguments through
 * switches. The caller gets a pointer to an instance it does not own, or null where a combination
 * has no class.
 */
#include "vantor/collada/getTrackClass.h"

#include "vantor/collada/animation_track/ApplierMixins.h"
#include "vantor/collada/animation_track/CFloatEx.h"
#include "vantor/collada/animation_track/CTextureTransformEx.h"
#include "vantor/collada/animation_track/CVirtualEx.h"
#include "vantor/collada/animation_track/CVisibilityEx.h"
#include "vantor/collada/animation_track/CWeightEx.h"
#include "vantor/core/quaternion.h"
#include "vantor/core/vector3d.h"
#include "vantor/video/SColor.h"

#include <algorithm>
#include <cstddef>

namespace vantor::collada::animation_track {

namespace {

using core::quaternion;
using core::vector3df;

// Each distinct pair of T and Mixin is its own instantiation with its own instance, so naming a
// pair in this file is what brings that class into being.
template <class T, class Mixin> const CAnimationTrackEx* trackClassOf() {
    return &CVirtualEx<CApplyValueEx<T, Mixin>>::getInstance();
}

// Key storage: 0 8-bit, 1 16-bit integers, 2 floats; anything else has no class.
template <class T, template <class> class Mixin> const CAnimationTrackEx* trackClassByEncoding(int32_t storage) {
    // The storage is known only at run time but the element type is a template argument, so all
    // three classes are instantiated and the switch picks one.
    switch (storage) {
    case 0:
        return trackClassOf<T, Mixin<char>>();
    case 1:
        return trackClassOf<T, Mixin<short>>();
    case 2:
        return trackClassOf<T, Mixin<float>>();
    default:
        return nullptr;
    }
}

// Binds the component and its index so that only the element type stays open, the one-parameter
// form trackClassByEncoding takes. With CSceneNodePositionYEx and 1, Mixin<short> becomes
// CSceneNodePositionComponentMixin<CSceneNodePositionYEx<short>, 1, short>.
template <template <class> class Component, int Index> struct PositionComponentClass {
    template <class E> using Mixin = CSceneNodePositionComponentMixin<Component<E>, Index, E>;
};
// The same adapter for scale. Index and Component are passed separately and nothing here checks
// that they agree, so X must go with 0, Y with 1 and Z with 2.
template <template <class> class Component, int Index> struct ScaleComponentClass {
    template <class E> using Mixin = CSceneNodeScaleComponentMixin<Component<E>, Index, E>;
};

// Count is the size of the whole parameter and Component the one element the track drives, or -1
// for the whole parameter.
template <int Count, int Component> const CAnimationTrackEx* floatParameterClass() {
    // A single float uses the plain type float, not float[1], so it needs its own branch: the two
    // would name different classes.
    if constexpr (Count == 1) {
        return trackClassOf<float, CMixin<float, 1, SMaterialSetParam<SAnimationTypes<float, float>>, Component>>();
    } else {
        using Value = float[Count];
        return trackClassOf<Value, CMixin<float, Count, SMaterialSetParam<SAnimationTypes<Value, Value>>, Component>>();
    }
}

// The keys are bytes but the parameter set is an SColor, so the value type and the target type
// differ here, unlike in floatParameterClass.
template <int Count, int Component> const CAnimationTrackEx* colorParameterClass() {
    using Value = unsigned char[Count];
    return trackClassOf<
        Value, CMixin<unsigned char, Count, SMaterialSetParam<SAnimationTypes<Value, video::SColor>>, Component>>();
}

// One component selected by a mask of one bit (1, 2, 4, 8 for components 0 to 3), or -1.
int32_t componentOfMask(int32_t mask) {
    switch (mask) {
    case 1:
        return 0;
    case 2:
        return 1;
    case 4:
        return 2;
    case 8:
        return 3;
    // Zero and masks of several bits, such as 3 or 15, also end here, so a caller that must tell a
    // full mask from another one has to look at the mask itself.
    default:
        return -1;
    }
}

// Turns a run-time component into a template argument. A component the parameter does not have
// gives null: for Count 2, component 2 finds its branch compiled out, breaks and falls to the end.
template <int Count> const CAnimationTrackEx* floatComponentClass(int32_t component) {
    switch (component) {
    case -1:
        return floatParameterClass<Count, -1>();
    case 0:
        return floatParameterClass<Count, 0>();
    case 1:
        // The constexpr test keeps a class for a component beyond Count from being instantiated at
        // all; an ordinary if would still compile it.
        if constexpr (Count >= 2) {
            return floatParameterClass<Count, 1>();
        }
        break;
    case 2:
        if constexpr (Count >= 3) {
            return floatParameterClass<Count, 2>();
        }
        break;
    case 3:
        if constexpr (Count >= 4) {
            return floatParameterClass<Count, 3>();
        }
        break;
    }
    return nullptr;
}

// Material parameters: by the first sampler's element kind and component count and by the target
// info's mask and vector size.
const CAnimationTrackEx* materialParameterClass(const TResRef<SAnimation>& track) {
    // Only the first sampler is consulted; further ones have no influence on the class.
    const TResRef<SAnimationSampler> sampler = track.get(SAnimation::samplers)[0];
    if (!sampler) {
        return nullptr;
    }
    // May be null. Only one-component keys need it, because they do not tell by themselves which
    // element of the parameter they drive.
    const TResRef<SAnimationTargetInfo> info = track.get(SAnimation::targetInfo);
    const int32_t components = sampler.get(SAnimationSampler::componentCount);
    switch (sampler.get(SAnimationSampler::elementKind)) {
    case 1: // bytes
        if (components == 4) {
            return colorParameterClass<4, -1>();
        }
        if (components == 3) {
            return colorParameterClass<3, -1>();
        }
        // A lone byte is one channel of a colour, so the target info must name the channel. The
        // class is for four components whatever size of 2 or more the info gives: mask 4 becomes
        // component 2 and so colorParameterClass<4, 2>.
        if (components == 1 && info && info.get(SAnimationTargetInfo::componentCount) >= 2) {
            const int32_t mask = info.get(SAnimationTargetInfo::componentMask);
            switch (componentOfMask(mask)) {
            case 0:
                return colorParameterClass<4, 0>();
            case 1:
                return colorParameterClass<4, 1>();
            case 2:
                return colorParameterClass<4, 2>();
            case 3:
                return colorParameterClass<4, 3>();
            default:
                // Mask 15 has all four bits set, which componentOfMask reports as -1, and means
                // the whole colour. Other masks without a single known bit, such as 3, have no
                // class.
                return mask == 15 ? colorParameterClass<4, -1>() : nullptr;
            }
        }
        return nullptr;
    case 6: // floats
        if (components == 2) {
            return floatParameterClass<2, -1>();
        }
        if (components == 3) {
            return floatParameterClass<3, -1>();
        }
        if (components == 4) {
            return floatParameterClass<4, -1>();
        }
        if (components == 1) {
            // With no info there is no mask to apply, so the key is taken as a whole one-float
            // parameter.
            if (!info) {
                return floatParameterClass<1, -1>();
            }
            // Mask and vector size choose together: mask 2 is component 1, which with size 3 gives
            // floatParameterClass<3, 1> but with size 1 gives null.
            const int32_t component = componentOfMask(info.get(SAnimationTargetInfo::componentMask));
            switch (info.get(SAnimationTargetInfo::componentCount)) {
            case 1:
                // Masks 2, 4 and 8 name components a single float does not have.
                return component <= 0 ? floatParameterClass<1, -1>() : nullptr;
            case 2:
                return floatComponentClass<2>(component);
            case 3:
                return floatComponentClass<3>(component);
            case 4:
                return floatComponentClass<4>(component);
            default:
                return nullptr;
            }
        }
        return nullptr;
    default:
        return nullptr;
    }
}

// The kinds left over by the direct cases of selectTrackClass; those of one group share a class,
// and None has no class.
enum class ETrackTypeGroup {
    None,
    Float,
    EmitterVector,
    EmitterX,
    EmitterY,
    EmitterZ,
};

// The particle-emitter kinds of three floats, whole or one component.
constexpr int32_t kEmitterVectorKinds[] = {37, 43, 59, 63, 67, 74, 78, 90};
// The component lists follow the vector list: vector kind 59 has X, Y and Z at 60, 61 and 62, and
// 90 has them at 91, 92 and 93. Kinds 37 and 43 have no component kinds here.
constexpr int32_t kEmitterXKinds[] = {60, 64, 68, 75, 79, 91};
constexpr int32_t kEmitterYKinds[] = {61, 65, 69, 76, 80, 92};
constexpr int32_t kEmitterZKinds[] = {62, 66, 70, 77, 81, 93};

// N is deduced from the array, so the lists may differ in length and an entry can be added without
// touching a count.
template <std::size_t N> bool isTrackTypeOf(int32_t kind, const int32_t (&kinds)[N]) {
    return std::find(kinds, kinds + N, kind) != kinds + N;
}

// Every other kind from 21 to 113 is one float, except those without a class.
ETrackTypeGroup trackTypeGroup(int32_t kind) {
    // The four lists share no kind with each other or with the ranges below, so the order of the
    // tests does not matter; a kind put in two lists would go to the first one tested.
    if (isTrackTypeOf(kind, kEmitterVectorKinds)) {
        return ETrackTypeGroup::EmitterVector;
    }
    if (isTrackTypeOf(kind, kEmitterXKinds)) {
        return ETrackTypeGroup::EmitterX;
    }
    if (isTrackTypeOf(kind, kEmitterYKinds)) {
        return ETrackTypeGroup::EmitterY;
    }
    if (isTrackTypeOf(kind, kEmitterZKinds)) {
        return ETrackTypeGroup::EmitterZ;
    }
    // Kind 24 lies in the gap between the first two ranges because selectTrackClass answers it
    // before it gets here.
    if ((kind >= 21 && kind <= 23) || (kind >= 25 && kind <= 31) || (kind >= 99 && kind <= 113)) {
        return ETrackTypeGroup::None;
    }
    // This catches whatever is left, even numbers outside the known kinds, so the caller must
    // check the range first.
    return ETrackTypeGroup::Float;
}

const CAnimationTrackEx* selectTrackClass(const TResRef<SAnimation>& track) {
    if (!track) {
        return nullptr;
    }
    const TResRef<SChannel> target = track.get(SAnimation::channels)[0];
    if (!target) {
        return nullptr;
    }
    const int32_t kind = target.get(SChannel::kind);
    const TResRef<SAnimationQuantization> quantization = track.get(SAnimation::quantization);
    // A track without a quantization record has plain float keys. The storage matters only for
    // kinds 1 to 13; the later cases fix the element type themselves.
    const int32_t storage = quantization ? quantization.get(SAnimationQuantization::encoding) : 2;
    switch (kind) {
    case 1:
        return trackClassByEncoding<vector3df, CSceneNodePositionMixin>(storage);
    case 2:
        return trackClassByEncoding<vector3df, PositionComponentClass<CSceneNodePositionXEx, 0>::Mixin>(storage);
    case 3:
        return trackClassByEncoding<vector3df, PositionComponentClass<CSceneNodePositionYEx, 1>::Mixin>(storage);
    case 4:
        return trackClassByEncoding<vector3df, PositionComponentClass<CSceneNodePositionZEx, 2>::Mixin>(storage);
    case 5:
        return trackClassByEncoding<quaternion, CSceneNodeQuaternionMixin>(storage);
    // These four kinds share a class, so the class alone does not tell which of them the track
    // has.
    case 6:
    case 7:
    case 8:
    case 9:
        return trackClassByEncoding<quaternion, CSceneNodeQuaternionAngleMixin>(storage);
    case 10:
        return trackClassByEncoding<vector3df, CSceneNodeScaleMixin>(storage);
    case 11:
        return trackClassByEncoding<vector3df, ScaleComponentClass<CSceneNodeScaleXEx, 0>::Mixin>(storage);
    case 12:
        return trackClassByEncoding<vector3df, ScaleComponentClass<CSceneNodeScaleYEx, 1>::Mixin>(storage);
    case 13:
        return trackClassByEncoding<vector3df, ScaleComponentClass<CSceneNodeScaleZEx, 2>::Mixin>(storage);
    case 14:
        return trackClassOf<float, CCameraSceneNodeFovyMixin<float>>();
    case 15:
        return trackClassOf<float, CCameraSceneNodeMagyMixin<float>>();
    case 16:
        return trackClassOf<float, CCameraSceneNodeZNearMixin<float>>();
    case 17:
        return trackClassOf<float, CCameraSceneNodeZFarMixin<float>>();
    case 18:
        return &CWeightEx::getInstance();
    case 19:
        return trackClassOf<vector3df, CLightColorMixin<unsigned char>>();
    case 20:
        return trackClassOf<float, CLightIntensityMixin<float>>();
    case 24:
        return &CVisibilityEx::getInstance();
    // The only kind for which the channel is not enough: the whole record is passed on for its
    // sampler and target info.
    case 114:
        return materialParameterClass(track);
    case 115:
    case 116:
    case 117:
    case 118:
    case 119:
        return &CTextureTransformEx::getInstance();
    default:
        break;
    }
    // Must precede the grouping, which would call kind 200 a float. Kinds 1 to 20, 24 and 114 to
    // 119 have returned by now, so 21 to 23 and 25 to 113 go on.
    if (kind < 1 || kind > 119) {
        return nullptr;
    }
    switch (trackTypeGroup(kind)) {
    case ETrackTypeGroup::EmitterVector:
        return trackClassOf<vector3df, CEmitter3dParamMixin<float>>();
    case ETrackTypeGroup::EmitterX:
        return trackClassOf<vector3df, CEmitter3dParamComponentMixin<CEmitter3dParamXEx<float>, 0>>();
    case ETrackTypeGroup::EmitterY:
        return trackClassOf<vector3df, CEmitter3dParamComponentMixin<CEmitter3dParamYEx<float>, 1>>();
    case ETrackTypeGroup::EmitterZ:
        return trackClassOf<vector3df, CEmitter3dParamComponentMixin<CEmitter3dParamZEx<float>, 2>>();
    case ETrackTypeGroup::Float:
        return &CFloatEx::getInstance();
    case ETrackTypeGroup::None:
        break;
    }
    return nullptr;
}

} // namespace

} // namespace vantor::collada::animation_track

namespace vantor::collada {

const CAnimationTrackEx* getTrackClass(const TResRef<SAnimation>& track) {
    return animation_track::selectTrackClass(track);
}

} // namespace vantor::collada
