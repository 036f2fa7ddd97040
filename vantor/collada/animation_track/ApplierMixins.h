#pragma once

// The mixins of the applier family (CVirtualEx.h): each joins a key reader (TrackKeyReaders.h: how the
// keys are stored, E being char, short or float keys) with a target (TrackTargets.h: what the value is
// written to).

#include "vantor/collada/animation_track/TrackKeyReaders.h"
#include "vantor/collada/animation_track/TrackTargets.h"

#include <type_traits>

namespace vantor::collada::animation_track {

// Names of the single components a component mixin animates.
template <class E> struct CSceneNodePositionXEx {};
template <class E> struct CSceneNodePositionYEx {};
template <class E> struct CSceneNodePositionZEx {};
template <class E> struct CSceneNodeScaleXEx {};
template <class E> struct CSceneNodeScaleYEx {};
template <class E> struct CSceneNodeScaleZEx {};
template <class E> struct CEmitter3dParamXEx {};
template <class E> struct CEmitter3dParamYEx {};
template <class E> struct CEmitter3dParamZEx {};

// Scene-node position, rotation and scale, whole or one component.
template <class E> struct CSceneNodePositionMixin : TVectorKeys<E, 3>, TNodePositionTarget {};
template <class Component, int Index, class E>
struct CSceneNodePositionComponentMixin : TComponentKeys<E, Index, 3>, TNodePositionTarget {};
template <class E> struct CSceneNodeQuaternionMixin : TQuaternionKeys<E>, TNodeRotationTarget {};
// A rotation about the track's axis, one angle per key.
template <class E> struct CSceneNodeQuaternionAngleMixin : TAngleKeys<E>, TNodeRotationTarget {};
template <class E> struct CSceneNodeScaleMixin : TVectorKeys<E, 3>, TNodeScaleTarget {};
template <class Component, int Index, class E>
struct CSceneNodeScaleComponentMixin : TComponentKeys<E, Index, 3>, TNodeScaleTarget {};

// Camera projection values.
template <class E> struct CCameraSceneNodeFovyMixin : TVectorKeys<E, 1>, TCameraFovyTarget {};
template <class E> struct CCameraSceneNodeMagyMixin : TVectorKeys<E, 1>, TCameraMagyTarget {};
template <class E> struct CCameraSceneNodeZNearMixin : TVectorKeys<E, 1>, TCameraZNearTarget {};
template <class E> struct CCameraSceneNodeZFarMixin : TVectorKeys<E, 1>, TCameraZFarTarget {};

// Light colour (three bytes per key) and intensity.
template <class E> struct CLightColorMixin : TByteKeys<3>, TLightColorTarget {
    static_assert(std::is_same_v<E, unsigned char>, "light colours are keyed in bytes");
};
template <class E> struct CLightIntensityMixin : TVectorKeys<E, 1>, TLightIntensityTarget {};

// Three-float parameters of particle emitters, whole or one component.
template <class E> struct CEmitter3dParamMixin : TVectorKeys<E, 3>, TEmitterTarget {};
template <class Component, int Index>
struct CEmitter3dParamComponentMixin : TComponentKeys<float, Index, 3>, TEmitterTarget {};

// Material parameters: E the key element, Count the parameter's components, Component -1 for the whole
// parameter or the one component the keys animate.
template <class E, int Count, int Component> struct TMaterialKeys { using Type = TComponentKeys<E, Component, Count>; };
template <class E, int Count> struct TMaterialKeys<E, Count, -1> { using Type = TVectorKeys<E, Count>; };
template <int Count, int Component> struct TMaterialKeys<unsigned char, Count, Component> {
    static_assert(Count == 4, "one byte per key animates a channel of a 4-byte colour");
    using Type = TByteComponentKeys<Component>;
};
template <int Count> struct TMaterialKeys<unsigned char, Count, -1> { using Type = TByteKeys<Count>; };

template <class E, int Count, class Setter, int Component>
struct CMixin : TMaterialKeys<E, Count, Component>::Type, TMaterialTarget<Setter> {};

} // namespace vantor::collada::animation_track
