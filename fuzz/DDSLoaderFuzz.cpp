// The DDS loader over arbitrary bytes (see ImageLoaderFuzzOps.h).
#include "ImageLoaderFuzzOps.h"

#include "vantor/video/CImageLoaderDDS.h"

int FuzzDdsLoader(const uint8_t* data, std::size_t size) {
    static const vantor::Ptr<vantor::video::CImageLoaderDDS> loader(new vantor::video::CImageLoaderDDS);
    fuzzimages::exercise(*loader, data, size, "fuzz.dds");
    return 0;
}
