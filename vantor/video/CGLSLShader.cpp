/*
 * Links a vertex and a fragment shader into a GLSL program and builds the engine's attribute and
 * parameter tables by querying the linked result. link does the main work: it reads active
 * attributes and uniforms, turns uniform names into parameters with semantics, and fills the
 * tables of IShader. The first successful link fixes the order of the parameters, and later links
 * place uniforms into the same slots, so parameter indices stay valid across relinking.
 * Construction, deserialisation and invalidation manage the program and the two code objects
 * around it.
 */
#include "vantor/video/CGLSLShader.h"

#include "vantor/ILogSink.h"
#include "vantor/io/IAttributes.h"
#include "vantor/os/Printer.h"
#include "vantor/video/CCommonGLDriverBase.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE_VALUE_TYPE.h"
#include "vantor/video/shaderParameterProperties.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace vantor::video {

namespace {

// Component type and count of an attribute's OpenGL type.
void describeAttribute(GLenum type, uint8_t& componentType, uint16_t& componentCount) {
    // Booleans are described as integers. Types not listed, such as matrices, get component type
    // 255 and count 0.
    switch (type) {
    case GL_FLOAT:
        componentType = EVAVT_FLOAT, componentCount = 1;
        return;
    case GL_FLOAT_VEC2:
        componentType = EVAVT_FLOAT, componentCount = 2;
        return;
    case GL_FLOAT_VEC3:
        componentType = EVAVT_FLOAT, componentCount = 3;
        return;
    case GL_FLOAT_VEC4:
        componentType = EVAVT_FLOAT, componentCount = 4;
        return;
    case GL_INT:
    case GL_BOOL:
        componentType = EVAVT_INT, componentCount = 1;
        return;
    case GL_INT_VEC2:
    case GL_BOOL_VEC2:
        componentType = EVAVT_INT, componentCount = 2;
        return;
    case GL_INT_VEC3:
    case GL_BOOL_VEC3:
        componentType = EVAVT_INT, componentCount = 3;
        return;
    case GL_INT_VEC4:
    case GL_BOOL_VEC4:
        componentType = EVAVT_INT, componentCount = 4;
        return;
    default:
        componentType = 255, componentCount = 0;
        return;
    }
}

constexpr GLenum kSampler1D = 0x8B5D;
constexpr GLenum kSampler3D = 0x8B5F;
constexpr GLenum kSampler1DShadow = 0x8B61;
constexpr GLenum kSampler2DShadow = 0x8B62;
constexpr GLenum kSampler2DRect = 0x8B63;

std::string fetchProgramLog(detail::SGLFunctions& gl, GLuint program) {
    GLint length = 0;
    gl.getProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    // GL counts the terminator in the length, so the text is cut at it afterwards: a log of three
    // characters reports 4, fills four and is resized to 3. At least one zero character is
    // allocated, which makes an empty log an empty string.
    std::string text(static_cast<std::size_t>(std::max(length, 1)), '\0');
    if (length > 0) {
        gl.getProgramInfoLog(program, length, nullptr, text.data());
    }
    text.resize(std::strlen(text.c_str()));
    return text;
}

} // namespace

