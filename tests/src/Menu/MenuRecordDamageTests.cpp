// Damaged records of "menus.lvc": a record cut short, refused, of an unknown kind or naming a missing
// container never leaves its object in a screen, a list or a look-up, and unloading deletes every object
// once (the sanitizers of the test build report any freed object still reached).
#include "Menu/CMenuCamera.h"
#include "Menu/CMenuManager.h"
#include "Menu/CMenuObject3d.h"
#include "Menu/CMenuScreen.h"
#include "Menu/CMenuScreen2d.h"
#include "Menu/CMenuScreenDummy.h"
#include "Menu/MenuObjectFactory.h"

#include "MenuWidgetTestSupport.h"
#include "tests/vantor/CapturingLogSink.h"
#include "tools/menus/CMenusWriter.h"
#include "tools/menus/MenuWidgetSamples.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace menutest {
namespace {

constexpr int32_t kScreen = 1;
constexpr int32_t kWholeId = 400;
constexpr int32_t kCutId = 500;

class MenuRecordDamageTest : public MenuWidgetTest {
protected:
    // How often an object with that id is reached by walking every screen and 2-D screen, each child
    // checked to name the container that holds it as its parent.
    int CountInScreens(int32_t id) const {
        int count = 0;
        const std::function<void(IMenuObject&)> walk = [&](IMenuObject& object) {
            count += object.GetId() == id ? 1 : 0;
            if (auto* container = dynamic_cast<CMenuContainer*>(&object)) {
                for (IMenuObject* child : container->GetChildren()) {
                    EXPECT_NE(child, nullptr);
                    EXPECT_EQ(child->GetParent(), container) << "child " << child->GetId();
                    walk(*child);
                }
            }
        };
        for (const auto& screen : manager->GetScreens()) {
            walk(*screen);
        }
        for (const auto& screen : manager->GetScreens2d()) {
            walk(*screen);
        }
        return count;
    }

    bool Logged(const std::string& line) const { return log->contains(line); }

