// The JPG loader over arbitrary bytes (see ImageLoaderFuzzOps.h).
#include "ImageLoaderFuzzOps.h"

#include "vantor/video/CImageLoaderJPG.h"

int FuzzJpgLoader(const uint8_t* data, std::size_t size) {
    static const vantor::Ptr<vantor::video::CImageLoaderJPG> loader(new vantor::video::CImageLoaderJPG);
    fuzzimages::exercise(*loader, data, size, "fuzz.jpg");
    return 0;
}
