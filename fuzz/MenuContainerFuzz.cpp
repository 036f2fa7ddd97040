// A menu container from arbitrary bytes, loaded as the menu loading state does: the header, then LoadStep
// until it reports the end. Every widget kind the game registers is registered the same way, so that the
// records reach each widget's Load. Whatever the bytes, loading finishes within the step count of its records
// and the menus go down whole.
#include "FuzzProperty.h"
#include "Data/CDataStream.h"
#include "Menu/CMenuManager.h"
#include "Menu/RegisterMenuObjects.h"

#include <cstddef>
#include <cstdint>

int FuzzMenuContainer(const uint8_t* data, std::size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    static const bool registered = (RegisterMenuObjects(), true);
    (void)registered;
    CDataStream stream(const_cast<char*>(reinterpret_cast<const char*>(data)), static_cast<int>(size), false);
    CMenuManager manager;
    if (!CMenuManager::ReadContainerHeader(stream)) {
        RequireProperty(manager.LoadStep(nullptr) == 1, "a missing container finishes at once");
        return 0;
    }
    // One call per step, and one more per 25 records, each record taking at least its 4-byte kind.
    const std::size_t callLimit = CMenuManager::kLastLoadStep + 2 + size / 4 / CMenuManager::kRecordsPerStep + 1;
    std::size_t calls = 1;
    while (manager.LoadStep(stream) == 0) {
        ++calls;
        RequireProperty(calls <= callLimit, "loading ends within its steps");
    }
    return 0;
}
