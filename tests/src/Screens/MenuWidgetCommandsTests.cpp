// The menu-script widget commands, each called from a Lua chunk on menus written by the menus writer, its
// result read back from a global or from the widget: options, labels, formats, colours, extra frames, text
// commands, buttons built and destroyed at run time, and commands on widgets of another kind.
#include "Screens/MenuWidgetCommands.h"

#include "Data/CDataStream.h"
#include "Events/GlobalEventManager.h"
#include "Game/CGame.h"
#include "GameThread/GameThreadState.h"
#include "Menu/CMenuAnimatedButton.h"
#include "Menu/CMenuFramePreview.h"
#include "Menu/CMenuManager.h"
#include "Menu/CMenuScreen.h"
#include "Menu/CMenuTable.h"
#include "Menu/CMenuText.h"
#include "Menu/CMenuTextBox.h"
#include "Menu/RegisterMenuObjects.h"
#include "Screens/MenuScriptApi.h"
#include "Script/CScriptManager.h"
#include "Script/LevelScriptApi.h"

#include "tests/src/Game/SandboxGameFixture.h"
#include "tests/src/Menu/RecordingMenuObjects.h"
#include "tests/support/MemoryFileDevice.h"
#include "tools/menus/CMenusWriter.h"
#include "tools/strtab/StringTableWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Runs menu commands from Lua chunks and compares the widgets, the Lua globals and the commands
// heard by a recording widget with the expected values. The first fixture writes a menus container
// with one screen, loads it step by step and adds the recording widget afterwards. The second
// starts the game on a sandbox first, because its button options are string keys that need a
// loaded names table. Within a test the Lua state is kept between chunks, so one chunk can define
// a hook or a global that a later step uses.
constexpr int32_t kScreen = 1;
constexpr int32_t kButton = 10;
constexpr int32_t kText = 20;
constexpr int32_t kTextBox = 30;
constexpr int32_t kPreview = 40;
constexpr int32_t kTable = 60;
// A widget made by the test that notes the commands it hears.
constexpr int32_t kProbe = 50;

using Colour = std::array<uint8_t, 4>;

// A widget record of that id on the screen.
template <class Template> Template OnScreen(int32_t id) {
    // The parent id is what ties the record to the screen, so the screen has to be written to the
    // container first.
    Template record;
    record.id = id;
    record.parentId = kScreen;
    return record;
}

// The record with the one font its widget needs.
template <class Template> Template WithFont(Template record) {
    // Takes and returns the record by value, so it can wrap OnScreen directly in a call.
    record.fonts.fonts.push_back({0});
    return record;
}

// Loads the written menus into the manager through its loading steps; the bytes are kept by the caller.
void LoadWritten(CMenuManager& menus, CMenusWriter& writer, std::string& bytes) {
    bytes = writer.Build();
    CDataStream stream(bytes.data(), static_cast<int>(bytes.size()), false);
    ASSERT_TRUE(CMenuManager::ReadContainerHeader(stream));
    // LoadStep returns 0 while there is more to load. The limit of 100 calls turns a load that
    // never ends into a failed check below instead of a hanging test.
    for (int call = 0; call < 100 && menus.LoadStep(stream) == 0; ++call) {
    }
    ASSERT_TRUE(menus.IsLoaded());
}