// Shadow samplers map to the same value as the plain sampler of their dimension. Types without a
// case, such as non-square matrices, give ESPVT_NONE.
E_SHADER_PARAMETER_VALUE_TYPE CGLSLShader::getValueTypeOfUniform(GLenum type) {
    switch (type) {
    case GL_INT:
    case GL_BOOL:
        return ESPVT_INT;
    case GL_INT_VEC2:
    case GL_BOOL_VEC2:
        return ESPVT_INT2;
    case GL_INT_VEC3:
    case GL_BOOL_VEC3:
        return ESPVT_INT3;
    case GL_INT_VEC4:
    case GL_BOOL_VEC4:
        return ESPVT_INT4;
    case GL_FLOAT:
        return ESPVT_FLOAT;
    case GL_FLOAT_VEC2:
        return ESPVT_FLOAT2;
    case GL_FLOAT_VEC3:
        return ESPVT_FLOAT3;
    case GL_FLOAT_VEC4:
        return ESPVT_FLOAT4;
    case GL_FLOAT_MAT2:
        return ESPVT_FLOAT2X2;
    case GL_FLOAT_MAT3:
        return ESPVT_FLOAT3X3;
    case GL_FLOAT_MAT4:
        return ESPVT_FLOAT4X4;
    case kSampler1D:
    case kSampler1DShadow:
        return ESPVT_SAMPLER1D;
    case GL_SAMPLER_2D:
    case kSampler2DShadow:
        return ESPVT_SAMPLER2D;
    case kSampler3D:
        return ESPVT_SAMPLER3D;
    case GL_SAMPLER_CUBE:
        return ESPVT_SAMPLERCUBE;
    case kSampler2DRect:
        return ESPVT_SAMPLERRECT;
    default:
        return ESPVT_NONE;
    }
}

CGLSLShader::CGLSLShader(uint16_t id, const char* name, const Ptr<CGLSLShaderCode>& vertexCode,
                         const Ptr<CGLSLShaderCode>& fragmentCode, IVideoDriver* driver, bool linkNow)
    : IShader(driver, name, id), m_vertexCode(vertexCode), m_fragmentCode(fragmentCode) {
    setHasDiscard(m_fragmentCode != nullptr && m_fragmentCode->hasDiscard());
    createProgram();
    // Without linkNow the program only has its code attached and link must be called later. After
    // a failed link the program is deleted but the code is kept, so another link can create a new
    // program from it.
    if (linkNow && !link()) {
        clearParameters(false);
        if (detail::SGLFunctions* gl = functions(); gl != nullptr && m_program != 0) {
            gl->deleteProgram(m_program);
        }
        m_program = 0;
    }
}

// Leaves the shader without code or program; deserializeAttributes can fill it in.
CGLSLShader::CGLSLShader(IVideoDriver* driver) : IShader(driver, "", 0) {}

CGLSLShader::~CGLSLShader() {
    if (m_program != 0) {
        // Deleting the program goes through the driver's function table, so the driver must still
        // exist when the shader is destroyed.
        if (detail::SGLFunctions* gl = functions()) {
            gl->deleteProgram(m_program);
        }
    }
    releaseCode();
}

// Returns null when the driver is missing or not derived from CCommonGLDriverBase; callers have to
// test for it before making GL calls.
detail::SGLFunctions* CGLSLShader::functions() const {
    auto* driver = dynamic_cast<CCommonGLDriverBase*>(getDriver());
    return driver != nullptr ? &driver->glFunctions() : nullptr;
}

void CGLSLShader::createProgram() {
    detail::SGLFunctions* gl = functions();
    // Does nothing when a program already exists, which lets link call this each time. Both code
    // objects are needed, otherwise m_program stays 0.
    if (gl == nullptr || m_program != 0 || m_vertexCode == nullptr || m_fragmentCode == nullptr) {
        return;
    }
    m_program = gl->createProgram();
    gl->attachShader(m_program, m_vertexCode->getGLName());
    gl->attachShader(m_program, m_fragmentCode->getGLName());
}

void CGLSLShader::releaseCode() {
    m_vertexCode = nullptr;
    m_fragmentCode = nullptr;
}

// Empties the tables. Only with all set does it also forget the slot order of the first link; link
// passes false, because it still needs that order to place the uniforms.
void CGLSLShader::clearParameters(bool all) {
    if (all) {
        m_firstLinkParameters.clear();
        m_firstLinkAutomaticCount = 0;
        m_hasFirstLink = false;
    }
    allocateTables(0, 0, 0);
    setVertexAttributeMask(0);
}