    vantor::testing::ScopedCapturingLogSink log;
};

// Every widget kind the game registers, its record the last of the data and cut 1, 8 or 140 bytes short: in a
// "DICT" file it runs on into the string table (no overrun), in an inline file past the end. The widget before it
// stays whole (unless the cut reaches it), the cut one is in no screen, and both go down once with the menus.
TEST_F(MenuRecordDamageTest, AWidgetRecordCutShortIsInNoScreenForEveryKind) {
    const std::vector<int32_t> kinds = GetRegisteredMenuKinds();
    ASSERT_EQ(kinds, tools::SampleWidgetKinds());
    for (const int32_t kind : kinds) {
        for (const bool dictionary : {true, false}) {
            CMenusWriter writer(dictionary);
            writer.AddScreen(kScreen);
            ASSERT_TRUE(tools::AddSampleWidget(writer, kind, kWholeId, kScreen));
            tools::AddSampleWidget(writer, kind, kCutId, kScreen);
            const std::string whole = writer.Build(false);
            for (const int cut : {0, 1, 8, 140}) {
                SCOPED_TRACE("kind " + std::to_string(kind) + (dictionary ? ", DICT" : ", inline") + ", cut " +
                             std::to_string(cut));
                log->messages.clear();
                // Cut by 140, a small menu may lose its header too.
                ASSERT_TRUE(LoadMenuBytes(CMenusWriter::CutDataEnd(whole, cut)) || cut == 140);
                EXPECT_EQ(manager->GetOrphanCount(), 0u);
                if (cut == 0) {
                    // Uncut, both load: the records are sound, so the cuts are what is refused.
                    ASSERT_NE(manager->FindWidget(kCutId), nullptr);
                    EXPECT_EQ(manager->FindWidget(kCutId)->GetKind(), kind);
                    EXPECT_EQ(CountInScreens(kCutId), 1);
                } else {
                    EXPECT_EQ(manager->FindWidget(kCutId), nullptr);
                    EXPECT_EQ(CountInScreens(kCutId), 0);
                    EXPECT_EQ(CountInScreens(kWholeId), manager->FindWidget(kWholeId) != nullptr ? 1 : 0);
                }
                if (cut == 1 || cut == 8) {
                    EXPECT_EQ(CountInScreens(kWholeId), 1);
                    EXPECT_TRUE(Logged("menus: a record runs past the data at record 2 (kind " + std::to_string(kind) +
                                       "); loading ends there\n"));
                }
                manager->Unload();
                EXPECT_EQ(manager->FindWidget(kWholeId), nullptr);
            }
        }
    }
}

// The manager's own records cut short the same way: each list keeps the whole record and not the cut one.
TEST_F(MenuRecordDamageTest, TheManagersOwnRecordsCutShortAreKeptNowhere) {
    struct Case {
        const char* name;
        std::function<void(CMenusWriter&, int32_t)> add;
        std::function<size_t(const CMenuManager&)> kept;
    };
    const std::vector<Case> cases = {
        {"screen", [](CMenusWriter& w, int32_t id) { w.AddScreen(id); },
         [](const CMenuManager& m) { return m.GetScreens().size(); }},
        {"2-D screen", [](CMenusWriter& w, int32_t id) { w.AddScreen2d(id); },
         [](const CMenuManager& m) { return m.GetScreens2d().size(); }},
        {"camera", [](CMenusWriter& w, int32_t id) { w.AddMenuCamera(id, "menu"); },
         [](const CMenuManager& m) { return m.GetCameras().size(); }},
        {"background", [](CMenusWriter& w, int32_t id) { w.AddBackground(id, ""); },
         [](const CMenuManager& m) { return m.GetBackgrounds().size(); }},
        {"placement",
         [](CMenusWriter& w, int32_t id) {
             CTemplateMenuScreenDummy placement;
             placement.base.id = id;
             placement.name = "card";
             w.AddWidget(CMenuScreenDummy::kKind, placement);
         },
         [](const CMenuManager& m) { return m.GetScreenDummies().size(); }},
        {"3-D object",
         [](CMenusWriter& w, int32_t id) {
             CTemplateMenuObject3d object;
             object.base.id = id;
             w.AddWidget(CMenuObject3d::kKind, object);
         },
         [](const CMenuManager& m) { return m.GetObjects3d().size(); }},
    };
    for (const Case& c : cases) {
        for (const bool dictionary : {true, false}) {
            CMenusWriter writer(dictionary);
            c.add(writer, kWholeId);
            c.add(writer, kCutId);
            const std::string whole = writer.Build(false);
            for (const int cut : {0, 1, 8}) {
                SCOPED_TRACE(std::string(c.name) + (dictionary ? ", DICT" : ", inline") + ", cut " +
                             std::to_string(cut));
                ASSERT_TRUE(LoadMenuBytes(CMenusWriter::CutDataEnd(whole, cut)));
                EXPECT_EQ(c.kept(*manager), cut == 0 ? 2u : 1u);
                manager->Unload();
            }
        }
    }
}

// A widget naming a container that does not exist is built, logged, reachable from no screen, and deleted once
// at unload; a record of an unknown kind ends the records with what was read before it.
TEST_F(MenuRecordDamageTest, AMissingParentOrAnUnknownKindLeavesTheScreensAsTheyWere) {
    for (const int32_t kind : GetRegisteredMenuKinds()) {
        SCOPED_TRACE(kind);
        CMenusWriter writer;
        writer.AddScreen(kScreen);
        tools::AddSampleWidget(writer, kind, kWholeId, kScreen);
        tools::AddSampleWidget(writer, kind, kCutId, 999);
        writer.AddRaw(4242);
        tools::AddSampleWidget(writer, kind, 600, kScreen);
        log->messages.clear();
        ASSERT_TRUE(LoadMenuBytes(writer.Build()));
        EXPECT_EQ(manager->GetOrphanCount(), 1u);
        EXPECT_EQ(manager->FindWidget(kCutId), nullptr);
        EXPECT_EQ(CountInScreens(kWholeId), 1);
        EXPECT_EQ(manager->FindWidget(600), nullptr);
        EXPECT_TRUE(Logged("menus: object 500 (kind " + std::to_string(kind) +
                           ") names no container as its parent; not shown\n"));
        EXPECT_TRUE(Logged("menus: unknown record kind at record 3 (kind 4242); loading ends there\n"));
        manager->Unload();
        EXPECT_EQ(manager->GetOrphanCount(), 0u);
    }
}

// A widget that joins its container before it judges its record: the manager takes it out again when the record
// is refused or runs past the data, so the screen never keeps a freed child.
template <bool kAccept> class JoinsBeforeJudging : public IMenuObject {
public:
    explicit JoinsBeforeJudging(int32_t kind) : IMenuObject(kind) {}
    JoinsBeforeJudging(const JoinsBeforeJudging&) = default;
    bool Load(CDataStream& stream) override {
        CTemplateMenuRecording record;
        record::Read(stream, record);
        JoinParentOfRecord(record.id, record.parentId);
        return kAccept;
    }
    void Update(int /*dtMs*/) override {}
};

TEST_F(MenuRecordDamageTest, AWidgetThatJoinedItsScreenLeavesItWhenItsRecordFails) {
    const auto menus = [](int cut) {
        CTemplateMenuRecording widget;
        widget.id = kCutId;
        widget.parentId = kScreen;
        CMenusWriter writer;
        writer.AddScreen(kScreen).AddWidget(kWidgetKind, widget);
        return CMenusWriter::CutDataEnd(writer.Build(cut == 0), cut);
    };
    RegisterMenuObject<JoinsBeforeJudging<false>>(kWidgetKind);
    ASSERT_TRUE(LoadMenuBytes(menus(0)));
    ASSERT_EQ(manager->GetScreens().size(), 1u);
    EXPECT_EQ(CountInScreens(kCutId), 0) << "refused";
    RegisterMenuObject<JoinsBeforeJudging<true>>(kWidgetKind);
    ASSERT_TRUE(LoadMenuBytes(menus(8)));
    ASSERT_EQ(manager->GetScreens().size(), 1u);
    EXPECT_EQ(CountInScreens(kCutId), 0) << "past the data";
    EXPECT_TRUE(Logged("menus: a record runs past the data at record 1 (kind " + std::to_string(kWidgetKind) +
                       "); loading ends there\n"));
    manager->Unload();
}

} // namespace
} // namespace menutest
