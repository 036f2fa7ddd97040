// The TGA loader over arbitrary bytes (see ImageLoaderFuzzOps.h).
#include "ImageLoaderFuzzOps.h"

#include "vantor/video/CImageLoaderTGA.h"

int FuzzTgaLoader(const uint8_t* data, std::size_t size) {
    static const vantor::Ptr<vantor::video::CImageLoaderTGA> loader(new vantor::video::CImageLoaderTGA);
    fuzzimages::exercise(*loader, data, size, "fuzz.tga");
    return 0;
}
