// The PVR loader over arbitrary bytes (see ImageLoaderFuzzOps.h).
#include "ImageLoaderFuzzOps.h"

#include "vantor/video/CImageLoaderPVR.h"

int FuzzPvrLoader(const uint8_t* data, std::size_t size) {
    static const vantor::Ptr<vantor::video::CImageLoaderPVR> loader(new vantor::video::CImageLoaderPVR);
    fuzzimages::exercise(*loader, data, size, "fuzz.pvr");
    return 0;
}
