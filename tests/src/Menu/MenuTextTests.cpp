// The menu text: which text it shows, how it fills "%s" markers, its commands and its faded colour.
#include "Menu/CMenuText.h"

#include "Data/CDataStream.h"
#include "Game/CGame.h"
#include "GameThread/GameThreadState.h"
#include "Menu/CMenuManager.h"

#include "tests/support/MemoryFileDevice.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Loads the text from the record's bytes.
bool LoadText(const CTemplateMenuText& record, CMenuText& text) {
    // The record makes a round trip through the stream format, so the test covers Load itself and
    // not only the setters. The string holds the bytes until Load has returned, because the
    // reading stream is built on its pointer.
    CDataStream written(256);
    record::Write(written, record);
    std::string bytes(written.GetData(), static_cast<size_t>(written.GetSize()));
    CDataStream stream(bytes.data(), static_cast<int>(bytes.size()), false);
    return text.Load(stream);
}

TEST(MenuText, TheFormattedTextWinsOverTheCustomTextWhichWinsOverTheStringId) {
    CMenuText text;
    EXPECT_EQ(text.GetDisplayText(), std::nullopt) << "nothing to show";
    text.SetText("custom");
    // Setting the id directly leaves the custom text in place, while the "SetStringId" command
    // below also empties it.
    text.SetStringId(4);
    EXPECT_EQ(text.GetDisplayText(), "custom") << "the operation keeps the custom text";
    text.OnCommand("SetStringId 5", 0);
    EXPECT_EQ(text.GetStringId(), 5);
    EXPECT_EQ(text.GetCustomText(), "") << "the command empties it";
    // Everything after the verb and its space is the text, inner spaces and marker included.
    text.OnCommand("SetText a %s b", 0);
    text.FormatText({"X"});
    EXPECT_EQ(text.GetDisplayText(), "a X b");
    // Neither the command nor SetText touches the formatted text, so "a X b" keeps its place in
    // front of both new custom texts.
    text.OnCommand("SetText other", 0);
    text.SetText("more");
    EXPECT_EQ(text.GetDisplayText(), "a X b") << "until the text is formatted again";
}

TEST(MenuText, FormattingReplacesMarkersInOnePass) {
    // An inserted argument is not searched again: "a%s" fills the first marker and "b" goes to the
    // second one of the source, where a rescan would give "ab and %s". Markers without an argument
    // stay, surplus arguments are ignored, and a lone "%" is no marker.
    const struct {
        const char* source;
        std::vector<std::string> args;
        const char* formatted;
    } cases[] = {
        {"%s and %s", {"a%s", "b"}, "a%s and b"},
        {"%s and %s", {"a"}, "a and %s"},
        {"%s%s", {"1", "2", "3"}, "12"},
        {"no marker", {"a"}, "no marker"},
        {"100%", {"a"}, "100%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        CMenuText text;
        text.SetText(c.source);
        text.FormatText(c.args);
        EXPECT_EQ(text.GetFormattedText(), c.formatted);
    }
}

TEST(MenuText, ASlideFadesTheColourAndAFullyFadedOneFallsBackToTheFontColour) {
    CTemplateMenuText record;
    record.fonts.fonts.push_back({5});
    record.colour.color1 = {10, 20, 30, 200};
    record.id = 3;
    CMenuText text;
    ASSERT_TRUE(LoadText(record, text));
    EXPECT_EQ(text.GetDrawColour(), (std::array<uint8_t, 4>{10, 20, 30, 200}));
    text.SetSlideAlpha(128);
    // Only the alpha is scaled: 128 is about half of full strength, so 200 becomes 100 and red,
    // green and blue stay.
    EXPECT_EQ(text.GetDrawColour(), (std::array<uint8_t, 4>{10, 20, 30, 100}));
    text.SetSlideAlpha(0);
    // At slide alpha 0 the record's colour no longer counts, and the colour of font 5, the
    // record's first font, takes over.
    EXPECT_EQ(text.GetDrawColour(), CMenuManager::GetFontColor(5)) << "the menu colour at full strength";
}

TEST(MenuText, ScrollingWithoutBothLimitsIsSwitchedOff) {
    CTemplateMenuText record;
    record.fonts.fonts.push_back({0});
    record.scrolling = true;
    record.scrollStartModule = 0;
    // One limit is given and the other is -1, which counts as missing. Load still takes the flag
    // as written; PostLoad checks the limits and clears it, leaving the widget enabled.
    record.scrollEndModule = -1;
    CMenuText text;
    ASSERT_TRUE(LoadText(record, text));
    EXPECT_TRUE(text.IsScrolling());
    text.PostLoad();
    EXPECT_FALSE(text.IsScrolling());
    EXPECT_TRUE(text.IsEnabled());
}

TEST(MenuTextSource, TheCoinBalanceShowsAtTheNextUpdate) {
    vantor::Ptr<tests::NullDriverDevice> device{new tests::NullDriverDevice};
    SetEngineDevice(device);
    CGame* game = GetGame();
    game->SetCoinsCount(40);
    CTemplateMenuText record;
    record.fonts.fonts.push_back({0});
    record.valueSource = CMenuText::kSourceCoins;
    CMenuText text;
    ASSERT_TRUE(LoadText(record, text));
    // Load already fills in the value, before any Update.
    EXPECT_EQ(text.GetDisplayText(), "40");
    game->ModifyCoinsCount(-15);
    // The text is a copy made earlier: the balance is now 40 - 15 = 25, but only Update fetches
    // it.
    EXPECT_EQ(text.GetDisplayText(), "40");
    text.Update(16);
    EXPECT_EQ(text.GetDisplayText(), "25");
    // The game is destroyed while its device is still set, the reverse of the order above.
    DestroyGame();
    SetEngineDevice(nullptr);
}

} // namespace
