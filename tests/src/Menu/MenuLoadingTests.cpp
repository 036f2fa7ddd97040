// Loading "menus.lvc" a few records a call: the step count, what is kept, and damaged files ending with
// one log line and what was read so far.
#include "HUD/CSprite.h"
#include "HUD/CSpriteManager.h"
#include "Menu/CMenuManager.h"
#include "Menu/CMenuScreen.h"
#include "Menu/CMenuScreen2d.h"
#include "Objects/Records/CComponentGameLevels.h"
#include "Objects/Records/CComponentMPLevels.h"
#include "Progress/CLevelCatalogue.h"

#include "RecordingMenuObjects.h"
#include "tests/vantor/CapturingLogSink.h"
#include "tools/menus/CMenusWriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace menutest {
namespace {

constexpr int32_t kScreenId = 100;

// A visible recording widget. The loading tests tell widgets apart by id and place them by
// parentId, which must name a screen for the widget to be found later.
CTemplateMenuRecording Widget(int32_t id, int32_t parentId) {
    CTemplateMenuRecording widget;
    widget.id = id;
    widget.parentId = parentId;
    widget.fonts.fonts.resize(2);
    widget.visible = true;
    return widget;
}

// A screen and records - 1 widgets on it (none at all for 0 records), then what more adds.
std::string MenuOf(int records, bool dictionary, const std::function<void(CMenusWriter&)>& more = {},
                   bool withEndMarker = true) {
    CMenusWriter writer(dictionary);
    if (records > 0) {
        writer.AddScreen(kScreenId);
    }
    // The screen counts as one record, so the loop starts at 1. MenuOf(3) writes screen 100 as
    // record 0 and widgets 1001 and 1002 as records 1 and 2.
    for (int i = 1; i < records; ++i) {
        writer.AddWidget(kWidgetKind, Widget(1000 + i, kScreenId));
    }
    // These records come after the regular ones, so the first of them has the index given in
    // records. The damage test relies on this when it expects a log line that names record 3.
    if (more) {
        more(writer);
    }
    return writer.Build(withEndMarker);
}

class MenuLoadingTest : public MenuObjectTest {
protected:
    // The call on which LoadStep first answered 1 (after the header), 0 when the header was refused,
    // -1 when loading did not finish within the cap.
    int CallsUntilLoaded(const std::string& bytes, int cap = 100) {
        // One manager serves all the cases of a test, so the menus of the previous case are
        // dropped and the step counter is set back before the new bytes are read.
        manager->Unload();
        manager->RestartLoading();
        CDataStream stream(const_cast<char*>(bytes.data()), static_cast<int>(bytes.size()), false);
        // The header has to be taken off the stream first; LoadStep goes on from where it ends.
        if (!CMenuManager::ReadContainerHeader(stream)) {
            return 0;
        }
        // The cap turns a load that never answers 1 into a result of -1, so that a test fails
        // instead of hanging.
        for (int call = 1; call <= cap; ++call) {
            if (manager->LoadStep(stream) == 1) {
                return call;
            }
        }
        return -1;
    }
    // The texts of the messages logged at warning level or above, in the order they came. Lower
    // levels are left out, so ordinary progress messages do not disturb the checks.
    std::vector<std::string> Errors() const {
        std::vector<std::string> errors;
        for (const auto& message : log->messages) {
            if (message.level >= vantor::ELL_WARNING) {
                errors.push_back(message.text);
            }
        }
        return errors;
    }

