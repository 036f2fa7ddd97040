#pragma once

#include "vantor/core/SSharedString.h"
#include "vantor/video/SShaderParameterDef.h"
#include "vantor/video/SShaderVertexAttributeDef.h"

#include <cstdint>

namespace vantor::video {

// What a shader parameter means, from its uniform name. A name may carry explicit properties after the marker
// "_vantorprops": in this order, each at most once and each after a separator character, "sem" and a semantic
// name, "tc" and the name of the vertex attribute a texture is sampled with, "id" and a decimal sub id. Without
// them the semantic and sub id come from the name itself. A program's parameter list is then finished as a
// whole: texture units assigned, automatic parameters moved to the front, texture-coordinate transforms linked
// with their streams.

// Ends the name at the marker and answers the property text after it; null (the name untouched) without one.
char* splitParameterProperties(char* name);

// Sets the parameter's semantic (when still unknown: from the hint name, then its own name, else texture or
// constant by its value type), sub id and texture-coordinate attribute from the properties (or none). False
// after a logged message when the property text is malformed; the parameter keeps what it got so far.
bool parseParameterProperties(SShaderParameterDef& parameter, char* properties,
                              const SShaderVertexAttributeDef* attributes, uint32_t attributeCount,
                              const char* hintName);

// The instance a name addresses for the semantic: the number after "light" for the light family (0 without
// one), after "bonequat"/"bone_quat", "clipplane"/"clip_plane", "fog" or "framebuffer"; 255 when the semantic
// takes none.
uint8_t getParameterSubIDFromName(const char* name, uint8_t semantic);
// The number (modulo 256) after the first occurrence of the pattern in the lower-cased name, non-digits
// skipped; 255 when there is no occurrence or no digit.
uint8_t parseNumberAfter(const char* name, const char* pattern);
// "light" followed by the digits after "light" in the lower-cased name, interned; null without "light".
core::SSharedString getLightParameterName(const char* name);

// Texture parameters without a sub id take the lowest units not yet used, in list order; parameters derived
// from a texture ("<texture>_<suffix>") take that texture's unit.
void assignTextureUnits(SShaderParameterDef* parameters, uint32_t count);
// Stable: the automatic parameters (semantics 73 to 135) first; answers how many there are.
uint32_t sortAutomaticParametersFirst(SShaderParameterDef* parameters, uint32_t count);
// Pairs texture-coordinate transforms, scales and offsets ("<attribute>_transform" ...) with their attributes,
// puts each offset right behind its scale and points the attributes at their parameters. False after a logged
// message when a scale and its offset have different component counts.
bool linkTexCoordTransforms(SShaderParameterDef* parameters, uint32_t count, SShaderVertexAttributeDef* attributes,
                            uint32_t attributeCount);

} // namespace vantor::video
