#pragma once

#include "vantor/video/CFixedGLStates.h"
#include "vantor/video/IShader.h"
#include "vantor/video/SFixedGLShaderFragmentState.h"
#include "vantor/video/SFixedGLShaderVertexState.h"

#include <cstdint>

namespace vantor::video {

// A shader of the OpenGL ES 1.1 driver: a pair of fixed-function states (normally the interned records of the
// fixed shader manager, compared by identity) and what they read. Its vertex attributes and stage 0 parameters
// follow from the states and the driver's limits (lights, texture units, user clip planes); the parameters
// are the values the driver sends to OpenGL for it (material colours, lights, textures, fog, clip planes).
class CFixedGLShader : public IShader {
public:
    static constexpr uint32_t kUnitCount = SFixedGLShaderFragmentState::kUnitCount;

    // Builds the tables for the states, which must outlive the shader (interned records do).
    CFixedGLShader(uint16_t id, const char* name, const SFixedGLShaderVertexState* vertexState,
                   const SFixedGLShaderFragmentState* fragmentState, IVideoDriver* driver);
    // The empty shader readers fill: it owns a zero vertex state and a fragment state of eight default
    // environments, and has no tables.
    CFixedGLShader(uint16_t id, const char* name, IVideoDriver* driver);

    // The base dump, then group "FixedGLShader" holding the "VertexAttributes" and "FragmentAttributes" groups.
    void serializeAttributes(io::IAttributes* out) const override;
    // Reads the base dump and both states. The states read become the shader's own copies, so that an interned
    // record shared by other shaders never changes.
    void deserializeAttributes(io::IAttributes* in) override;
    // Nothing lives on the device.
    void invalidate() override {}

    const SFixedGLShaderVertexState& getVertexState() const { return *m_vertexState; }
    const SFixedGLShaderFragmentState& getFragmentState() const { return *m_fragmentState; }
    // Position, the texture coordinates of unit u (bit u + 1, from an attribute or generated), normal (bit 16)
    // and colour (bit 17), as the client arrays of CFixedGLStates.
    uint32_t getUnitInputMask() const { return m_unitInputMask; }
    // The units whose coordinates come from an attribute or from the normal (simple sphere mapping), in order;
    // then those generated in software.
    const uint8_t* getAttributeUnits() const { return m_unitOrder; }
    uint32_t getAttributeUnitCount() const { return m_attributeUnitEnd; }
    const uint8_t* getGeneratedUnits() const { return m_unitOrder + m_attributeUnitEnd; }
    uint32_t getGeneratedUnitCount() const { return m_unitOrderEnd - m_attributeUnitEnd; }
    // What the driver's vertex arrays read for the shader.
    SFixedGLShaderInputs getInputs() const;

private:
    void build();
    void addUnit(uint8_t unit, bool attributePart);

    const SFixedGLShaderVertexState* m_vertexState;
    const SFixedGLShaderFragmentState* m_fragmentState;
    // The states of a shader that was read, or of the empty one.
    SFixedGLShaderVertexState m_ownVertexState;
    SFixedGLShaderFragmentState m_ownFragmentState;
    uint32_t m_unitInputMask = 0;
    uint8_t m_unitOrder[kUnitCount] = {};
    uint8_t m_attributeUnitEnd = 0;
    uint8_t m_unitOrderEnd = 0;
};

} // namespace vantor::video