bool CGLSLShader::link() {
    detail::SGLFunctions* gl = functions();
    // Cleared up front, so each early return below leaves the shader marked invalid.
    setValid(false);
    if (gl == nullptr) {
        return false;
    }
    createProgram();
    const char* name = getName().c_str();
    gl->linkProgram(m_program);
    // Starts as a failure: if GL rejects the query, for instance because the program is 0, status
    // is not written and the link counts as failed.
    GLint status = GL_FALSE;
    gl->getProgramiv(m_program, GL_LINK_STATUS, &status);
    if (status != GL_TRUE) {
        os::Printer::logf(ELL_ERROR, "%s : GLSL shader program failed to link\n%s", name,
                          fetchProgramLog(*gl, m_program).c_str());
        return false;
    }
    GLint logLength = 0;
    gl->getProgramiv(m_program, GL_INFO_LOG_LENGTH, &logLength);
    // A length of 1 is just the terminator, so there is nothing to report.
    if (logLength > 1) {
        os::Printer::logf(ELL_WARNING, "%s : GLSL shader program has warnings\n%s", name,
                          fetchProgramLog(*gl, m_program).c_str());
    }
    GLint attributeCount = 0;
    GLint uniformCount = 0;
    gl->getProgramiv(m_program, GL_ACTIVE_ATTRIBUTES, &attributeCount);
    gl->getProgramiv(m_program, GL_ACTIVE_UNIFORMS, &uniformCount);
    // The old tables go before the new ones are built; a failure from here on leaves the shader
    // without parameters instead of with ones from the previous link.
    clearParameters(false);
    GLint attributeNameLength = 0;
    GLint uniformNameLength = 0;
    gl->getProgramiv(m_program, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, &attributeNameLength);
    gl->getProgramiv(m_program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &uniformNameLength);
    if (attributeCount > 0 && attributeNameLength == 0) {
        os::Printer::logHint("failed to find attribute information", name, ELL_ERROR);
        return false;
    }
    // A program without uniforms is valid: it simply has no parameters.
    if (uniformCount > 0 && uniformNameLength == 0) {
        os::Printer::logHint("failed to find uniform information", name, ELL_ERROR);
        return false;
    }
    // The attribute count is passed to allocateTables as a uint8_t, so 255 is the largest that
    // fits.
    attributeCount = std::min(attributeCount, 255);

    // Attributes.
    std::vector<SShaderVertexAttributeDef> attributes(static_cast<std::size_t>(attributeCount));
    // One buffer serves both attribute and uniform names, hence the larger of the two maximum
    // lengths.
    std::string buffer(static_cast<std::size_t>(std::max({attributeNameLength, uniformNameLength, 1})) + 1, '\0');
    uint32_t mask = 0;
    for (GLint i = 0; i < attributeCount; ++i) {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        gl->getActiveAttrib(m_program, static_cast<GLuint>(i), static_cast<GLsizei>(buffer.size()), &length, &size,
                            &type, buffer.data());
        const std::string attributeName(buffer.data(), static_cast<std::size_t>(length));
        const uint8_t attribute = getVertexAttributeFromName(attributeName.c_str());
        if (attribute >= EVA_COUNT) {
            // Not a vertex attribute of the engine: kept without content (attribute 255), never bound.
            continue;
        }
        uint8_t componentType = 0;
        uint16_t componentCount = 0;
        describeAttribute(type, componentType, componentCount);
        const GLint location = gl->getAttribLocation(m_program, attributeName.c_str());
        attributes[static_cast<std::size_t>(i)] = SShaderVertexAttributeDef(
            attributeName.c_str(), attribute, componentType, componentCount, static_cast<uint16_t>(location));
        mask |= 1u << attribute;
    }

    // Uniforms, into the slot of their first-link parameter when the program linked before.
    std::vector<SShaderParameterDef> parameters(m_hasFirstLink ? m_firstLinkParameters.size()
                                                               : static_cast<std::size_t>(uniformCount));
    uint8_t lowestLight = 255;
    for (GLint i = 0; i < uniformCount; ++i) {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        gl->getActiveUniform(m_program, static_cast<GLuint>(i), static_cast<GLsizei>(buffer.size()), &length, &size,
                             &type, buffer.data());
        std::string uniformName(buffer.data(), static_cast<std::size_t>(length));
        // Arrays are reported with the name of their first element: "weights[0]" with size 4
        // becomes "weights". A uniform of size 1 keeps its name unchanged.
        if (size > 1 && uniformName.size() > 3 && uniformName.compare(uniformName.size() - 3, 3, "[0]") == 0) {
            uniformName.resize(uniformName.size() - 3);
        }
        // Asked for with the full GLSL name, before the properties are split off the writable
        // copy, since GL knows the uniform only by that name.
        const GLint location = gl->getUniformLocation(m_program, uniformName.c_str());
        std::vector<char> editable(uniformName.begin(), uniformName.end());
        editable.push_back('\0');
        char* properties = splitParameterProperties(editable.data());
        const E_SHADER_PARAMETER_VALUE_TYPE valueType = getValueTypeOfUniform(type);
        const auto arraySize = static_cast<uint16_t>(size);
        std::size_t slot = static_cast<std::size_t>(i);
        if (m_hasFirstLink) {
            const core::SSharedString pooled(editable.data(), false);
            const auto found = std::find_if(m_firstLinkParameters.begin(), m_firstLinkParameters.end(),
                                            [&](const SShaderParameterDef& first) {
                                                // A match needs the same name, value type and array
                                                // size, so a uniform whose type changed does not
                                                // land in a slot described differently. A null
                                                // pooled name matches nothing.
                                                return !pooled.isNull() && first.name == pooled &&
                                                       first.valueType == valueType && first.arraySize == arraySize;
                                            });
            if (found == m_firstLinkParameters.end()) {
                // A uniform that the first link did not have gets no slot and is left out of the
                // tables.
                continue;
            }
            slot = static_cast<std::size_t>(found - m_firstLinkParameters.begin());
        }
        SShaderParameterDef& parameter = parameters[slot];
        parameter = SShaderParameterDef(editable.data(), ESPS_NONE, valueType, arraySize,
                                        static_cast<uint32_t>(location), 255, 0xFFFF);
        parseParameterProperties(parameter, properties, attributes.data(), static_cast<uint32_t>(attributes.size()),
                                 nullptr);
        // Depends on the light semantics being consecutive in the enumeration. The result stays
        // 255 when no parameter refers to a light.
        if (parameter.semantic >= ESPS_LIGHT && parameter.semantic <= ESPS_LIGHT_SPOTLIGHT_LOOKUPTABLE &&
            parameter.subId < lowestLight) {
            lowestLight = parameter.subId;
        }
    }
    assignTextureUnits(parameters.data(), static_cast<uint32_t>(parameters.size()));
    uint16_t automaticCount = m_firstLinkAutomaticCount;
    // Sorting happens only on the first link. The stored parameters are already in sorted order
    // and the slots were taken from them, so a second sort could move parameters away from their
    // fixed indices.
    if (!m_hasFirstLink) {
        automaticCount = static_cast<uint16_t>(
            sortAutomaticParametersFirst(parameters.data(), static_cast<uint32_t>(parameters.size())));
    }
    // Must come after the sort, because it sets up links between attributes and parameters that
    // are stored as parameter indices; moving parameters later would make them point elsewhere.
    if (!linkTexCoordTransforms(parameters.data(), static_cast<uint32_t>(parameters.size()), attributes.data(),
                                static_cast<uint32_t>(attributes.size()))) {
        return false;
    }

    // Attribute dependency table: n + 1 start indices, then per attribute its parameter link and the textures
    // sampled with its coordinates.
    std::vector<std::vector<uint16_t>> lists(attributes.size());
    for (std::size_t a = 0; a < attributes.size(); ++a) {
        if (attributes[a].parameterLink != 0xFFFF) {
            lists[a].push_back(attributes[a].parameterLink);
        }
        for (std::size_t p = 0; p < parameters.size(); ++p) {
            if (parameters[p].semantic == ESPS_TEXTURE && attributes[a].attribute != EVA_NONE &&
                parameters[p].extra == attributes[a].attribute) {
                lists[a].push_back(static_cast<uint16_t>(p));
            }
        }
    }
    // Attribute a owns the entries from dependencies[a] up to, but not including, dependencies[a +
    // 1]. With two attributes whose lists are {3} and {5, 6}, the three start slots come first and
    // the table becomes 3, 4, 6, 3, 5, 6: the first list is at index 3, the second at 4 and 5, and
    // 6 is the end.
    std::vector<uint16_t> dependencies(attributes.size() + 1);
    for (std::size_t a = 0; a < attributes.size(); ++a) {
        dependencies[a] = static_cast<uint16_t>(dependencies.size());
        dependencies.insert(dependencies.end(), lists[a].begin(), lists[a].end());
    }
    dependencies[attributes.size()] = static_cast<uint16_t>(dependencies.size());

    // Has to precede the copies below, which write into the storage it allocates.
    allocateTables(static_cast<uint8_t>(attributes.size()), static_cast<uint16_t>(parameters.size()), 0,
                   static_cast<uint32_t>(dependencies.size()));
    std::copy(attributes.begin(), attributes.end(), getAttributes());
    std::copy(parameters.begin(), parameters.end(), getParameters(0));
    std::copy(dependencies.begin(), dependencies.end(), getAttributeDependencies());
    setAutomaticParameterCount(0, automaticCount);
    setVertexAttributeMask(mask);
    setLowestLightIndex(lowestLight);
    // Saved after sorting and only once a link has passed all checks, so a failed first attempt
    // does not fix the slots.
    if (!m_hasFirstLink) {
        m_firstLinkParameters = parameters;
        m_firstLinkAutomaticCount = automaticCount;
        m_hasFirstLink = true;
    }
    m_linked = true;
    setValid(true);
    return true;
}