// Holds everything a widget command touches: the device, the game, the script manager and the
// menus. The menus are a member that would be destroyed only after TearDown, so TearDown unloads
// them itself while the script manager and the game still exist, then undoes the rest with the
// device last.
class MenuWidgetCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetEngineDevice(device);
        GetGame();
        RegisterMenuObjects();
        // Set before the script manager is created, so that the commands are in place when the
        // first chunk runs.
        SetMenuScriptApiRegistration(&RegisterMenuScriptApi);
        ASSERT_NE(CScriptManager::CreateInstance(), nullptr);
        // The list of calls is shared by the recording widgets of all tests; clearing it here and
        // in TearDown keeps entries from one test out of the next.
        menutest::Calls().clear();
        LoadMenus();
    }
    void TearDown() override {
        menus.Unload();
        CScriptManager::DestroyInstance();
        SetMenuScriptApiRegistration(nullptr);
        DestroyGame();
        SetEngineDevice(nullptr);
        menutest::Calls().clear();
    }

    // Screen 1 holding a button without options, a text, a text box, a frame preview, a table of two columns
    // and the probe.
    void LoadMenus() {
        CMenusWriter writer;
        writer.AddScreen(kScreen);
        writer.AddWidget(CMenuAnimatedButton::kKind, WithFont(OnScreen<CTemplateMenuAnimatedButton>(kButton)));
        CTemplateMenuText text = WithFont(OnScreen<CTemplateMenuText>(kText));
        // Text and gradient colours start out different, so the colour test can see which of the
        // two a command changed.
        text.colour.color1 = {1, 1, 1, 1};
        text.colour.color2 = {2, 2, 2, 2};
        writer.AddWidget(CMenuText::kKind, text);
        writer.AddWidget(CMenuTextBox::kKind, WithFont(OnScreen<CTemplateMenuTextBox>(kTextBox)));
        writer.AddWidget(CMenuFramePreview::kKind, OnScreen<CTemplateMenuFramePreview>(kPreview));
        CTemplateMenuTable table = OnScreen<CTemplateMenuTable>(kTable);
        table.fonts.fonts = {{0}, {1}};
        // Two columns make column indices 0 and 1 valid for the table test.
        table.columns.columns.resize(2);
        writer.AddWidget(CMenuTable::kKind, table);
        LoadWritten(menus, writer, m_bytes);
        // The probe is not a written record, so it can be added only once loading has created the
        // screen.
        auto* probe = new menutest::RecordingWidget;
        probe->SetId(kProbe);
        menus.FindScreen(kScreen)->AddChild(probe);
    }

    void Run(const std::string& script) {
        // A result of 0 means the chunk loaded and ran. A failing ASSERT leaves only this helper;
        // the calling test goes on with its next line.
        ASSERT_EQ(CScriptManager::GetInstance()->LoadChunk(script.c_str(), script.size(), "test", true), 0) << script;
    }
    lua_State* Lua() const { return CScriptManager::GetInstance()->GetState(); }
    // lua_tonumber gives 0 for a value that is not a number, such as a global that was never set.
    // The pop leaves the Lua stack as it was.
    lua_Number GlobalNumber(const char* name) {
        lua_getglobal(Lua(), name);
        const lua_Number value = lua_tonumber(Lua(), -1);
        lua_pop(Lua(), 1);
        return value;
    }
    std::string GlobalText(const char* name) {
        lua_getglobal(Lua(), name);
        const char* text = lua_tostring(Lua(), -1);
        // Copied before the pop, because Lua may free the string once it is off the stack. A
        // global that is neither text nor number gives the placeholder, which differs from an
        // empty text.
        std::string value = text != nullptr ? text : "(not a text)";
        lua_pop(Lua(), 1);
        return value;
    }
    // In Lua only nil and false count as false, so a global that was never set reads as false and
    // the number 0 as true.
    bool GlobalFlag(const char* name) {
        lua_getglobal(Lua(), name);
        const bool value = lua_toboolean(Lua(), -1) != 0;
        lua_pop(Lua(), 1);
        return value;
    }
    // Gives null both when no widget has the id and when the widget is of another kind.
    template <class Widget> Widget* Find(int32_t id) { return dynamic_cast<Widget*>(menus.FindWidget(id)); }
    CMenuAnimatedButton* Button() { return Find<CMenuAnimatedButton>(kButton); }
    CMenuText* Text() { return Find<CMenuText>(kText); }

    // Members are destroyed in reverse order, so the device goes after the menus and the event
    // manager.
    vantor::Ptr<tests::NullDriverDevice> device{new tests::NullDriverDevice};
    GlobalEventManager events;
    CMenuManager menus;
    std::string m_bytes;
};

