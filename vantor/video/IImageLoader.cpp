/*
 * Checks the bytes an image needs against the loader's limit and logs an error when they exceed
 * it.
 */
#include "vantor/video/IImageLoader.h"

#include "vantor/ILogSink.h"
#include "vantor/os/Printer.h"

namespace vantor::video {

bool IImageLoader::fitsDecodedSizeLimit(const char* fileName, uint32_t width, uint32_t height, uint64_t bytes) const {
    // The limit is read once, so the test and the message agree even if another thread changes it
    // meanwhile.
    const uint64_t limit = getDecodedSizeLimit();
    if (bytes <= limit) {
        return true;
    }
    os::Printer::logf(ELL_ERROR, "loading %s: a %u x %u image needs %llu bytes, more than the %llu allowed",
                      fileName != nullptr ? fileName : "", width, height, static_cast<unsigned long long>(bytes),
                      static_cast<unsigned long long>(limit));
    return false;
}

} // namespace vantor::video
