// The menus' switch selects its option by key: its "on" and "off" texts are its two options, named by their
// string ids; a key neither names selects the first.
#include "Menu/CMenuSwitch.h"

#include "tests/src/Screens/MenuCommandsFixture.h"

#include <gtest/gtest.h>

namespace {

class MenuSwitchKeyTest : public menucommandstest::MenuCommandsTest {};

TEST_F(MenuSwitchKeyTest, TheOptionWithTheKeyIsSelectedAndTheFirstWhenNoneHasIt) {
    CTemplateMenuSwitch record = SwitchWidget(40);
    record.onKey = "K590";
    record.offKey = "K591";
    record.on = false;
    CMenusWriter writer;
    writer.AddScreen(kScreenId).AddWidget(CMenuSwitch::kKind, record);
    LoadMenus(writer);
    auto& tabs = Get<CMenuSwitch>(40);
    tabs.PostLoad();
    const struct {
        int32_t key;
        bool on;
    } cases[] = {{591, false}, {590, true}, {591, false}, {7, true}, {-1, true}};
    for (const auto& c : cases) {
        tabs.SelectByKey(c.key);
        EXPECT_EQ(tabs.IsOn(), c.on) << c.key;
    }
}

} // namespace
