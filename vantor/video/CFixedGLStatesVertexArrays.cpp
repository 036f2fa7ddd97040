/*
 * Points the fixed-function client arrays at the vertex streams of a draw and cleans up after it.
 * bindVertexArrays handles position, texture coordinates, normal and colour in that order; data
 * comes from a stream, from software generation into buffers owned by the draw context, or from
 * one constant GL value when neither is available. It reads the texture and colour generation
 * modes from m_cache, so the vertex state must be applied first. endDraw frees the generated
 * buffers and so may run only after the draw has been submitted.
 */
#include "vantor/video/CFixedGLStates.h"

#include "vantor/ILogSink.h"
#include "vantor/memory/ProcessBuffer.h"
#include "vantor/os/Printer.h"
#include "vantor/video/CPrimitiveStream.h"
#include "vantor/video/CVertexStreams.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE_VALUE_TYPE.h"
#include "vantor/video/detail/FixedGLNames.h"
#include "vantor/video/detail/SGLFunctions.h"
#include "vantor/video/fixedGLSoftwareGeneration.h"

#include <cstdint>

namespace vantor::video {

namespace gl1 = detail::fixedgl;

namespace {

// Marks an attribute without a stream in the attribute map, so a stream with index 255 cannot be
// addressed.
constexpr uint8_t kNoVertexArrayStream = 255;

// Indexed by the attribute value type, so the order must follow that enumeration.
constexpr GLenum kValueTypes[EVAVT_COUNT] = {GL_BYTE, GL_UNSIGNED_BYTE, GL_SHORT, GL_UNSIGNED_SHORT,
                                             GL_INT,  GL_UNSIGNED_INT,  GL_FLOAT};

GLenum toGLType(uint32_t type) {
    return type < EVAVT_COUNT ? kValueTypes[type] : GL_FLOAT;
}

// A stream whose data can be pointed at: it has a buffer, and client memory has its client copy.
const SVertexStream* usableStream(const CVertexStreams& streams, const uint8_t* attributeMap, uint32_t attribute) {
    // Checked before the map is read, because the attribute number is the index into it.
    if (attribute >= EVA_COUNT) {
        return nullptr;
    }
    const uint8_t index = attributeMap[attribute];
    if (index == kNoVertexArrayStream || index >= streams.getStreamCount()) {
        return nullptr;
    }
    const SVertexStream& stream = streams[index];
    if (stream.buffer == nullptr ||
        (stream.buffer->getUsage() == EBU_CLIENT_MEMORY && stream.buffer->getClientData() == nullptr)) {
        return nullptr;
    }
    return &stream;
}

} // namespace

void CFixedGLStates::bindVertexArrays(const SFixedGLShaderInputs& shader, const CVertexStreams& streams,
                                      const uint8_t* attributeMap, const CPrimitiveStream& primitives,
                                      const SFixedGLArraySources& sources, SFixedGLDrawContext& context,
                                      uint32_t& enabledArrays) {
    // Starts as the arrays the shader asks for, with position added. The fallbacks below remove
    // the bit of an array they replace by a constant, and what remains becomes enabledArrays at
    // the end.
    uint32_t mask = shader.inputMask | kPositionArray;
    // Binds the stream's buffer and returns the address to hand to GL. The call has to come
    // directly before the matching gl*Pointer call, because GL records the buffer bound at that
    // moment together with the pointer.
    const auto pointer = [&](const SVertexStream& stream) {
        // Null for device storage, where the offset itself is what GL takes: added as an integer, since
        // an offset added to a null pointer is undefined.
        const uint8_t* base = sources.bindArrayBuffer(*stream.buffer);
        return reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(base) + stream.offset);
    };
    // Calls GL only when the wanted state differs from the bit in enabledArrays. For texture
    // coordinates the client unit must be selected first, since the enable applies to the active
    // client unit.
    const auto switchArray = [&](GLenum array, uint32_t bit, bool enable) {
        if (((enabledArrays & bit) != 0) != enable) {
            enable ? m_gl.enableClientState(array) : m_gl.disableClientState(array);
            enabledArrays = enable ? enabledArrays | bit : enabledArrays & ~bit;
        }
    };
    // With the array disabled, GL uses the unit's current coordinate for every vertex, so it is
    // set to zero here rather than left at a value from an earlier draw.
    const auto missingTexCoords = [&](uint32_t unit) {
        os::Printer::logf(ELL_WARNING, "missing tex coord component for unit %d", static_cast<int>(unit));
        setClientActiveUnit(unit);
        switchArray(gl1::kTextureCoordArrayState, texCoordArray(unit), false);
        m_gl.multiTexCoord4f(gl1::kTexture0 + unit, 0, 0, 0, 0);
        mask &= ~texCoordArray(unit);
    };

