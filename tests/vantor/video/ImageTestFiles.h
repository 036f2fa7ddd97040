#pragma once

#include "tests/vantor/CapturingLogSink.h"
#include "tools/vantor/PvrFileWriter.h"
#include "vantor/io/CMemoryReadFile.h"
#include "vantor/memory/VantorAlloc.h"
#include "vantor/video/CImage.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vantor::testing {

// Opaque colours as R8G8B8A8 words (red in the lowest byte).
constexpr uint32_t kRed = 0xFF0000FF;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFFFF0000;
constexpr uint32_t kWhite = 0xFFFFFFFF;

// A read file over its own copy of the bytes, named for the loader's extension test and messages.
inline Ptr<io::IReadFile> imageFile(const std::string& bytes, const char* name) {
    auto* copy = static_cast<uint8_t*>(VantorAlloc(bytes.size() + 1, memory::EMH_DEFAULT));
    std::memcpy(copy, bytes.data(), bytes.size());
    return io::createMemoryReadFile(copy, static_cast<int32_t>(bytes.size()), name, true);
}

// A 4x4 PVR file of R8G8B8A8 texels (pixel type 18) with its two further levels, each level in one colour
// (R8G8B8A8 words, red in the lowest byte).
inline std::string mipmappedPvrFile(uint32_t level0, uint32_t level1, uint32_t level2) {
    std::string data;
    const uint32_t colours[3] = {level0, level1, level2};
    for (uint32_t level = 0, side = 4; level < 3; ++level, side /= 2) {
        for (uint32_t texel = 0; texel < side * side; ++texel) {
            data.append(reinterpret_cast<const char*>(&colours[level]), 4);
        }
    }
    tools::PvrFileWriter writer(4, 4, 18 | 0x100, data);
    writer.mipMapCount = 2;
    return writer.write();
}

// The image's pixels as R8G8B8A8 words (red in the lowest byte), top row first; empty when the image
// cannot be converted.
inline std::vector<uint32_t> rgbaPixels(const video::CImage& image) {
    const Ptr<video::CImage> copy(new video::CImage(video::EPF_R8G8B8A8, &image));
    std::vector<uint32_t> pixels(copy->getDataSize() / 4);
    if (copy->getData() != nullptr) {
        std::memcpy(pixels.data(), copy->getData(), pixels.size() * 4);
    }
    return pixels;
}

// The level-0 bytes of an image.
inline std::string imageBytes(const video::CImage& image) {
    return {static_cast<const char*>(image.getData()), image.getPitch() * image.getDimension().Height};
}

// Every message logged, "text" or "text | hint", in order.
inline std::vector<std::string> loggedTexts(const CapturingLogSink& sink) {
    std::vector<std::string> texts;
    for (const auto& message : sink.messages) {
        texts.push_back(message.hint.empty() ? message.text : message.text + " | " + message.hint);
    }
    return texts;
}

} // namespace vantor::testing