TEST_F(MenuWidgetCommandsTest, LabelsShowNumbersByKind) {
    // The first of the two arguments picks the kind. Kind 1 cuts the fraction and groups positive
    // numbers in threes, keeping inner zeros (1005000 becomes "1 005 000"), but leaves negative
    // ones ungrouped. Kind 2 shows a fraction without trailing zeros, kind 0 takes the text as it
    // is, markers included, and the unknown kind 7 shows an error text.
    const struct {
        const char* arguments;
        const char* shown;
    } cases[] = {
        {"1, 999", "999"},
        {"1, 1000", "1 000"},
        {"1, 1000000", "1 000 000"},
        {"1, 5030201", "5 030 201"},
        {"1, 1005000", "1 005 000"},
        {"1, 2147483647", "2 147 483 647"},
        {"1, -5", "-5"},
        {"1, -123456", "-123456"},
        {"1, 12.9", "12"},
        {"2, 0.5", "0.5"},
        {"2, 1/3", "0.333333"},
        {"0, 'as it is %s'", "as it is %s"},
        {"0, 7", "7"},
        {"7, 5", "Err: Unknown format"},
    };
    for (const auto& c : cases) {
        Run("Menu_SetStaticTextLabel(20, " + std::string(c.arguments) + ")");
        EXPECT_EQ(Text()->GetCustomText(), c.shown) << c.arguments;
    }
    // The label is the text the markers of Menu_FormatText are filled in.
    Run("Menu_SetStaticTextLabel(20, 0, '%s of %s') Menu_FormatText(20, 3, 'ten')");
    // The markers are filled from left to right, the number 3 as text for the first "%s" and 'ten'
    // for the second.
    EXPECT_EQ(Text()->GetDisplayText(), "3 of ten");
    Run("Menu_SetMenuTextStringId(20, 12)");
    EXPECT_EQ(Text()->GetStringId(), 12);
}

TEST_F(MenuWidgetCommandsTest, FormatsFillOnlyTheFieldsOfTheValuesKind) {
    char pinned[32];
    // The value passes through a float, which holds 1.005 as about 1.004999995, so the expected
    // text is formatted from that same float. This is also why 1e40, beyond a float's range, comes
    // out as "inf".
    std::snprintf(pinned, sizeof pinned, "%.2f", static_cast<double>(1.005f));
    // One value fills one field of its kind and the rest of the format stays as written: 42.7 is
    // cut to 42 and gives "+0042", while the "%u" after it remains. An unsigned field wraps, so -1
    // becomes 4294967295. "%n" and "%p" are left as text. Results end after 259 characters,
    // whether the format or the value is too long, and a missing number counts as 0.
    const struct {
        const char* call;
        std::string result;
    } cases[] = {
        {"'%d%%', 1, 7", "7%"},
        {"'%+05d|%u', 1, 42.7", "+0042|%u"},
        {"'%u', 1, -1", "4294967295"},
        {"'%s and %s', 0, 'a'", "a and %s"},
        {"'[%-3s]', 0, 5", "[5  ]"},
        {"'%n', 1, 5", "%n"},
        {"'%d %s %p', 2, 1.5", "%d %s %p"},
        {"'%.2f', 2, 1.005", pinned},
        {"'%g', 2, 1e40", "inf"},
        {"'%d', 9, 1", "Err: Unknown format"},
        {"string.rep('x', 300), 0, ''", std::string(259, 'x')},
        {"'%s', 0, string.rep('y', 300)", std::string(259, 'y')},
        {"'%d', 1", "0"},
    };
    for (const auto& c : cases) {
        Run("result = Menu_GetFormattedString(" + std::string(c.call) + ")");
        EXPECT_EQ(GlobalText("result"), c.result) << c.call;
    }
    // select('#', ...) counts the returned values, which tells no result at all from a returned
    // nil.
    Run("count = select('#', Menu_GetFormattedString('%d'))");
    EXPECT_EQ(GlobalNumber("count"), 0) << "one argument gives no result";
}

TEST_F(MenuWidgetCommandsTest, ColoursTakeTheirChannelsInTheCommandsOrder) {
    Run("Menu_SetStaticTextColor(20, 10, 20, 30, 40, 50, 60)");
    EXPECT_EQ(Text()->GetTextColour(), (Colour{10, 20, 30, 40})) << "red first, alpha last";
    EXPECT_EQ(Text()->GetGradientColour(), (Colour{2, 2, 2, 2})) << "the gradient needs nine arguments";
    Run("Menu_SetStaticTextColor(20, 1, 2, 3, 4, 5, 6, 7)");
    EXPECT_EQ(Text()->GetTextColour(), (Colour{1, 2, 3, 4}));
    EXPECT_EQ(Text()->GetGradientColour(), (Colour{2, 2, 2, 2}));
    // The id counts as an argument, so id and eight channels make the nine that the gradient
    // needs. A channel keeps its low byte: 256 + 18 = 274 is stored as 18.
    Run("Menu_SetStaticTextColor(20, 11, 12, 13, 14, 15, 16, 17, 256 + 18)");
    EXPECT_EQ(Text()->GetTextColour(), (Colour{11, 12, 13, 14}));
    EXPECT_EQ(Text()->GetGradientColour(), (Colour{15, 16, 17, 18}));
    // Id and three channels are four arguments, one short of a full text colour.
    Run("Menu_SetStaticTextColor(20, 9, 9, 9)");
    EXPECT_EQ(Text()->GetTextColour(), (Colour{11, 12, 13, 14})) << "fewer than five arguments do nothing";

    Run("Menu_SetButtonTextColor(10, 255, 1, 2, 3) Menu_SetButtonTextOutlineColor(10, 128, 4, 5, 6)");
    EXPECT_EQ(Button()->GetTextColour(), (Colour{1, 2, 3, 255})) << "alpha first";
    EXPECT_EQ(Button()->GetOutlineColour(), (Colour{4, 5, 6, 128}));
}