    // Position: GL_VERTEX_ARRAY stays enabled for the driver's life.
    if (const SVertexStream* position = usableStream(streams, attributeMap, EVA_POSITION)) {
        const void* data = pointer(*position);
        m_gl.vertexPointer(position->componentCount, toGLType(position->componentType), position->stride, data);
    }

    // Coordinates from attributes (or from the normal for simple sphere mapping).
    uint32_t texCoordSet = 0;
    for (uint32_t i = 0; i < shader.attributeUnitCount; ++i) {
        const uint32_t unit = shader.attributeUnits[i];
        if (unit >= SFixedGLStateCache::kUnitCount) {
            continue;
        }
        // A unit with a generation mode reads the normal and does not use up a coordinate set. If
        // three units have the modes none, generated and none, they read EVA_TEXCOORD0, EVA_NORMAL
        // and EVA_TEXCOORD0 + 1. A unit whose set is missing still uses its number up, so the
        // later units keep theirs.
        const bool fromNormal = m_cache.units[unit].texGenMode != SFixedGLShaderVertexState::ETGM_NONE;
        const uint32_t attribute = fromNormal ? uint32_t(EVA_NORMAL) : EVA_TEXCOORD0 + texCoordSet++;
        const uint8_t index = attributeMap[attribute];
        if (index == kNoVertexArrayStream) {
            missingTexCoords(unit);
            continue;
        }
        const SVertexStream* stream = usableStream(streams, attributeMap, attribute);
        if (stream == nullptr) {
            continue;
        }
        setClientActiveUnit(unit);
        switchArray(gl1::kTextureCoordArrayState, texCoordArray(unit), true);
        const void* data = pointer(*stream);
        m_gl.texCoordPointer(stream->componentCount, toGLType(stream->componentType), stream->stride, data);
    }

    // Coordinates generated in software (the sphere map, from the position and normal streams); a unit whose
    // generation fails falls back like a missing attribute.
    const core::matrix4 identity;
    // A source without a matrix counts as identity, which leaves positions and normals
    // untransformed by it.
    const core::matrix4& view = sources.view != nullptr ? *sources.view : identity;
    const core::matrix4& world = sources.world != nullptr ? *sources.world : identity;
    for (uint32_t i = 0; i < shader.generatedUnitCount; ++i) {
        const uint32_t unit = shader.generatedUnits[i];
        if (unit >= SFixedGLStateCache::kUnitCount) {
            continue;
        }
        // The generated coordinates lie in client memory. With an array buffer still bound, GL
        // would take their address as an offset into that buffer.
        sources.unbindArrayBuffer();
        // A reference into the context, so that the memory outlives this method and endDraw can
        // release it.
        void*& buffer = context.texCoordBuffers[unit];
        if (!softTexGen(m_cache.units[unit].texGenMode, streams, attributeMap, primitives,
                        core::matrix4::affineProduct(view, world), buffer)) {
            missingTexCoords(unit);
            continue;
        }
        setClientActiveUnit(unit);
        switchArray(gl1::kTextureCoordArrayState, texCoordArray(unit), true);
        // Biased so that the primitive stream's first vertex reads the first generated pair.
        m_gl.texCoordPointer(2, GL_FLOAT, 0,
                             static_cast<const float*>(buffer) - 2 * std::size_t(primitives.firstVertex));
    }

    // Normal.
    if ((mask & kNormalArray) != 0) {
        // The shader chooses which attribute serves as the normal. Without a usable stream all
        // vertices share the normal (0, 0, 1).
        if (const SVertexStream* normal = usableStream(streams, attributeMap, shader.normalAttribute)) {
            switchArray(gl1::kNormalArrayState, kNormalArray, true);
            const void* data = pointer(*normal);
            m_gl.normalPointer(toGLType(normal->componentType), normal->stride, data);
        } else {
            os::Printer::log("missing normal component", ELL_WARNING);
            switchArray(gl1::kNormalArrayState, kNormalArray, false);
            m_gl.normal3f(0, 0, 1);
            mask &= ~kNormalArray;
        }
    }