    // Collects messages for the whole test. Tests that check the log per case have to clear it
    // between cases.
    vantor::testing::ScopedCapturingLogSink log;
};

TEST_F(MenuLoadingTest, LoadingTakesOneCallPerStepAndOneMorePerTwentyFiveRecords) {
    struct Case {
        int records;
        int firstDoneCall;
    };
    for (const bool dictionary : {true, false}) {
        // The expected call is 22 plus the number of full batches of 25 records: 20 records give
        // 22 + 0, 25 give 22 + 1 and 60 give 22 + 2. Exactly 25 already costs the extra call,
        // because a call that reads a full batch does not go on to finish the records.
        for (const Case& c : {Case{0, 22}, Case{20, 22}, Case{25, 23}, Case{60, 24}}) {
            SCOPED_TRACE(std::to_string(c.records) + (dictionary ? " records, DICT" : " records, inline"));
            EXPECT_EQ(CallsUntilLoaded(MenuOf(c.records, dictionary)), c.firstDoneCall);
            EXPECT_EQ(manager->GetRecordsLeft(), 0);
            if (c.records > 0) {
                EXPECT_EQ(manager->GetScreens().size(), 1u);
                // The last widget written has the id 1000 + records - 1, for example 1059 for 60
                // records. Finding it shows that reading went on to the final batch.
                EXPECT_NE(manager->FindWidget(1000 + c.records - 1), nullptr);
            }
            // Every later call answers 1 at once.
            CDataStream empty(nullptr, 0, false);
            // The stream holds no data, so the answer can come just from the manager's finished
            // state and not from reading.
            EXPECT_EQ(manager->LoadStep(empty), 1);
        }
    }
    EXPECT_THAT(Errors(), ::testing::IsEmpty());
}

TEST_F(MenuLoadingTest, ScreensTwoDimensionalScreensAndWidgetsAreKeptInRecordOrder) {
    CTemplateSimpleScreen screen;
    screen.id = 7;
    screen.overlayScreenId = 30;
    screen.keepObject31060 = true;
    screen.placementName = "card";
    CMenusWriter writer;
    // The two-dimensional screen is written first on purpose. It goes into a list of its own, so
    // screen 7 is still at index 0 of the ordinary screens.
    writer.AddScreen2d(30).AddScreen(screen).AddScreen(8);
    // Widgets follow the screens they name as parent. One belongs to an ordinary screen and one to
    // the two-dimensional screen, and FindWidget has to reach both.
    writer.AddWidget(kWidgetKind, Widget(70, 7)).AddWidget(kWidgetKind, Widget(31, 30));
    const std::string bytes = writer.Build();
    ASSERT_EQ(CallsUntilLoaded(bytes), 22);
    ASSERT_EQ(manager->GetScreens().size(), 2u);
    const CMenuScreen& first = *manager->GetScreens()[0];
    EXPECT_EQ(first.GetId(), 7);
    EXPECT_EQ(first.GetOverlayScreenId(), 30);
    EXPECT_TRUE(first.KeepsObject31060());
    // Just one of the two neighbouring flags was set, so a reader that mixed them up would fail
    // here.
    EXPECT_FALSE(first.KeepsObject31061());
    EXPECT_STREQ(first.GetPlacementName().c_str(), "card");
    EXPECT_EQ(manager->GetScreens()[1]->GetId(), 8);
    ASSERT_EQ(manager->GetScreens2d().size(), 1u);
    EXPECT_EQ(manager->FindWidget(70)->GetParent(), &first);
    EXPECT_EQ(manager->FindWidget(31)->GetParent(), manager->GetScreens2d()[0].get());
}

TEST_F(MenuLoadingTest, AWidgetWithoutItsParentIsLoggedAndKeptUntilUnload) {
    // No screen has the id 999. The record itself is sound, so loading runs its normal 22 calls
    // and the widget beside it, 1001, is kept.
    const std::string bytes = MenuOf(2, true, [](CMenusWriter& w) { w.AddWidget(kWidgetKind, Widget(77, 999)); });
    ASSERT_EQ(CallsUntilLoaded(bytes), 22);
    EXPECT_EQ(manager->GetOrphanCount(), 1u);
    // An orphan is held by the manager but is not reachable by id.
    EXPECT_EQ(manager->FindWidget(77), nullptr);
    EXPECT_NE(manager->FindWidget(1001), nullptr);
    EXPECT_EQ(Errors().size(), 1u);
    manager->Unload();
    EXPECT_EQ(manager->GetOrphanCount(), 0u);
}

TEST_F(MenuLoadingTest, AfterUnloadTheMenusAreNotLoadedAndTheNextLoadReadsThemAgain) {
    const std::string bytes = MenuOf(3, true);
    ASSERT_EQ(CallsUntilLoaded(bytes), 22);
    ASSERT_TRUE(manager->IsLoaded());
    manager->Unload();
    EXPECT_FALSE(manager->IsLoaded());
    EXPECT_EQ(manager->FindWidget(1001), nullptr);
    // Without a RestartLoading in between, loading starts over and reads the screens again.
    CDataStream stream(const_cast<char*>(bytes.data()), static_cast<int>(bytes.size()), false);
    ASSERT_TRUE(CMenuManager::ReadContainerHeader(stream));
    // The count starts at 1 because the loop condition makes a call before the body runs. When the
    // 22nd call answers 1, the body has run 21 times and calls is 22.
    int calls = 1;
    while (manager->LoadStep(stream) != 1 && calls < 100) {
        ++calls;
    }
    EXPECT_EQ(calls, 22);
    EXPECT_NE(manager->FindWidget(1002), nullptr);
}

TEST_F(MenuLoadingTest, UnloadFreesTheMenuSheetsAndMapPicturesAndKeepsTheRest) {
    CComponentGameLevels campaign;
    CComponentMPLevels multiplayer;
    CContainerMPLevel map;
    map.spriteName = "map_dunes";
    map.listed = true;
    multiplayer.levels.push_back(map);
    CLevelCatalogue catalogue;
    // Neither the catalogue nor the sprite manager is handed to the menu manager, yet loading and
    // unloading depend on both. They must therefore exist before the load and live until the last
    // check.
    catalogue.Build(&campaign, &multiplayer);
    CSpriteManager sprites;
    const struct {
        const char* name;
        bool keptAfterUnload;
    } kSheets[] = {
        {"menu_elements_vesk3.bsprite", false},
        {"RANKS.bsprite", false}, // names are matched ignoring case
        {"kill_signature.bsprite", false},
        {"map_dunes.bsprite", false},
        {"hud.bsprite", true},
    };
    // Loading asks for every menu sheet and map picture (none can be read here: each is logged).
    ASSERT_EQ(CallsUntilLoaded(MenuOf(1, true)), 22);
    // The match is exact in number and order: the three menu sheets first, then the map picture,
    // whose file name is the level's spriteName with the extension added.
    EXPECT_THAT(Errors(), ::testing::ElementsAre(::testing::HasSubstr("menu_elements_vesk3.bsprite"),
                                                 ::testing::HasSubstr("Ranks.bsprite"),
                                                 ::testing::HasSubstr("kill_signature.bsprite"),
                                                 ::testing::HasSubstr("map_dunes.bsprite")));

    // The empty sprites are added after the load, since CallsUntilLoaded starts with an Unload
    // that would already have freed them.
    for (const auto& sheet : kSheets) {
        sprites.AdoptSprite(sheet.name, std::make_unique<CSprite>());
    }
    manager->Unload();
    for (const auto& sheet : kSheets) {
        EXPECT_EQ(sprites.GetSprite(sheet.name) != nullptr, sheet.keptAfterUnload) << sheet.name;
    }
}

TEST_F(MenuLoadingTest, DamageEndsTheRecordsWithOneLineAndKeepsWhatWasRead) {
    struct Case {
        const char* name;
        std::string bytes;
        size_t screens;
        const char* line;
    };
    // The unknown kind comes before screen 5, which is lost with everything after the damage, so
    // one screen remains. The huge count is refused before any record is read, so no screen
    // remains, and the line shows the count 0x7FFFFFFF = 2147483647 in the place of the kind.
    // Without the end marker all three records were already read and stay.
    const std::vector<Case> cases = {
        {"unknown kind", MenuOf(3, true, [](CMenusWriter& w) { w.AddRaw(4242).AddScreen(5); }), 1,
         "menus: unknown record kind at record 3 (kind 4242); loading ends there\n"},
        {"huge count", MenuOf(3, true, [](CMenusWriter& w) { w.SetRecordCount(0x7FFFFFFF); }), 0,
         "menus: record count beyond the data at record 0 (kind 2147483647); loading ends there\n"},
        {"no end marker", MenuOf(3, false, {}, false), 1,
         "menus: the data ends without the end marker at record 3 (kind 0); loading ends there\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log->messages.clear();
        // Damage ends the reading of records but not the steps that follow it, so the number of
        // calls is the same as for an intact file of this size.
        EXPECT_EQ(CallsUntilLoaded(c.bytes), 22);
        EXPECT_EQ(manager->GetScreens().size(), c.screens);
        // The whole text must match, line break included, and there must be no second message.
        EXPECT_THAT(Errors(), ::testing::ElementsAre(c.line));
    }
}

TEST_F(MenuLoadingTest, AFileCutAtAnyByteFinishesLoading) {
    for (const bool dictionary : {true, false}) {
        const std::string bytes = MenuOf(4, dictionary, [](CMenusWriter& w) {
            w.AddScreen2d(30).AddWidget(kWidgetKind, Widget(5, 30));
        });
        // The full length is left out, as that file is intact. The loop covers cuts inside the
        // header, inside a record and just before the end.
        for (size_t cut = 0; cut < bytes.size(); ++cut) {
            SCOPED_TRACE(cut);
            const int calls = CallsUntilLoaded(bytes.substr(0, cut), 30);
            // A result of 0 means the header was refused, which is a proper end; -1 would mean
            // that loading was still going after 30 calls. The whole file has six records and
            // would need 22.
            EXPECT_GE(calls, 0);
            // Once the header is accepted, a cut must leave a trace in the log. For a refused
            // header the test makes no demand on it.
            if (calls > 0) {
                EXPECT_FALSE(Errors().empty());
            }
            log->messages.clear();
        }
    }
}

TEST_F(MenuLoadingTest, ANullStreamFinishesAtOnceWithALogLine) {
    // The very first call answers 1, unlike the 22 calls of a normal load, and the menus count as
    // loaded. A caller that repeats the step until it is done therefore stops.
    EXPECT_EQ(manager->LoadStep(nullptr), 1);
    EXPECT_TRUE(manager->IsLoaded());
    EXPECT_EQ(Errors().size(), 1u);
}

} // namespace
} // namespace menutest