TEST_F(MenuWidgetCommandsTest, ExtraFramesAreReplacedInsideTheListAndAppendedPastIt) {
    // The steps build on each other, each starting from the list the previous one left. An index
    // inside the list replaces, -1 or one past the end appends, and 1.9 is cut to 1. The kind name
    // is compared without regard to case. A wrong kind name, a widget of another kind or missing
    // arguments leave the list as it was.
    const struct {
        const char* call;
        std::vector<int32_t> frames;
    } steps[] = {
        {"Menu_SetExtraFrame(10, 'MenuAnimatedButton', 0, 5, false)", {5}},
        {"Menu_SetExtraFrame(10, 'menuanimatedbutton', 1, 6, true)", {5, 6}},
        {"Menu_SetExtraFrame(10, 'MENUANIMATEDBUTTON', -1, 7, false)", {5, 6, 7}},
        {"Menu_SetExtraFrame(10, 'MenuAnimatedButton', 1.9, 8, false)", {5, 8, 7}},
        {"Menu_SetExtraFrame(10, 'MenuText', 0, 9, false)", {5, 8, 7}},
        {"Menu_SetExtraFrame(20, 'MenuAnimatedButton', 0, 9, false)", {5, 8, 7}},
        {"Menu_SetExtraFrame(10)", {5, 8, 7}},
    };
    for (const auto& step : steps) {
        Run(step.call);
        std::vector<int32_t> frames;
        for (const CMenuAnimatedButton::MenuFrame& frame : Button()->GetExtraFrames()) {
            frames.push_back(frame.frame);
        }
        EXPECT_EQ(frames, step.frames) << step.call;
    }
    // Entry 1 was appended as additive and later replaced with false, so replacing has to carry
    // over the flag as well as the frame.
    EXPECT_TRUE(Button()->GetExtraFrames()[1].additive == false);
}

TEST_F(MenuWidgetCommandsTest, CommandsReachWidgetsByIdAndOnlyOfTheirKind) {
    Run("Menu_SliderSetValue(50, 0.5) Menu_SetSwitchOnOffState(50, true) Menu_SetSwitchOnOffState(50, false) "
        "Menu_SendEvent(50, 'Blink') Menu_SendEvent(99, 'Blink')");
    // Five calls leave four entries, since no widget has id 99. Comparing the whole list also
    // checks the order.
    EXPECT_EQ(menutest::Calls(), (std::vector<std::string>{"50 command SetValue 1056964608", "50 command SwitchOn 0",
                                                           "50 command SwitchOff 0", "50 command Blink 0"}))
        << "0.5 travels as the bits 0x3F000000";

    Run("Menu_HideMenuObject(20) hidden = Menu_IsObjectVisible(20) missing = Menu_IsObjectVisible(99)");
    EXPECT_FALSE(GlobalFlag("hidden"));
    EXPECT_FALSE(GlobalFlag("missing"));
    Run("Menu_ShowMenuObject(20) shown = Menu_IsObjectVisible(20)");
    EXPECT_TRUE(GlobalFlag("shown"));
    Run("Menu_EnableMenuObject(40)");
    EXPECT_TRUE(Find<CMenuFramePreview>(kPreview)->IsEnabled());
    // The 0 has to be taken as a number: as a Lua boolean it would count as true and leave the
    // widget enabled. The command also works on a frame preview, not just on buttons.
    Run("Menu_SetButtonEnabledState(40, 0)");
    EXPECT_FALSE(Find<CMenuFramePreview>(kPreview)->IsEnabled());
    Run("Menu_SetFramePreviewDisplayFrame(40, 6)");
    EXPECT_EQ(Find<CMenuFramePreview>(kPreview)->GetDisplayFrame(), 6);

    // Widget commands on the text's id find no widget of their kind: nothing changes, defaults come back.
    Run("Menu_SetButtonTextID(20, 5) Menu_MultiOptionSetValue(20, 2) Menu_SetButtonCustomString(20, 'x') "
        "Menu_SetFramePreviewDisplayFrame(20, 3) Menu_SetText(20, 'MenuTextBox', 'ResetCareerProgress') "
        "option = Menu_MultiOptionGetValue(20) id = Menu_GetButtonStringId(20) on = Menu_IsSwitchOn(20) "
        "value = Menu_SliderGetValue(20) Menu_SetStaticTextLabel(10, 0, 'label')");
    // The defaults when no widget of the right kind is found: 0 for an option index or slider
    // value, -1 for a string id and false for a switch.
    EXPECT_EQ(GlobalNumber("option"), 0);
    EXPECT_EQ(GlobalNumber("id"), -1);
    EXPECT_FALSE(GlobalFlag("on"));
    EXPECT_EQ(GlobalNumber("value"), 0);
    EXPECT_EQ(Text()->GetCustomText(), "");
    EXPECT_EQ(Text()->GetStringId(), -1);
    EXPECT_EQ(Button()->GetCustomText(), "");
}

