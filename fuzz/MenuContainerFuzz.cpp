// A menu container from arbitrary bytes, loaded as the menu loading state does: the header, then LoadStep
// until it reports the end. Every widget kind the game registers is registered the same way, so that the
// records reach each widget's Load. Whatever the bytes, loading finishes within the step count of its records
// and the menus go down whole.
#include "FuzzProperty.h"
#include "Data/CDataStream.h"
#include "Menu/CMenuContainer.h"
#include "Menu/CMenuManager.h"
#include "Menu/CMenuScreen.h"
#include "Menu/CMenuScreen2d.h"
#include "Menu/RegisterMenuObjects.h"

#include <cstddef>
#include <cstdint>

namespace {

// Every object below the container names it as its parent: a record that failed left nothing behind.
void RequireWholeTree(const CMenuContainer& container) {
    for (const IMenuObject* child : container.GetChildren()) {
        RequireProperty(child != nullptr && child->GetParent() == &container, "every child names its container");
        if (const auto* inner = dynamic_cast<const CMenuContainer*>(child)) {
            RequireWholeTree(*inner);
        }
    }
}

} // namespace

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
    for (const auto& screen : manager.GetScreens()) {
        RequireWholeTree(*screen);
    }
    for (const auto& screen : manager.GetScreens2d()) {
        RequireWholeTree(*screen);
    }
    return 0;
}
