// Widget records: read whole into their templates, applied, or refused with the stream kept in step.
#include "Menu/MenuTemplate.h"

#include "RecordingMenuObjects.h"
#include "tests/vantor/CapturingLogSink.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace menutest {
namespace {

using ::testing::ElementsAre;

void PutInt(std::string& bytes, uint32_t value) {
    // The highest byte goes first, so 0x01020304 is stored as 01 02 03 04 whatever the byte order
    // of the machine.
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
}

// The recording widget's record: the font ids, sprite ids 2 and 3, visible, id and parent id.
std::string RecordBytes(const std::vector<uint32_t>& fonts, int32_t id, int32_t parentId) {
    std::string bytes;
    // The number of fonts comes before their ids. It alone tells a reader how many to take, so a
    // record with too few can still be read to its end.
    PutInt(bytes, static_cast<uint32_t>(fonts.size()));
    for (const uint32_t font : fonts) {
        PutInt(bytes, font);
    }
    PutInt(bytes, 2);
    PutInt(bytes, 3);
    // The visible flag is a single byte among four-byte numbers, so a record of n fonts takes 21 +
    // 4n bytes.
    bytes.push_back(1);
    PutInt(bytes, static_cast<uint32_t>(id));
    PutInt(bytes, static_cast<uint32_t>(parentId));
    return bytes;
}

class MenuTemplateTest : public MenuObjectTest {
protected:
    void SetUp() override {
        MenuObjectTest::SetUp();
        screen = AddScreen(100);
        // The parent is hidden, so a widget that reports itself visible does so by its own
        // record's flag.
        screen->SetVisible(false);
    }

    RecordingScreen* screen = nullptr;
    vantor::testing::ScopedCapturingLogSink log;
};

TEST_F(MenuTemplateTest, ARecordIsReadInStreamOrderAndItsWidgetJoinsTheParent) {
    std::string bytes = RecordBytes({5, 6}, 42, 100);
    ASSERT_EQ(bytes.size(), 4u + 8u + 8u + 1u + 8u);
    CDataStream stream(bytes.data(), static_cast<int>(bytes.size()), false);
    CTemplateMenuRecording record;
    // The name and the number of fonts needed are passed in by the caller; both turn up again in
    // the message of a refusal.
    ASSERT_TRUE(ReadMenuTemplate(stream, record, "recording", 2));
    ASSERT_EQ(record.fonts.fonts.size(), 2u);
    EXPECT_EQ(record.fonts.fonts[0].font, 5);
    EXPECT_EQ(record.fonts.fonts[1].font, 6);
    EXPECT_EQ(record.sprites.value1, 2);
    EXPECT_EQ(record.sprites.value2, 3);
    EXPECT_TRUE(record.visible);
    EXPECT_EQ(record.id, 42);
    EXPECT_EQ(record.parentId, 100);
    // The position must stand exactly at the end, since the next record in a stream starts there.
    EXPECT_EQ(stream.GetPosition(), static_cast<int>(bytes.size()));

    // The writer from the same declaration gives the same bytes.
    CDataStream written(64);
    record::Write(written, record);
    EXPECT_EQ(std::string(written.GetData(), static_cast<size_t>(written.GetSize())), bytes);

    // The same bytes are read again, this time by a widget, which also applies them and joins its
    // parent.
    stream.SetPosition(0);
    RecordingWidget widget;
    ASSERT_TRUE(widget.Load(stream));
    EXPECT_EQ(widget.GetId(), 42);
    EXPECT_EQ(widget.GetParent(), screen);
    EXPECT_TRUE(widget.IsVisible());
    EXPECT_EQ(manager->FindWidget(42), &widget);
    // The widget lives on the stack, so it must leave the screen before it goes, or the screen
    // would keep a pointer to a dead object.
    screen->RemoveChild(&widget);
}

TEST_F(MenuTemplateTest, ARecordWithTooFewFontsIsReadWholeAndRefusedWithTheStreamInStep) {
    struct Case {
        const char* name;
        std::vector<uint32_t> fonts;
        bool usable;
    };
    const Case cases[] = {{"no font", {}, false},
                          {"one font", {9}, false},
                          {"two fonts", {9, 8}, true},
                          {"three fonts", {9, 8, 7}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log->messages.clear();
        // The record under test, then a good one that must still be read from its first byte.
        std::string bytes = RecordBytes(c.fonts, 7, 100) + RecordBytes({1, 2}, 8, 100);
        CDataStream stream(bytes.data(), static_cast<int>(bytes.size()), false);
        RecordingWidget first;
        EXPECT_EQ(first.Load(stream), c.usable);
        EXPECT_EQ(first.GetParent() != nullptr, c.usable);
        // The refusal names the object, so the id, which comes after the fonts, must have been
        // read before the record was turned down.
        EXPECT_EQ(log->contains("menus: the recording record of object 7 has " + std::to_string(c.fonts.size()) +
                                " font ids, 2 needed; not built\n"),
                  !c.usable);
        RecordingWidget second;
        ASSERT_TRUE(second.Load(stream));
        // Id 8 is right only if the first load, refused or not, stopped at its record's last byte.
        EXPECT_EQ(second.GetId(), 8);
        EXPECT_EQ(second.fonts, 2u);
        // The call is made in the refused cases too, where the first widget never joined the
        // screen.
        screen->RemoveChild(&first);
        screen->RemoveChild(&second);
    }
}

TEST_F(MenuTemplateTest, ACutRecordIsRefused) {
    std::string bytes = RecordBytes({5, 6}, 42, 100);
    // Two bytes of the parent id are gone, 27 of 29 remain. The object's id lies before the cut,
    // so the message can still name 42.
    bytes.resize(bytes.size() - 2);
    CDataStream stream(bytes.data(), static_cast<int>(bytes.size()), false);
    RecordingWidget widget;
    EXPECT_FALSE(widget.Load(stream));
    EXPECT_EQ(widget.GetParent(), nullptr);
    EXPECT_TRUE(log->contains("menus: the recording record of object 42 is cut short\n"));
}

} // namespace
} // namespace menutest