TEST_F(MenuWidgetCommandsTest, TablesAreFilledAndReadByScripts) {
    // The row count comes first because it bounds the cells: with 3 rows the valid indices are 0
    // to 2, so the write to row 3 is dropped and adds no row.
    Run("Menu_SetTableNumUsedRows(60, 3) Menu_SetTableCellText(60, 1, 0, 'alice') "
        "Menu_SetTableCellText(60, 2, 1, 'bob') Menu_SetTableCellText(60, 3, 0, 'past the rows')");
    auto* table = Find<CMenuTable>(kTable);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetRowCount(), 3);
    EXPECT_STREQ(table->GetCellText(1, 0), "alice");
    EXPECT_STREQ(table->GetCellText(2, 1), "bob");

    // A selection is needed beforehand, so that the check for -1 below shows that reading the name
    // cleared it.
    table->SetSelectedRow(1);
    Run("name = Menu_GetSelectedPlayerName(60, 1, 0) clicked = Menu_GetTableClickedValue(60, 0) "
        "outside = Menu_GetSelectedPlayerName(60, 7, 0)");
    EXPECT_EQ(GlobalText("name"), "alice");
    EXPECT_EQ(table->GetSelectedRow(), -1) << "reading the name clears the selection";
    EXPECT_EQ(GlobalText("clicked"), "") << "no cell button clicked yet";
    EXPECT_EQ(GlobalText("outside"), "");

    // On the button's id no table answers.
    Run("Menu_SetTableNumUsedRows(10, 5) other = Menu_GetSelectedPlayerName(10, 0, 0) "
        "otherClicked = Menu_GetTableClickedValue(10, 0)");
    EXPECT_EQ(GlobalText("other"), "");
    EXPECT_EQ(GlobalText("otherClicked"), "");
    EXPECT_EQ(table->GetRowCount(), 3);
}

TEST_F(MenuWidgetCommandsTest, ButtonsWithoutOptionsKeepTheirIndex) {
    // With no options there is nothing to select, so the index stays 0 whatever value is set.
    Run("Menu_MultiOptionSetValue(10, 5) index = Menu_MultiOptionGetValue(10) also = Menu_GetButtonStringIdx(10) "
        "id = Menu_GetButtonStringId(10)");
    EXPECT_EQ(GlobalNumber("index"), 0);
    EXPECT_EQ(GlobalNumber("also"), 0);
    EXPECT_EQ(GlobalNumber("id"), -1) << "no string id and no options";
    // The button now has both a string id and a custom text; the custom text is the one shown as
    // its label.
    Run("Menu_SetButtonTextID(10, 33) id = Menu_GetButtonStringId(10) Menu_SetButtonCustomString(10, 'Go')");
    EXPECT_EQ(GlobalNumber("id"), 33);
    EXPECT_EQ(Button()->GetLabelText(), "Go");
}

