#pragma once

#include <cstdint>

namespace vantor::video::detail {

// The OpenGL and OpenGL ES extensions the driver knows, by name; an extension's index is its bit in the
// driver's extension set.
constexpr uint32_t kGLExtensionCount = 496;
extern const char* const GLExtensionNames[kGLExtensionCount];

// The index of an extension name (exact, case-sensitive, whole name); -1 when it is not in the table.
int findGLExtension(const char* name, uint32_t length);

// The extensions the drivers consult, by their index in GLExtensionNames.
enum E_GL_EXTENSION : uint16_t {
    EGLE_ARB_texture_non_power_of_two = 26,
    EGLE_ARB_texture_rectangle = 30,
    EGLE_ARB_half_float_pixel = 32,
    EGLE_ARB_texture_float = 33,
    EGLE_ARB_framebuffer_object = 37,
    EGLE_EXT_texture3D = 108,
    EGLE_EXT_blend_minmax = 135,
    EGLE_EXT_texture_lod_bias = 217,
    EGLE_EXT_texture_filter_anisotropic = 218,
    EGLE_EXT_texture_compression_s3tc = 229,
    EGLE_NV_packed_depth_stencil = 249,
    EGLE_NV_texture_rectangle = 252,
    EGLE_NV_half_float = 292,
    EGLE_EXT_texture_compression_dxt1 = 310,
    EGLE_EXT_framebuffer_object = 311,
    EGLE_EXT_packed_depth_stencil = 313,
    EGLE_OES_blend_equation_separate = 400,
    EGLE_OES_blend_func_separate = 401,
    EGLE_OES_blend_subtract = 402,
    EGLE_OES_compressed_ETC1_RGB8_texture = 404,
    EGLE_OES_framebuffer_object = 409,
    EGLE_OES_texture_cube_map = 418,
    EGLE_OES_texture_mirrored_repeat = 420,
    EGLE_OES_depth24 = 422,
    EGLE_OES_depth32 = 423,
    EGLE_OES_mapbuffer = 427,
    EGLE_OES_rgb8_rgba8 = 428,
    EGLE_OES_stencil1 = 429,
    EGLE_OES_stencil4 = 430,
    EGLE_OES_stencil8 = 431,
    EGLE_OES_texture_3D = 432,
    EGLE_OES_texture_float = 435,
    EGLE_OES_texture_half_float = 436,
    EGLE_OES_texture_npot = 437,
    EGLE_AMD_compressed_3DC_texture = 439,
    EGLE_AMD_compressed_ATC_texture = 440,
    EGLE_EXT_texture_type_2_10_10_10_REV = 441,
    EGLE_OES_depth_texture = 442,
    EGLE_OES_packed_depth_stencil = 443,
    EGLE_EXT_texture_format_BGRA8888 = 448,
    EGLE_IMG_texture_compression_pvrtc = 450,
    EGLE_APPLE_texture_2D_limited_npot = 455,
    EGLE_EXT_discard_framebuffer = 459,
    EGLE_NV_coverage_sample = 465,
    EGLE_APPLE_framebuffer_multisample = 469,
    EGLE_APPLE_texture_format_BGRA8888 = 470,
    EGLE_APPLE_texture_max_level = 471,
    EGLE_ARM_rgba8 = 473,
    EGLE_NV_fbo_color_attachments = 483,
    EGLE_IMG_texture_format_BGRA8888 = 494,
    EGLE_IMG_texture_npot = 495,
};

} // namespace vantor::video::detail
