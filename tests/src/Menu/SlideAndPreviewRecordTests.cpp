// The records of slide shows, slides and mesh previews read from bytes laid out by hand in stream order,
// so that a field the reader and the writer both got wrong shows.
#include "Menu/CMenuMeshPreview.h"
#include "Menu/CMenuSlide.h"
#include "Menu/CMenuSlideShow.h"
#include "Menu/MenuTemplate.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>

namespace {

// Byte strings are built by chained calls, each appending to one buffer, and are then parsed back
// into template records whose fields are compared one by one. The builder puts integers and floats
// down with the most significant byte first, while each character of a string becomes a word with
// its low byte first. The tests that expect success go through a helper that also checks that the
// reader stopped exactly at the last byte. The last test calls the reader directly, because there
// the read has to fail.
class Bytes {
public:
    // Works on the unsigned value, from the top byte down: 2 becomes 00 00 00 02 and -1 becomes
    // four FF bytes.
    Bytes& Int(int32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            m_bytes.push_back(static_cast<char>((static_cast<uint32_t>(value) >> shift) & 0xFF));
        }
        return *this;
    }
    // Keeps the bit pattern instead of converting the number, so 1.5f goes out as 3F C0 00 00.
    Bytes& Float(float value) { return Int(std::bit_cast<int32_t>(value)); }
    Bytes& Byte(uint8_t value) {
        m_bytes.push_back(static_cast<char>(value));
        return *this;
    }
    // Without a dictionary: a byte count, then each character as a 32-bit little-endian word.
    Bytes& String(const std::string& text) {
        // The count is in bytes, not characters: "click" writes 20 and then 20 bytes, an empty
        // text just 0.
        Int(static_cast<int32_t>(text.size() * 4));
        for (const char c : text) {
            Byte(static_cast<uint8_t>(c)).Byte(0).Byte(0).Byte(0);
        }
        return *this;
    }
    const std::string& Get() const { return m_bytes; }

private:
    std::string m_bytes;
};

// Takes the bytes by value because the stream is given a pointer to writable characters, and the
// copy outlives the stream. A failed expectation here does not stop the test, so the field
// comparisons still run on whatever was read.
template <class Template> Template ReadWhole(std::string bytes) {
    CDataStream stream(bytes.data(), static_cast<int>(bytes.size()), false);
    Template record;
    EXPECT_TRUE(ReadMenuTemplate(stream, record, "record", 0));
    // Catches a field skipped at the end or a width read too short, which the field values alone
    // might not show.
    EXPECT_EQ(stream.GetPosition(), static_cast<int>(bytes.size()));
    return record;
}

TEST(SlideAndPreviewRecords, ASlideShowRecordIsReadInStreamOrder) {
    Bytes bytes;
    bytes.Int(2).Int(3);
    // vertical, looping, selectionMandatory, dragAnywhere, snapToSlides, centreSlides, scrollingTexts,
    // scrollToTapped, selectOnScroll, slidesFromChildren
    for (const uint8_t flag : {1, 0, 1, 0, 1, 0, 1, 0, 1, 7}) {
        // The alternating values make a swap of neighbouring flags fail, except for the last two,
        // which both read as true.
        bytes.Byte(flag);
    }
    // Layout frame, start and end module, the two clip modules, four touch modules and the fling
    // factor; all differ, so a shifted field shows.
    bytes.Int(4).Int(5).Int(6).Int(-1).Int(8).Int(9).Int(10).Int(11).Int(12).Int(30);
    bytes.String("x=1").String("click").Int(117117).Int(150056);
    const auto record = ReadWhole<CTemplateMenuSlideShow>(bytes.Get());
    EXPECT_EQ(record.layoutSpriteId, 2);
    EXPECT_EQ(record.slideSpriteId, 3);
    EXPECT_TRUE(record.vertical);
    EXPECT_FALSE(record.looping);
    EXPECT_TRUE(record.selectionMandatory);
    EXPECT_FALSE(record.dragAnywhere);
    EXPECT_TRUE(record.snapToSlides);
    EXPECT_FALSE(record.centreSlides);
    EXPECT_TRUE(record.scrollingTexts);
    EXPECT_FALSE(record.scrollToTapped);
    EXPECT_TRUE(record.selectOnScroll);
    EXPECT_TRUE(record.slidesFromChildren) << "any non-zero byte";
    EXPECT_EQ(record.layoutFrame, 4);
    EXPECT_EQ(record.startModule, 5);
    EXPECT_EQ(record.endModule, 6);
    EXPECT_EQ(record.clipModuleA, -1);
    EXPECT_EQ(record.clipModuleB, 8);
    EXPECT_EQ(record.touchModules, (std::array<int32_t, 4>{9, 10, 11, 12}));
    EXPECT_EQ(record.flingFactor, 30);
    EXPECT_STREQ(record.script.c_str(), "x=1");
    EXPECT_STREQ(record.selectSoundName.c_str(), "click");
    EXPECT_EQ(record.id, 117117);
    EXPECT_EQ(record.parentId, 150056);
}

