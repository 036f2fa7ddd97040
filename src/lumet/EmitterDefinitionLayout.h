#pragma once

#include "lumet/SEmitterDefinition.h"

#include <cstdint>

namespace lumet {

// The library versions at which the emitter definition changed; the versions between change nothing.
inline constexpr uint32_t kEffectsVersionMaterialParameters = 0x20009; // parameter list replaces the texture
inline constexpr uint32_t kEffectsVersionAtlas = 0x2000A;              // atlas grid, columns, rows, cycle
inline constexpr uint32_t kEffectsVersionFrameCount = 0x2000C;         // frame count before the frames
inline constexpr uint32_t kEffectsVersionAttachedScene = 0x2000D;      // attached scene file
inline constexpr uint32_t kEffectsVersionTechniqueIndex = 0x2000F;     // technique as a number
inline constexpr uint32_t kEffectsVersionSounds = 0x20010;             // sounds
inline constexpr uint32_t kEffectsVersionFollowCurve = 0x20012;        // follow-curve record
inline constexpr uint32_t kEffectsVersionTechniqueName = 0x20013;      // technique as a name

// The fields of one emitter definition in stream order for the library version: the one description of the
// layout, walked by the reader (Io reads into the definition) and by the test-data writer (Io writes it).
// Io's operations name the encodings: String (a string of the stream), Reference (a dictionary reference,
// empty without a dictionary), Int, Float, Flag (a byte true only at 1), NonZeroFlag, SignedByte,
// UnsignedByte, Colour (0xAARRGGBB), and the composite records.
template <class Io, class Definition> void VisitEmitterDefinition(Io& io, Definition& d, uint32_t version) {
    io.String(d.name);
    io.String(d.materialFile);
    io.String(d.materialName);
    if (version >= kEffectsVersionTechniqueName) {
        io.String(d.techniqueName);
    } else if (version >= kEffectsVersionTechniqueIndex) {
        io.TechniqueIndex(d.techniqueIndex);
    }
    if (version >= kEffectsVersionMaterialParameters) {
        io.MaterialParameters(d.materialParameters, d.screenTextureMask);
    } else {
        io.String(d.textureFile);
    }
    io.Shape(d.shape);
    if (version >= kEffectsVersionAttachedScene) {
        io.Reference(d.attachedSceneFile);
    }
    io.Flag(d.worldSpace);
    io.Float(d.velocity.X);
    io.Float(d.velocity.Y);
    io.Float(d.velocity.Z);
    io.Int(d.speedVariation);
    io.Int(d.rateMin);
    io.Int(d.rateMax);
    io.Int(d.durationMin);
    io.Int(d.durationMax);
    io.Int(d.repeatDelayMin);
    io.Int(d.repeatDelayMax);
    io.Int(d.startDelay);
    io.Int(d.spreadY);
    io.Int(d.spreadX);
    io.Int(d.spreadZ);
    io.Flag(d.interpolateEmission);
    io.Flag(d.occlusionTest);
    io.SignedByte(d.renderType);
    io.Int(d.axisMode);
    io.Float(d.sizeX);
    io.Float(d.sizeY);
    io.Float(d.angleX);
    io.Float(d.angleY);
    io.Float(d.angleZ);
    io.Int(d.sizeVariation);
    io.Colour(d.colorStart);
    io.Colour(d.colorEnd);
    io.Int(d.lifeMin);
    io.Int(d.lifeMax);
    io.Int(d.rotationMin);
    io.Int(d.rotationMax);
    if (version >= kEffectsVersionAtlas) {
        io.NonZeroFlag(d.atlasGrid);
        io.UnsignedByte(d.atlasColumns);
        io.UnsignedByte(d.atlasRows);
        io.Int(d.atlasCycle);
    }
    io.Frames(d, version >= kEffectsVersionFrameCount);
    io.Flag(d.alignToMotion);
    io.Int(d.renderingLayer);
    io.Reference(d.particleMeshFile);
    if (version >= kEffectsVersionSounds) {
        io.Sounds(d.sounds);
    }
    io.Curve(d.colorCurve);
    io.Curve(d.sizeCurve);
    io.Curve(d.velocityCurve);
    io.Forces(d.forceFields);
    if (version >= kEffectsVersionFollowCurve) {
        io.FollowCurve(d.followCurve);
    } else {
        io.OlderFollowCurve(d.followCurve, d.worldSpace);
    }
}

} // namespace lumet
