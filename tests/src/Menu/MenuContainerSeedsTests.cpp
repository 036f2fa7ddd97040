// The seeds of the menu container fuzz target reach every widget the game registers: one seed of each registered
// kind, whose widget of that kind loads and is kept in its screen. A kind registered without a seed fails here.
#include "Menu/CMenuManager.h"
#include "Menu/CMenuScreen.h"
#include "Menu/MenuObjectFactory.h"

#include "MenuWidgetTestSupport.h"
#include "tools/menus/MenuContainerSeeds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace menutest {
namespace {

using MenuContainerSeedsTest = MenuWidgetTest;

// Whether the container or one of its descendants is of the kind.
bool HoldsKind(const CMenuContainer& container, int32_t kind) {
    return std::any_of(container.GetChildren().begin(), container.GetChildren().end(), [kind](IMenuObject* child) {
        const auto* inner = dynamic_cast<const CMenuContainer*>(child);
        return child->GetKind() == kind || (inner != nullptr && HoldsKind(*inner, kind));
    });
}

TEST_F(MenuContainerSeedsTest, EveryRegisteredWidgetKindHasASeedWhoseWidgetLoads) {
    const std::vector<int32_t> registered = GetRegisteredMenuKinds();
    ASSERT_FALSE(registered.empty());
    std::vector<int32_t> seedKinds;
    for (const tools::SMenuContainerSeed& seed : tools::MenuContainerSeeds()) {
        if (seed.widgetKind == 0) {
            continue;
        }
        SCOPED_TRACE(seed.name);
        seedKinds.push_back(seed.widgetKind);
        EXPECT_TRUE(std::binary_search(registered.begin(), registered.end(), seed.widgetKind))
            << "a seed of a kind the game does not register";
        ASSERT_TRUE(LoadMenuBytes(seed.bytes));
        ASSERT_EQ(manager->GetScreens().size(), 1u);
        EXPECT_TRUE(HoldsKind(*manager->GetScreens().front(), seed.widgetKind));
    }
    std::sort(seedKinds.begin(), seedKinds.end());
    EXPECT_EQ(seedKinds, registered) << "every registered kind has one seed";
}

} // namespace
} // namespace menutest
