// The BMP loader over arbitrary bytes (see ImageLoaderFuzzOps.h).
#include "ImageLoaderFuzzOps.h"

#include "vantor/video/CImageLoaderBMP.h"

int FuzzBmpLoader(const uint8_t* data, std::size_t size) {
    static const vantor::Ptr<vantor::video::CImageLoaderBMP> loader(new vantor::video::CImageLoaderBMP);
    fuzzimages::exercise(*loader, data, size, "fuzz.bmp");
    return 0;
}