TEST(SlideAndPreviewRecords, ASlideRecordHoldsItsFramesAndTexts) {
    Bytes bytes;
    // Four frame numbers, then the number of texts that follow.
    bytes.Int(1).Int(2).Int(3).Int(4).Int(1);
    // One text: key, module, two unused, font, hAlign, vAlign, colour, gradient, second colour.
    bytes.String("STR_A").Int(6).Int(0).Int(0).Int(2).Int(1).Int(0);
    bytes.Byte(10).Byte(20).Byte(30).Byte(40).Byte(1).Byte(50).Byte(60).Byte(70).Byte(80);
    bytes.Int(118118).Int(117117);
    const auto record = ReadWhole<CTemplateMenuSlide>(bytes.Get());
    EXPECT_EQ(record.slide.values, (std::array<int32_t, 4>{1, 2, 3, 4}));
    ASSERT_EQ(record.slide.texts.size(), 1u);
    const CContainerText& text = record.slide.texts[0];
    EXPECT_STREQ(text.text.c_str(), "STR_A");
    EXPECT_EQ(text.values, (std::array<int32_t, 6>{6, 0, 0, 2, 1, 0}));
    EXPECT_EQ(text.bytes1, (std::array<uint8_t, 4>{10, 20, 30, 40}));
    EXPECT_TRUE(text.flag);
    EXPECT_EQ(text.bytes2, (std::array<uint8_t, 4>{50, 60, 70, 80}));
    EXPECT_EQ(record.id, 118118);
    EXPECT_EQ(record.parentId, 117117);
}

TEST(SlideAndPreviewRecords, AMeshPreviewRecordIsReadInStreamOrder) {
    Bytes bytes;
    // Sprite 2, a value no expectation looks at, then a count of 3 and the ids 10, 0 and 12. The
    // zero id must keep its place, or 12 would not be found at index 2.
    bytes.Int(2).Int(99).Int(3).Int(10).Int(0).Int(12);
    bytes.Int(4).Int(5).Int(6).Int(7).Byte(1).Byte(0).Byte(1);
    // Initial, smallest and largest scale, then three rotations, of which the middle one is not
    // compared.
    bytes.Float(1.5f).Float(0.5f).Float(3.0f).Float(90.0f).Float(0.0f).Float(45.0f);
    bytes.Int(159159).Int(150056);
    const auto record = ReadWhole<CTemplateMenuMeshPreview>(bytes.Get());
    EXPECT_EQ(record.spriteId, 2);
    ASSERT_EQ(record.meshes.templateIds.size(), 3u);
    EXPECT_EQ(record.meshes.templateIds[2].templateId, 12);
    EXPECT_EQ(record.layoutFrame, 4);
    EXPECT_EQ(record.layoutModule, 5);
    EXPECT_EQ(record.touchModuleA, 6);
    EXPECT_EQ(record.touchModuleB, 7);
    EXPECT_TRUE(record.visible);
    EXPECT_FALSE(record.enabled);
    EXPECT_TRUE(record.autoRotate);
    EXPECT_EQ(record.initialScale, 1.5f);
    EXPECT_EQ(record.minScale, 0.5f);
    EXPECT_EQ(record.maxScale, 3.0f);
    EXPECT_EQ(record.rotationX, 90.0f);
    EXPECT_EQ(record.rotationZ, 45.0f);
    EXPECT_EQ(record.id, 159159);
    EXPECT_EQ(record.parentId, 150056);
}

TEST(SlideAndPreviewRecords, ACountBeyondTheBytesIsRefused) {
    Bytes bytes;
    // The data ends right after the count, so a million entries are announced and none are there.
    bytes.Int(2).Int(99).Int(1000000);
    std::string data = bytes.Get();
    CDataStream stream(data.data(), static_cast<int>(data.size()), false);
    CTemplateMenuMeshPreview record;
    EXPECT_FALSE(ReadMenuTemplate(stream, record, "menu_mesh_preview", 0));
    // A refused count must not leave the list resized.
    EXPECT_TRUE(record.meshes.templateIds.empty());
}

} // namespace
