#pragma once

#include "vantor/video/CGLSLShaderCode.h"
#include "vantor/video/IShader.h"
#include "vantor/video/SShaderParameterDef.h"

#include <cstdint>
#include <vector>

namespace vantor::video {

// A GLSL program of the OpenGL ES 2.0 driver: a vertex and a fragment code object linked together. Its active
// uniforms become stage-0 parameters (stage 1 stays empty; the location of each uniform is kept in its offset)
// and its active attributes the attribute table. Materials and render passes refer to parameters by index, so a
// program linked again (after its codes were reloaded) keeps the parameter order of its first link: uniforms
// take the slot of the first-link parameter of the same name, value type and array size, parameters the new
// program lacks stay as records of value type 255, and new uniforms are dropped.
class CGLSLShader : public IShader {
public:
    // Creates the program and attaches both codes (one reference each); links at once when asked.
    CGLSLShader(uint16_t id, const char* name, const Ptr<CGLSLShaderCode>& vertexCode,
                const Ptr<CGLSLShaderCode>& fragmentCode, IVideoDriver* driver, bool linkNow);
    // An empty shader for readers.
    explicit CGLSLShader(IVideoDriver* driver);
    ~CGLSLShader() override;

    // Links the program and builds the tables; false after a logged failure (the valid flag stays clear).
    bool link();
    // Drops the current tables; the first link's parameter order is kept unless all is set.
    void clearParameters(bool all);
    void releaseCode();

    // The base attributes, then a group "VertexShader" and a group "FragmentShader" with the codes' attributes.
    void serializeAttributes(io::IAttributes* out) const override;
    // Reads the same, compiles both codes and links again.
    void deserializeAttributes(io::IAttributes* in) override;
    // Deletes the program and releases the codes; the tables stay for the next link.
    void invalidate() override;

    GLuint getProgram() const { return m_program; }
    bool isLinked() const { return m_linked; }
    const Ptr<CGLSLShaderCode>& getVertexCode() const { return m_vertexCode; }
    const Ptr<CGLSLShaderCode>& getFragmentCode() const { return m_fragmentCode; }

    // The value type of an OpenGL uniform type; 255 for a type the engine does not upload.
    static E_SHADER_PARAMETER_VALUE_TYPE getValueTypeOfUniform(GLenum type);

private:
    detail::SGLFunctions* functions() const;
    // A new program with both codes attached, when the shader has codes but no program.
    void createProgram();

    Ptr<CGLSLShaderCode> m_vertexCode;
    Ptr<CGLSLShaderCode> m_fragmentCode;
    GLuint m_program = 0;
    bool m_linked = false;
    // The first successful link's parameters and automatic count; empty before it.
    std::vector<SShaderParameterDef> m_firstLinkParameters;
    uint16_t m_firstLinkAutomaticCount = 0;
    bool m_hasFirstLink = false;
};

} // namespace vantor::video
