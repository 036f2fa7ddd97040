// The PNG loader over arbitrary bytes (see ImageLoaderFuzzOps.h).
#include "ImageLoaderFuzzOps.h"

#include "vantor/video/CImageLoaderPNG.h"

int FuzzPngLoader(const uint8_t* data, std::size_t size) {
    static const vantor::Ptr<vantor::video::CImageLoaderPNG> loader(new vantor::video::CImageLoaderPNG);
    fuzzimages::exercise(*loader, data, size, "fuzz.png");
    return 0;
}
