/*
 * Pins down the helpers that turn OpenGL's text answers into numbers and table positions, and the
 * starting values of a format record. The tests call plain functions and read constant data, so
 * they need no context and run in any order. Names are checked in both directions: from enumerator
 * to table text, and from text back to enumerator.
 */
#include "vantor/video/detail/GLExtensionNames.h"
#include "vantor/video/detail/SGLFormatDesc.h"
#include "vantor/video/detail/parseGLVersion.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace vantor::video::detail;

TEST(GLVersionText, VersionsAreTheFirstNumbersOfTheText) {
    struct SCase {
        const char* text;
        uint32_t version;
    } cases[] = {{"OpenGL ES 2.0 IMGSGX543", 200},
                 {"OpenGL ES 3.2 Mesa 22.3.6", 302},
                 {"OpenGL ES-CM 1.1", 101},
                 {"OpenGL ES-CM 1.0", 100},
                 {"2.0 Apple", 200},
                 {"\xC3\xA9 7", 700},
                 {"OpenGL ES", 0},
                 {"", 0},
                 {nullptr, 0}};
    for (const SCase& c : cases) {
        EXPECT_EQ(parseGLVersion(c.text), c.version) << (c.text != nullptr ? c.text : "(null)");
    }
    EXPECT_EQ(parseParenthesisedNumber("OpenGL ES-CM 1.1 (48)"), 48);
    // The digits must follow the parenthesis directly; a word in between gives -1, the same as
    // having no parenthesis.
    EXPECT_EQ(parseParenthesisedNumber("OpenGL ES-CM 1.1 (build 48)"), -1);
    EXPECT_EQ(parseParenthesisedNumber("OpenGL ES-CM 1.1"), -1);
}

TEST(GLExtensionNames, NamesAreFoundExactlyAtTheirBits) {
    EXPECT_STREQ(GLExtensionNames[0], "GL_ARB_multitexture");
    // Checking the last entry as well as the first catches a name added or dropped in between
    // without the count following.
    EXPECT_STREQ(GLExtensionNames[kGLExtensionCount - 1], "GL_IMG_texture_npot");
    const struct {
        E_GL_EXTENSION extension;
        const char* name;
    } consulted[] = {{EGLE_OES_compressed_ETC1_RGB8_texture, "GL_OES_compressed_ETC1_RGB8_texture"},
                     {EGLE_APPLE_texture_format_BGRA8888, "GL_APPLE_texture_format_BGRA8888"},
                     {EGLE_NV_fbo_color_attachments, "GL_NV_fbo_color_attachments"},
                     {EGLE_EXT_blend_minmax, "GL_EXT_blend_minmax"}};
    for (const auto& c : consulted) {
        EXPECT_STREQ(GLExtensionNames[c.extension], c.name);
        EXPECT_EQ(findGLExtension(c.name, static_cast<uint32_t>(std::strlen(c.name))), c.extension);
    }
    // The length ends the name, not a terminator: 14 characters cover "GL_OES_depth24" and leave
    // out the rest of the list.
    EXPECT_EQ(findGLExtension("GL_OES_depth24 GL_X", 14), EGLE_OES_depth24);
    // One character short is a prefix of a known name and must not match.
    EXPECT_EQ(findGLExtension("GL_OES_depth2", 13), -1);
    EXPECT_EQ(findGLExtension("gl_oes_depth24", 14), -1);
    EXPECT_EQ(findGLExtension("GL_KHR_debug", 12), -1);
}

TEST(GLFormatTable, ARecordStartsUnsupported) {
    const SGLFormatDesc desc;
    EXPECT_EQ(desc.textureFormat, 49);
    EXPECT_EQ(desc.renderFormat, 49);
    EXPECT_EQ(desc.internalFormat + desc.format + desc.type + desc.renderbufferFormat, 0u);
}

} // namespace
