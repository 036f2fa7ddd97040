#pragma once

#include <cstdint>

namespace vantor::video {

// How a texture is sampled when it is drawn smaller or larger than its texels. The mipmap filters
// (2 to 5) read the mip chain.
enum E_TEXTURE_FILTER : uint8_t {
    ETFT_NEAREST = 0,
    ETFT_LINEAR = 1,
    ETFT_NEAREST_MIPMAP_NEAREST = 2,
    ETFT_LINEAR_MIPMAP_NEAREST = 3,
    ETFT_NEAREST_MIPMAP_LINEAR = 4,
    ETFT_LINEAR_MIPMAP_LINEAR = 5,
    ETFT_COUNT = 6,
};

constexpr bool isMipmapFilter(uint32_t filter) {
    return filter >= ETFT_NEAREST_MIPMAP_NEAREST && filter < ETFT_COUNT;
}

// The filters' dump names in order, ended by a null entry.
inline const char* const* getTextureFilterNames() {
    static const char* const names[ETFT_COUNT + 1] = {"Nearest",
                                                      "Linear",
                                                      "Nearest Mipmap Nearest",
                                                      "Linear Mipmap Nearest",
                                                      "Nearest Mipmap Linear",
                                                      "Linear Mipmap Linear",
                                                      nullptr};
    return names;
}

} // namespace vantor::video