TEST_F(MenuWidgetCommandsTest, TheTextBoxKnowsOneTextByName) {
    const int32_t before = Find<CMenuTextBox>(kTextBox)->GetStringId();
    // Text name and kind name both have to match, so each of these calls fails on one of them and
    // the string id stays.
    Run("Menu_SetText(30, 'MenuTextBox', 'OtherText') Menu_SetText(30, 'MenuText', 'ResetCareerProgress')");
    EXPECT_EQ(Find<CMenuTextBox>(kTextBox)->GetStringId(), before);
    // The id 30.7 is cut to 30, and both names match in any case.
    Run("Menu_SetText(30.7, 'menutextbox', 'resetcareerprogress')");
    EXPECT_EQ(Find<CMenuTextBox>(kTextBox)->GetStringId(), 1826);
}

TEST_F(MenuWidgetCommandsTest, ConstructedButtonsJoinTheirParentAndLeaveThroughTheWalk) {
    // Its click hook destroys the button by id.
    Run("function Obj77_OnClick(id, widget) Menu_DestroyObject(id) clicked = widget end");
    // The first two arguments are the parent and the new id, and the last is the font. 11 and 15
    // end up as the enter and exit animations. The key 'STR_NONE' yields no option, so the option
    // list stays empty.
    Run("made = Menu_ConstructButton(1, 77, 0, false, true, true, 'STR_NONE', 2, 3, 11, 12, 13, -1, 15, 0, 0, 4)");
    EXPECT_EQ(GlobalNumber("made"), 77);
    auto* made = Find<CMenuAnimatedButton>(77);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetParent(), menus.FindScreen(kScreen));
    EXPECT_EQ(made->GetFontId(), 4);
    EXPECT_EQ(made->GetStateAnimation(CMenuAnimatedButton::kEnter), 11);
    EXPECT_EQ(made->GetStateAnimation(CMenuAnimatedButton::kExit), 15);
    EXPECT_TRUE(made->GetOptionIds().empty());
    EXPECT_EQ(made->GetState(), CMenuAnimatedButton::kStatic) << "resolved: without sprites it stands still";

    // The parent is looked up by id; without one the command returns -1 and no widget 78 is left
    // behind.
    Run("orphan = Menu_ConstructButton(99, 78)");
    EXPECT_EQ(GlobalNumber("orphan"), -1) << "no container to hold it";
    EXPECT_EQ(menus.FindWidget(78), nullptr);

    // The click: the button goes when the menus' walk ends.
    menus.GoToScreen(kScreen);
    menus.Update(16);
    made = Find<CMenuAnimatedButton>(77);
    ASSERT_NE(made, nullptr);
    // The pressed state makes the next Update run Obj77_OnClick, which asks for the button's
    // removal while the menus are still being walked. After that Update the pointer must not be
    // used any more, so the checks look the button up by id.
    made->SetState(CMenuAnimatedButton::kPressed);
    menus.Update(16);
    // The hook sets this global after its call to Menu_DestroyObject, so it ran to its end. Its
    // second parameter carries the widget's id.
    EXPECT_EQ(GlobalNumber("clicked"), 77);
    EXPECT_EQ(menus.FindWidget(77), nullptr);
    Run("Menu_DestroyObject(1) Menu_DestroyObject(77)");
    EXPECT_EQ(menus.FindScreen(kScreen), menus.GetTopScreen()) << "a screen has no parent and stays";
}

} // namespace

