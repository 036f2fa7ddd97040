/*
 * Builds in memory the menu files a fuzz target starts from, each paired with a name. Except for
 * one file kept as literal bytes, a fresh CMenusWriter collects the records of a file and Build
 * turns them into bytes; damage is done through the writer or by cutting the finished bytes. The
 * last seeds follow SampleWidgetKinds, so a kind added to that table gets its seed without a
 * change here.
 */
#include "tools/menus/MenuContainerSeeds.h"

#include "Menu/CMenuList.h"
#include "Menu/CMenuSlide.h"
#include "Menu/CMenuSlideShow.h"
#include "Menu/CMenuText.h"
#include "tools/menus/CMenusWriter.h"
#include "tools/menus/MenuWidgetSamples.h"

#include <string>

namespace tools {
namespace {

// The three ids form a chain of parents: text 11 sits in widget 10, which sits on screen 1.
constexpr int32_t kScreenId = 1;
constexpr int32_t kWidgetId = 10;
constexpr int32_t kInnerTextId = 11;

// Only screen 1 is given the 2-D screen's id, 30. With screens = 3 the calls are AddScreen(1, 30),
// AddScreen(2, -1) and AddScreen(3, -1).
std::string ScreensAndOverlay(bool dictionary, int screens, bool withEndMarker = true) {
    CMenusWriter writer(dictionary);
    writer.AddScreen2d(30);
    for (int id = 1; id <= screens; ++id) {
        writer.AddScreen(id, id == 1 ? 30 : -1);
    }
    return writer.Build(withEndMarker);
}

bool IsWidgetContainer(int32_t kind) {
    return kind == CMenuSlideShow::kKind || kind == CMenuSlide::kKind || kind == CMenuList::kKind;
}

// A screen holding one widget of the kind, and a text inside it when it is a container.
std::string MenuOfWidget(int32_t kind) {
    CMenusWriter writer;
    writer.AddScreen(kScreenId);
    // The result can go unchecked: the kinds passed in come from SampleWidgetKinds, which reads
    // the same table AddSampleWidget searches.
    AddSampleWidget(writer, kind, kWidgetId, kScreenId);
    if (IsWidgetContainer(kind)) {
        AddSampleWidget(writer, CMenuText::kKind, kInnerTextId, kWidgetId);
    }
    return writer.Build();
}

} // namespace

std::vector<SMenuContainerSeed> MenuContainerSeeds() {
    std::vector<SMenuContainerSeed> seeds;
    seeds.push_back({"menus-dict.lvc", ScreensAndOverlay(true, 3)});
    seeds.push_back({"menus-inline.lvc", ScreensAndOverlay(false, 30)});
    {
        CMenusWriter writer;
        writer.AddMenuScript(7, "entered = 0 function Obj7_OnEnter() entered = 1 end").AddScreen(1);
        seeds.push_back({"menus-script.lvc", writer.Build()});
    }
    {
        CMenusWriter writer;
        writer.AddMenuCamera(5, "menu").AddBackground(6, "backdrop.bdae").AddScreen(1);
        writer.AddCardPlacements("card", 100, 300);
        seeds.push_back({"menus-scene.lvc", writer.Build()});
    }
    {
        CMenusWriter writer;
        // The odd record sits between two screens, so a reader has to get past it to reach screen
        // 2.
        writer.AddScreen(1).AddRaw(4242).AddScreen(2);
        seeds.push_back({"menus-unknown-kind.lvc", writer.Build()});
    }
    {
        CMenusWriter writer;
        // The count claims 2,147,483,647 records, the largest int32_t, while one screen is added.
        writer.SetRecordCount(0x7FFFFFFF).AddScreen(1);
        seeds.push_back({"menus-huge-count.lvc", writer.Build()});
    }
    seeds.push_back({"menus-no-end.lvc", ScreensAndOverlay(false, 2, false)});
    const std::string whole = ScreensAndOverlay(true, 2);
    // An odd size rounds down: 101 bytes would leave 50.
    seeds.push_back({"menus-cut.lvc", whole.substr(0, whole.size() / 2)});
    {
        // A slide show whose record runs 8 bytes on into the string table: it must not stay in its screen.
        CMenusWriter writer;
        writer.AddScreen(kScreenId);
        AddSampleWidget(writer, CMenuSlideShow::kKind, kWidgetId, kScreenId);
        seeds.push_back({"menus-widget-into-table.lvc", CMenusWriter::CutDataEnd(writer.Build(false), 8)});
    }
    {
        // A text box whose record asks room for a run-time text of 1,382,378,607 bytes (found by fuzzing).
        static constexpr char kHugeTextBox[] =
            "\x44\x49\x43\x54\x00\x00\x00\xa5\x00\x56\x51\x00\x03\x00\x00\x00\x02\x00\x00\x0b\xbb\x00\x00\x00"
            "\x66\x6f\x72\x00\x00\x00\x00\x00\x01\xff\xff\xff\xff\xff\xff\xff\xff\x00\x00\x00\x00\x00\x00\x00"
            "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xff\xff\xff\xff\x00\x00\x79\x21"
            "\x00\x00\x00\x03\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
            "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xff\xff\xff\xff\x00\x00\x00"
            "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x53"
            "\x6e\x69\x70\x65\x72\x52\x65\x6c\x6f\x61\x64\x00\x0a\x00\x00\x00\x01\xff\xff\xff\xff\x00\x00\x00"
            "\x00";
        // The length is passed because the bytes hold zeros; built from the pointer alone, the
        // string would end after 4 bytes. The - 1 drops the literal's own terminator.
        seeds.push_back({"menus-text-box-huge-text.lvc", std::string(kHugeTextBox, sizeof(kHugeTextBox) - 1)});
    }
    for (const int32_t kind : SampleWidgetKinds()) {
        seeds.push_back({"menus-widget-" + std::to_string(kind) + ".lvc", MenuOfWidget(kind), kind});
    }
    return seeds;
}

} // namespace tools
