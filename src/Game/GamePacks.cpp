#include "Game/GamePacks.h"

#include "Data/CGameFileSystem.h"
#include "Save/SaveFileContainer.h"

namespace {
int32_t s_colorLookupArchiveIndex = -1;
}

bool MountGamePack(const char* name, const SPackVariants& variants) {
    auto* fileSystem = dynamic_cast<CGameFileSystem*>(GetSaveFileSystem());
    return fileSystem != nullptr && name != nullptr &&
           fileSystem->RegisterArchive(name, variants.formatVariant, variants.variant5, variants.variant6,
                                       variants.skipPlainName, false);
}

int32_t GetColorLookupArchiveIndex() {
    return s_colorLookupArchiveIndex;
}

void SetColorLookupArchiveIndex(int32_t index) {
    s_colorLookupArchiveIndex = index;
}
