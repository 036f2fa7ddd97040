#pragma once

#include <cstdint>

namespace vantor::collada::particle_system {

// What the particle nodes read of their material and of the database's channels: the material parameters by
// semantic, and the channel kinds their colour and texture-transform tracks come from.
constexpr uint8_t kDiffuseColorSemantic = 6;
constexpr uint8_t kTextureTransformSemantic = 3;
constexpr int32_t kMaterialParameterChannel = 114; // with the parameter's name
constexpr int32_t kDiffuseColorChannel = 29;
constexpr int32_t kFirstTextureTransformChannel = 115;
constexpr int32_t kLastTextureTransformChannel = 119;
// The material channel of the engine's own diffuse-colour name.
constexpr const char* kEngineDiffuseColorName = "__vantor_Diffuse_color";
// Bit 16 of a node's vertex format: the system bakes normals.
constexpr uint32_t kNormalsBit = 1u << 16;

} // namespace vantor::collada::particle_system
