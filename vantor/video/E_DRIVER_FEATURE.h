#pragma once

#include <cstdint>

namespace vantor::video {

// Driver features switched with IVideoDriver::enableFeatures.
enum E_DRIVER_FEATURE : uint32_t {
    // Textures made by the texture manager get a mipmap chain; on from construction.
    EDF_MIPMAPS = 0x01,
    // draw appends geometry to the current batch instead of drawing it; switching it off flushes the batch.
    EDF_BATCHING = 0x02,
    // Geometry that cannot join the batch is drawn without flushing the batch.
    EDF_BATCH_KEEP_OPEN = 0x04,
    // Shader sources compiled afterwards get the high-precision, bias or forced-bias define.
    EDF_SHADER_HIGHP = 0x08,
    EDF_SHADER_BIAS = 0x10,
    EDF_SHADER_FORCE_BIAS = 0x20,
    // A newly uploaded texture is drawn once so that the device finishes its upload.
    EDF_TEXTURE_WARMUP = 0x40,
    // Process buffers live in GPU buffers instead of heap-backed ones.
    EDF_GPU_PROCESS_BUFFERS = 0x80,
};

} // namespace vantor::video
