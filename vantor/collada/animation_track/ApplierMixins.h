#pragma once

// The mixins of the track classes (CVirtualEx.h): each names what a track writes and how its keys are
// stored (E: char, short or float keys). They carry no behaviour yet; the animation engine gives them
// their reading and writing.

namespace vantor::collada::animation_track {

// Scene-node position, rotation and scale, whole or one component.
template <class E> struct CSceneNodePositionMixin {};
template <class E> struct CSceneNodePositionXEx {};
template <class E> struct CSceneNodePositionYEx {};
template <class E> struct CSceneNodePositionZEx {};
template <class Component, int Index, class E> struct CSceneNodePositionComponentMixin {};
template <class E> struct CSceneNodeQuaternionMixin {};
// A rotation about the track's axis, one angle per key.
template <class E> struct CSceneNodeQuaternionAngleMixin {};
template <class E> struct CSceneNodeScaleMixin {};
template <class E> struct CSceneNodeScaleXEx {};
template <class E> struct CSceneNodeScaleYEx {};
template <class E> struct CSceneNodeScaleZEx {};
template <class Component, int Index, class E> struct CSceneNodeScaleComponentMixin {};

// Camera projection values.
template <class E> struct CCameraSceneNodeFovyMixin {};
template <class E> struct CCameraSceneNodeMagyMixin {};
template <class E> struct CCameraSceneNodeZNearMixin {};
template <class E> struct CCameraSceneNodeZFarMixin {};

// Light colour (bytes) and intensity.
template <class E> struct CLightColorMixin {};
template <class E> struct CLightIntensityMixin {};

// Three-float parameters of particle emitters, whole or one component.
template <class E> struct CEmitter3dParamMixin {};
template <class E> struct CEmitter3dParamXEx {};
template <class E> struct CEmitter3dParamYEx {};
template <class E> struct CEmitter3dParamZEx {};
template <class Component, int Index> struct CEmitter3dParamComponentMixin {};

// Material parameters: the animated value type and the type the material stores.
template <class Value, class Stored> struct SAnimationTypes {};
template <class Types> struct SMaterialSetParam {};
// E the key element, Count the animated components, Component -1 for the whole parameter.
template <class E, int Count, class Setter, int Component> struct CMixin {};

} // namespace vantor::collada::animation_track