void CGLSLShader::serializeAttributes(io::IAttributes* out) const {
    if (out == nullptr) {
        return;
    }
    IShader::serializeAttributes(out);
    // A group is written only for code that exists, while deserializeAttributes opens both groups
    // in any case.
    if (m_vertexCode != nullptr) {
        out->openGroup("VertexShader");
        m_vertexCode->serializeAttributes(out);
        out->closeGroup();
    }
    if (m_fragmentCode != nullptr) {
        out->openGroup("FragmentShader");
        m_fragmentCode->serializeAttributes(out);
        out->closeGroup();
    }
}

void CGLSLShader::deserializeAttributes(io::IAttributes* in) {
    if (in == nullptr) {
        return;
    }
    IShader::deserializeAttributes(in);
    in->openGroup("VertexShader");
    if (m_vertexCode == nullptr) {
        m_vertexCode = new CGLSLShaderCode(getDriver());
    }
    m_vertexCode->deserializeAttributes(in);
    in->closeGroup();
    in->openGroup("FragmentShader");
    if (m_fragmentCode == nullptr) {
        m_fragmentCode = new CGLSLShaderCode(getDriver());
    }
    m_fragmentCode->deserializeAttributes(in);
    in->closeGroup();
    // Both stages must be compiled before the link. The outcome is not returned here; callers can
    // tell it from the valid flag, which link sets.
    m_vertexCode->compile();
    m_fragmentCode->compile();
    link();
}

// Deletes the program and drops the code, but keeps the slot order of the first link. Linking
// again needs new code, which deserializeAttributes creates; the parameters then return to their
// old indices.
void CGLSLShader::invalidate() {
    if (m_program != 0) {
        if (detail::SGLFunctions* gl = functions()) {
            gl->deleteProgram(m_program);
        }
    }
    m_program = 0;
    releaseCode();
}

} // namespace vantor::video
