#include "vantor/collada/CAnimationStreamingManager.h"

#include "vantor/ILogSink.h"
#include "vantor/os/Printer.h"

namespace vantor::collada {

void CAnimationStreamingManager::trimCache() {
    // No segment is cached unused yet, so nothing can be dropped.
    if (m_cacheSize > m_maxCacheSize) {
        os::Printer::log("AnimationStreamingManager : Memory usage exceed maximum cache size", ELL_WARNING);
    }
}

void CAnimationStreamingManager::purgeFile(const CResFile* file) {
    // No segment is cached yet, so no file has any to drop.
    (void)file;
}

} // namespace vantor::collada