namespace {

// The game started on a sandbox holding only the "MAIN" names table (its keys STR_EASY, STR_NORMAL, STR_HARD
// for texts 0 to 2), with a menu screen holding a button whose options are those three texts.
class MenuOptionCommandsTest : public gametest::SandboxGameTest {
protected:
    void SetUp() override {
        SandboxGameTest::SetUp();
        // Four texts but three keys: "Other" can be reached only by its id, 3.
        const tools::StringTableFiles table =
            tools::WriteStringTable({"Easy", "Normal", "Hard", "Other"}, {"STR_EASY", "STR_NORMAL", "STR_HARD"});
        sandbox.Write("Vesk3.app/MAIN_NAMES.bin", table.texts);
        sandbox.Write("Vesk3.app/MAIN_NAMES.off", table.offsets);
        sandbox.Write("Vesk3.app/MAIN_map.bin", table.keys);
        // The sandbox files have to be written before the game starts and the table is loaded from
        // them.
        game->Startup(*device);
        game->LoadLanguageTable("MAIN", true, false);
        // Stops early if the names table did not load, since the button's option keys could not be
        // resolved without it.
        ASSERT_EQ(game->GetStringByKey("STR_HARD"), 2);
        RegisterMenuObjects();
        ASSERT_NE(CScriptManager::CreateInstance(), nullptr);
        menus = std::make_unique<CMenuManager>();
        CMenusWriter writer;
        writer.AddScreen(kScreen);
        CTemplateMenuAnimatedButton button = WithFont(OnScreen<CTemplateMenuAnimatedButton>(kButton));
        // The options are given as keys and become string ids during loading, which is why the
        // menus are loaded after the table. The test below expects 0, 1 and 2.
        button.options.texts = {{"STR_EASY"}, {"STR_NORMAL"}, {"STR_HARD"}};
        writer.AddWidget(CMenuAnimatedButton::kKind, button);
        LoadWritten(*menus, writer, m_bytes);
    }
    void TearDown() override {
        // The menus are released first, while the script manager and the game still exist.
        menus.reset();
        CScriptManager::DestroyInstance();
        SandboxGameTest::TearDown();
    }

    void Run(const std::string& script) {
        ASSERT_EQ(CScriptManager::GetInstance()->LoadChunk(script.c_str(), script.size(), "test", true), 0) << script;
    }
    lua_Number GlobalNumber(const char* name) {
        lua_State* lua = CScriptManager::GetInstance()->GetState();
        lua_getglobal(lua, name);
        const lua_Number value = lua_tonumber(lua, -1);
        lua_pop(lua, 1);
        return value;
    }
    CMenuAnimatedButton* Button() {
        return dynamic_cast<CMenuAnimatedButton*>(menus->FindWidget(kButton));
    }

    std::unique_ptr<CMenuManager> menus;
    std::string m_bytes;
};

TEST_F(MenuOptionCommandsTest, OptionIndicesKeepTheSignOfTheIndexAndTheLabelReadsThemNormalised) {
    ASSERT_NE(Button(), nullptr);
    ASSERT_EQ(Button()->GetOptionIds(), (std::vector<int32_t>{0, 1, 2}));
    // The stored index is the remainder by the three options with its sign kept: 5 gives 2, 3
    // gives 0, -1 and -4 both give -1. The string id is then -1 for a negative index, while the
    // label wraps it: -1 + 3 = 2, "Hard".
    const struct {
        int32_t index;
        int32_t stored;
        int32_t stringId;
        const char* label;
    } cases[] = {
        {5, 2, 2, "Hard"}, {-1, -1, -1, "Hard"}, {-4, -1, -1, "Hard"}, {3, 0, 0, "Easy"}, {1, 1, 1, "Normal"},
    };
    for (const auto& c : cases) {
        Run("Menu_MultiOptionSetValue(10, " + std::to_string(c.index) +
            ") stored = Menu_MultiOptionGetValue(10) id = Menu_GetButtonStringId(10)");
        EXPECT_EQ(GlobalNumber("stored"), c.stored) << c.index;
        EXPECT_EQ(GlobalNumber("id"), c.stringId) << c.index;
        EXPECT_EQ(Button()->GetLabelText(), c.label) << c.index;
    }
}

TEST_F(MenuOptionCommandsTest, TheStringTableIsReachedByIdAndByKey) {
    // A key is found with or without its "STR_" prefix. An unknown key gives -1 and an id past the
    // table an empty text, not nil.
    Run("hard = Menu_GetStringIdFromName('HARD') easy = Menu_GetStringIdFromName('STR_EASY') "
        "none = Menu_GetStringIdFromName('STR_NONE') text = Menu_GetStringFromId(hard) "
        "missing = Menu_GetStringFromId(40)");
    EXPECT_EQ(GlobalNumber("hard"), 2);
    EXPECT_EQ(GlobalNumber("easy"), 0);
    EXPECT_EQ(GlobalNumber("none"), -1);
    lua_State* lua = CScriptManager::GetInstance()->GetState();
    lua_getglobal(lua, "text");
    EXPECT_STREQ(lua_tostring(lua, -1), "Hard");
    lua_getglobal(lua, "missing");
    EXPECT_STREQ(lua_tostring(lua, -1), "");
    // Removes both values pushed above at once, after their texts have been compared.
    lua_pop(lua, 2);
}

} // namespace