    // Colour, by the colour generation mode of the applied vertex state.
    const auto fallbackColor = [&] {
        // The colour array has to be off for the constant colour to take effect, as an enabled
        // array overrides it.
        switchArray(gl1::kColorArrayState, kColorArray, false);
        const SColor color = sources.fallbackColor;
        m_gl.color4ub(static_cast<GLubyte>(color.getRed()), static_cast<GLubyte>(color.getGreen()),
                      static_cast<GLubyte>(color.getBlue()), static_cast<GLubyte>(color.getAlpha()));
        mask &= ~kColorArray;
    };
    const uint32_t colorGen = m_cache.colorGenMode;
    if ((mask & kColorArray) != 0) {
        // A directional light has the same object-space direction at every vertex, so one constant
        // colour carries it and no per-vertex buffer is needed.
        if (colorGen == SFixedGLShaderVertexState::ECGM_OBJECT_SPACE_DIRECTIONAL_LIGHT) {
            if (sources.colorGenLight != nullptr) {
                const SColorf color = encodeObjectSpaceLightDirection(world, *sources.colorGenLight);
                switchArray(gl1::kColorArrayState, kColorArray, false);
                m_gl.color4f(color.r, color.g, color.b, 1.0f);
                mask &= ~kColorArray;
            } else {
                fallbackColor();
            }
        } else if (colorGen >= SFixedGLShaderVertexState::ECGM_OBJECT_SPACE_POINT_LIGHT &&
                   colorGen <= SFixedGLShaderVertexState::ECGM_TANGENT_SPACE_POINT_LIGHT) {
            // The light is tested first, since the call dereferences it. A missing light and a
            // failed generation both end in the fallback colour.
            if (sources.colorGenLight != nullptr && softColorGen(colorGen, streams, attributeMap, primitives, world,
                                                                 *sources.colorGenLight, context.colorBuffer)) {
                switchArray(gl1::kColorArrayState, kColorArray, true);
                sources.unbindArrayBuffer();
                // Biased so that the primitive stream's first vertex reads the first generated colour.
                const auto* base =
                    static_cast<const float*>(context.colorBuffer) - 4 * std::size_t(primitives.firstVertex);
                m_gl.colorPointer(4, GL_FLOAT, 0, base);
            } else {
                fallbackColor();
            }
        } else if (const SVertexStream* color = usableStream(streams, attributeMap, shader.colorAttribute)) {
            switchArray(gl1::kColorArrayState, kColorArray, true);
            const void* data = pointer(*color);
            m_gl.color4ub(255, 255, 255, 255);
            // Four components are passed whatever the stream's componentCount says, so a colour
            // stream must hold four values per vertex.
            m_gl.colorPointer(4, toGLType(color->componentType), color->stride, data);
        } else {
            fallbackColor();
        }
    } else if (colorGen == SFixedGLShaderVertexState::ECGM_CONSTANT) {
        switchArray(gl1::kColorArrayState, kColorArray, false);
        const SColor constant = m_cache.colorGenConstant;
        m_gl.color4f(constant.getRed() / 255.0f, constant.getGreen() / 255.0f, constant.getBlue() / 255.0f,
                     constant.getAlpha() / 255.0f);
    }
    enabledArrays = mask;
}

void CFixedGLStates::endDraw(SFixedGLDrawContext& context) {
    // The mask names the matrices pushed for this draw. It is cleared afterwards so that a reused
    // context does not pop them again.
    popMatrices(context.pushMask);
    context.pushMask = 0;
    core::releaseProcessBuffer(context.colorBuffer);
    // Cleared so that a second endDraw does not release the same memory twice.
    context.colorBuffer = nullptr;
    // The decrement sits in the condition because the counter is unsigned: the body runs from
    // kUnitCount - 1 down to 0 and the loop stops before an index can wrap.
    for (uint32_t unit = SFixedGLDrawContext::kUnitCount; unit-- > 0;) {
        core::releaseProcessBuffer(context.texCoordBuffers[unit]);
        context.texCoordBuffers[unit] = nullptr;
    }
}

} // namespace vantor::video
