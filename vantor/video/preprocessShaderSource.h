#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vantor::video {

// GLSL sources of the engine declare what feeds a uniform with one macro call,
//     VANTOR_UNIFORM_PROPERTIES(name, (semantic = Diffuse, texcoord = TexCoord0, id = 2))
// which OpenGL ES does not know. The preprocessor replaces each call by a definition that renames the uniform so
// that its name carries the properties ("#define name name_vantorprops_semDiffuse_tcTexCoord0_id2"); the
// driver reads them back from the uniform names of the linked program. The source is not copied: the result is
// one segment per call, in source order.
struct SShaderSourceSegment {
    // The call's first character and the character after its closing ')'.
    const char* start;
    const char* end;
    // Zero-terminated; no line break at its end.
    char* replacement;
    bool ownsReplacement;
};

// The segments of one source. Replacement texts come from the thread's process-buffer heap; the list gives the
// texts it owns back, newest first, when it is emptied or destroyed.
class CShaderSourceSegments {
public:
    CShaderSourceSegments() = default;
    CShaderSourceSegments(const CShaderSourceSegments&) = delete;
    CShaderSourceSegments& operator=(const CShaderSourceSegments&) = delete;
    ~CShaderSourceSegments() { clear(); }

    void clear();
    void append(const char* start, const char* end, char* replacement, bool ownsReplacement) {
        m_segments.push_back({start, end, replacement, ownsReplacement});
    }
    std::size_t size() const { return m_segments.size(); }
    bool empty() const { return m_segments.empty(); }
    const SShaderSourceSegment& operator[](std::size_t index) const { return m_segments[index]; }

    // The text to compile: the source with each segment replaced.
    std::string apply(const char* source) const;

private:
    std::vector<SShaderSourceSegment> m_segments;
};

// Empties the list and fills it with the source's macro calls; false after the first malformed call (the error
// is logged at level 3 and the segments found before it stay in the list).
bool preprocessShaderSource(const char* source, CShaderSourceSegments& segments);

// The general form: allocate provides the replacement texts (size in bytes, with the terminating zero), error
// receives each message, append is handed each segment together with the list.
using ShaderTextAllocator = char* (*)(uint32_t size, void* context);
using ShaderMacroErrorHandler = void (*)(const char* message);
using ShaderSegmentAppender = void (*)(const char* start, const char* end, char* replacement, void* list);
bool preprocessShaderMacros(const char* source, ShaderTextAllocator allocate, void* allocatorContext,
                            ShaderMacroErrorHandler error, ShaderSegmentAppender append, void* list);

} // namespace vantor::video
