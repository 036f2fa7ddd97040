/*
 * Supplies the fixed-function enum values as typed constants, with arrays where an index picks the
 * value and base names to which a unit, light or plane number is added.
 */
#pragma once

#include "vantor/video/detail/SGLFunctions.h"

// OpenGL ES 1.1 names the fixed-function driver uses; the OpenGL ES 2.0 headers the driver builds with lack them.
namespace vantor::video::detail::fixedgl {

inline constexpr GLenum kAlphaScale = 0x0D1C;
inline constexpr GLenum kAlphaTest = 0x0BC0;
inline constexpr GLenum kAmbient = 0x1200;
// In OpenGL's order: constant, linear, quadratic.
inline constexpr GLenum kAttenuations[3] = {0x1207, 0x1208, 0x1209};
// Plane i is kClipPlane0 + i; the number available is queried with kMaxClipPlanes.
inline constexpr GLenum kClipPlane0 = 0x3000;
inline constexpr GLenum kColorMaterial = 0x0B57;
inline constexpr GLenum kCombineAlpha = 0x8572;
inline constexpr GLenum kCombineRGB = 0x8571;
// The position is the meaning: index 0 is GL_NEVER, 3 is GL_LEQUAL and 7 is GL_ALWAYS, so the
// order must not change.
inline constexpr GLenum kCompareFunctions[8] = {GL_NEVER,   GL_LESS,     GL_EQUAL,  GL_LEQUAL,
                                                GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
inline constexpr GLenum kDiffuse = 0x1201;
inline constexpr GLenum kFog = 0x0B60;
inline constexpr GLenum kFogColor = 0x0B66;
inline constexpr GLenum kFogDensity = 0x0B62;
inline constexpr GLenum kFogEnd = 0x0B64;
inline constexpr GLenum kFogHint = 0x0C54;
inline constexpr GLenum kFogMode = 0x0B65;
inline constexpr GLenum kFogStart = 0x0B63;
// OpenGL ES 1.1 accepts only this face for glMaterial calls.
inline constexpr GLenum kFrontAndBack = 0x0408;
// The array states go to glEnableClientState and glDisableClientState, not to glEnable.
inline constexpr GLenum kColorArrayState = 0x8076;
inline constexpr GLenum kNormalArrayState = 0x8075;
// Light i is kLight0 + i.
inline constexpr GLenum kLight0 = 0x4000;
inline constexpr GLenum kLightColors[3] = {0x1200, 0x1201, 0x1202};
inline constexpr GLenum kLightModelAmbient = 0x0B53;
inline constexpr GLenum kLightModelTwoSide = 0x0B52;
inline constexpr GLenum kLighting = 0x0B50;
// The first three entries match kLightColors; the last exists for materials only.
inline constexpr GLenum kMaterialColors[4] = {0x1200, 0x1201, 0x1202, 0x1600};
inline constexpr GLenum kModelView = 0x1700;
inline constexpr GLenum kNormalize = 0x0BA1;
// Operands and sources of further combiner arguments follow consecutively, so argument n is the
// base plus n.
inline constexpr GLenum kOperand0Alpha = 0x8598;
inline constexpr GLenum kOperand0RGB = 0x8590;
inline constexpr GLenum kPosition = 0x1203;
inline constexpr GLenum kRGBScale = 0x8573;
inline constexpr GLenum kShininess = 0x1601;
inline constexpr GLenum kSource0Alpha = 0x8588;
inline constexpr GLenum kSource0RGB = 0x8580;
inline constexpr GLenum kSpotCutoff = 0x1206;
inline constexpr GLenum kSpotDirection = 0x1204;
inline constexpr GLenum kSpotExponent = 0x1205;
inline constexpr GLenum kTexture0 = 0x84C0;
inline constexpr GLenum kTexture2D = 0x0DE1;
inline constexpr GLenum kTextureCoordArrayState = 0x8078;
inline constexpr GLenum kTextureEnv = 0x2300;
inline constexpr GLenum kTextureEnvColor = 0x2201;
inline constexpr GLenum kTextureEnvMode = 0x2200;
inline constexpr GLenum kTextureMatrix = 0x1702;

inline constexpr GLenum kProjection = 0x1701;
inline constexpr GLenum kVertexArrayState = 0x8074;
inline constexpr GLenum kPerspectiveCorrectionHint = 0x0C50;
inline constexpr GLenum kMaxClipPlanes = 0x0D32;
inline constexpr GLenum kPointDistanceAttenuation = 0x8129;
inline constexpr GLenum kPointFadeThresholdSize = 0x8128;

// The target for glTexEnv calls that set kTextureLodBias, in place of kTextureEnv.
inline constexpr GLenum kTextureFilterControl = 0x8500;
inline constexpr GLenum kTextureLodBias = 0x8501;

} // namespace vantor::video::detail::fixedgl
