/*
 * Pins down the byte layout and the failure behaviour of CDataStream, a growable buffer in which
 * reads and writes share one position. The round-trip tests write with one stream, copy its bytes
 * out with Contents and read them back through a second stream, either a View that cannot be
 * written or an owned copy from Loaded. Dictionary streams need a fixed order: WriteHeader, the
 * strings, WriteDictionary, and later ReadHeader before the strings are read. Failed reads raise a
 * lasting overrun flag and failed writes a separate write error, so the tests on bad input check
 * flag, position and value together.
 */
#include "Data/CDataStream.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using vantor::core::stringc;

// Copies GetSize bytes, not GetCapacity, so spare room left by growth does not show up in a
// comparison. The result no longer depends on the stream, which lets a reader be built from it.
Bytes Contents(const CDataStream& stream) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(stream.GetData());
    return Bytes(data, data + stream.GetSize());
}

// A read-only view over bytes that the test keeps alive.
struct View {
    // The order of the two members matters: stream is initialised from storage.data(), so storage
    // has to be declared first. The pointer stays good only while storage is neither resized nor
    // reassigned. The final false makes the stream a view, with capacity 0, whose bytes writes
    // leave alone.
    explicit View(Bytes bytes)
        : storage(std::move(bytes)),
          stream(reinterpret_cast<char*>(storage.data()), static_cast<int>(storage.size()), false) {}
    Bytes storage;
    CDataStream stream;
};

// An owned stream holding a copy of the bytes, as a loader makes it from a file.
std::unique_ptr<CDataStream> Loaded(const Bytes& bytes) {
    // The final true hands this array over to the stream, so nothing here frees it. Unlike a View,
    // the stream may write into it and replace it when it grows.
    char* memory = new char[bytes.size()];
    std::copy(bytes.begin(), bytes.end(), memory);
    return std::make_unique<CDataStream>(memory, static_cast<int>(bytes.size()), true);
}

// Joins the parts in the given order. Each inner brace list becomes one Bytes, so a test can lay
// out a stream as header, indices and table and keep its offsets easy to count.
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// --- Byte layout of values ----------------------------------------------------------------------

struct WriteCase {
    // Becomes the last part of the generated test name, so it has to be unique in the suite and
    // made of letters, digits or underscores.
    const char* name;
    std::function<void(CDataStream&)> write;
    Bytes expected;
};

class WritesValuesBigEndian : public testing::TestWithParam<WriteCase> {};

// Each case writes from position 0 into a fresh stream, so the position must end at the size. A
// writer that stored the right bytes but did not advance correctly would pass the first check and
// fail the second.
TEST_P(WritesValuesBigEndian, AsTheFormatLaysThemOut) {
    CDataStream stream(1024);
    GetParam().write(stream);
    EXPECT_EQ(Contents(stream), GetParam().expected);
    EXPECT_EQ(stream.GetPosition(), stream.GetSize());
}

// Numbers are stored high byte first. Inline strings mix two orders: the length is big-endian and
// counts bytes, while each character takes four bytes, low byte first. "Hi" therefore has length 2
// * 4 = 8. A character is widened with its sign, so 0xE9 becomes 0xFFFFFFE9 and is stored as E9 FF
// FF FF.
INSTANTIATE_TEST_SUITE_P(
    CDataStream, WritesValuesBigEndian,
    testing::Values(
        WriteCase{"Int258", [](CDataStream& s) { s.WriteInt(258); }, {0x00, 0x00, 0x01, 0x02}},
        WriteCase{"CountNegative", [](CDataStream& s) { s.WriteCount(-1); }, {0xFF, 0xFF, 0xFF, 0xFF}},
        WriteCase{"FloatOne", [](CDataStream& s) { s.WriteFloat(1.0f); }, {0x3F, 0x80, 0x00, 0x00}},
        WriteCase{"FloatValueMinusTwo", [](CDataStream& s) { s.WriteFloatValue(-2.0f); }, {0xC0, 0x00, 0x00, 0x00}},
        WriteCase{"ShortMinusTwo", [](CDataStream& s) { s.WriteShort(-2); }, {0xFF, 0xFE}},
        WriteCase{"UShort", [](CDataStream& s) { s.WriteUShort(0x1234); }, {0x12, 0x34}},
        WriteCase{"BoolAndBytes",
                  [](CDataStream& s) {
                      // Bools and the byte writers take one byte each, whatever the sign: -1 is
                      // stored as 0xFF and 0x80 stays 0x80.
                      s.WriteBool(true);
                      s.WriteBool(false);
                      s.WriteByte(0x7F);
                      s.WriteSByte(-1);
                      s.WriteUByte(0x80);
                  },
                  {0x01, 0x00, 0x7F, 0xFF, 0x80}},
        WriteCase{"Vector3",
                  [](CDataStream& s) { s.WriteVector3f(1.0f, -2.0f, 0.5f); },
                  {0x3F, 0x80, 0, 0, 0xC0, 0x00, 0, 0, 0x3F, 0x00, 0, 0}},
        WriteCase{"Quaternion",
                  [](CDataStream& s) { s.WriteQuaternion(0.0f, 0.0f, 0.0f, 1.0f); },
                  {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x3F, 0x80, 0, 0}},
        WriteCase{"InlineHi",
                  [](CDataStream& s) { s.WriteString("Hi"); },
                  {0x00, 0x00, 0x00, 0x08, 0x48, 0x00, 0x00, 0x00, 0x69, 0x00, 0x00, 0x00}},
        WriteCase{"InlineHighByteIsSignExtended",
                  [](CDataStream& s) { s.WriteString("\xE9"); },
                  {0x00, 0x00, 0x00, 0x04, 0xE9, 0xFF, 0xFF, 0xFF}},
        WriteCase{"InlineEmpty", [](CDataStream& s) { s.WriteString(""); }, {0x00, 0x00, 0x00, 0x00}}),
    [](const testing::TestParamInfo<WriteCase>& info) { return info.param.name; });

// The reads must repeat the writes in order and width, since nothing in the bytes says what kind
// of value comes next. The 94 bytes written also outgrow the initial 16, so growth in the middle
// of a mixed sequence is covered.
TEST(CDataStream, ReadsBackEveryKindOfValue) {
    CDataStream writer(16);
    writer.WriteBool(true);
    writer.WriteByte(-5);
    writer.WriteUByte(200);
    // The same two bytes are stored twice so that one pair is read as signed and the other as
    // unsigned: 0xFFFE is -2, or 65536 - 2 = 65534.
    writer.WriteShort(-2);
    writer.WriteShort(-2);
    writer.WriteInt(-123456789);
    writer.WriteFloat(3.25f);
    writer.WriteVector3(1.0f, 2.0f, 3.0f);
    writer.WriteVector3(4.0f, 5.0f, 6.0f);
    writer.WriteQuaternion(0.5f, -0.5f, 0.25f, 1.0f);
    writer.WriteString("inline \xE9");
    const char raw[3] = {'x', 'y', 'z'};
    // Raw bytes carry no length, so the reader has to know that there are three.
    writer.WriteBytes(raw, 3);

    View view(Contents(writer));
    CDataStream& s = view.stream;
    bool flag = false;
    s.ReadBool(&flag);
    EXPECT_TRUE(flag);
    EXPECT_EQ(s.ReadByte(), -5);
    unsigned char ubyte = 0;
    s.ReadByte(&ubyte);
    EXPECT_EQ(ubyte, 200);
    EXPECT_EQ(s.ReadShort(), -2);
    EXPECT_EQ(s.ReadUShort(), 65534);
    EXPECT_EQ(s.ReadInt(), -123456789);
    EXPECT_EQ(s.ReadFloat(), 3.25f);
    float x = 0, y = 0, z = 0;
    s.ReadVector3(&x, &y, &z);
    EXPECT_EQ((std::vector<float>{x, y, z}), (std::vector<float>{1.0f, 2.0f, 3.0f}));
    // Preset to 9 so the check proves that the fourth element is set to 0 and not just left alone.
    // The stream itself holds three floats, 12 bytes.
    float w0[4] = {9.0f, 9.0f, 9.0f, 9.0f};
    s.ReadVector3W0(w0);
    EXPECT_THAT(w0, testing::ElementsAre(4.0f, 5.0f, 6.0f, 0.0f));
    float q[4] = {};
    s.ReadQuaternion(q);
    EXPECT_THAT(q, testing::ElementsAre(0.5f, -0.5f, 0.25f, 1.0f));
    stringc text;
    s.ReadString(&text);
    EXPECT_EQ(text, "inline \xE9");
    char bytes[3] = {};
    s.ReadBytes(bytes, 3);
    EXPECT_EQ(std::string(bytes, 3), "xyz");
    // Landing exactly on the size shows that the reads together took as many bytes as the writes
    // stored.
    EXPECT_EQ(s.GetPosition(), s.GetSize());
    EXPECT_FALSE(s.HasOverrun());
}

TEST(CDataStream, AnyNonZeroByteReadsAsTrue) {
    View view({0x00, 0x02, 0xFF});
    // Each variable starts as something other than the expected value, so a read that stores
    // nothing fails. The unsigned char overload turns 0xFF into 1 and does not pass the raw byte
    // on.
    bool a = true, b = false;
    unsigned char c = 0;
    view.stream.ReadBool(&a);
    view.stream.ReadBool(&b);
    view.stream.ReadBool(&c);
    EXPECT_FALSE(a);
    EXPECT_TRUE(b);
    EXPECT_EQ(c, 1);
}

// --- Buffer, growth and views -----------------------------------------------------------------------

TEST(CDataStream, GrowsToTwiceTheNeededEndAndKeepsItsBytes) {
    // The first four bytes fit. The fifth needs an end of 5, so the capacity becomes 2 * 5 = 10:
    // twice the needed end, not twice the old capacity.
    CDataStream stream(4);
    for (std::uint8_t b = 1; b <= 5; ++b) {
        stream.WriteUByte(b);
    }
    EXPECT_EQ(stream.GetCapacity(), 10);
    EXPECT_EQ(stream.GetSize(), 5);
    EXPECT_EQ(Contents(stream), (Bytes{1, 2, 3, 4, 5}));
}

TEST(CDataStream, SizeIsTheHighestPositionWritten) {
    CDataStream stream(8);
    stream.WriteInt(0); // placeholder for a count
    stream.WriteInt(7);
    stream.WriteInt(8);
    // Goes back to fill in the count once it is known. That write ends at 4, below the size of 12
    // already reached, so the size stays and the two values behind the count survive.
    stream.SetPosition(0);
    stream.WriteCount(2);
    EXPECT_EQ(stream.GetPosition(), 4);
    EXPECT_EQ(stream.GetSize(), 12);
    EXPECT_EQ(Contents(stream), (Bytes{0, 0, 0, 2, 0, 0, 0, 7, 0, 0, 0, 8}));
}

TEST(CDataStream, WritableMemoryIsTakenOverAndGrown) {
    std::unique_ptr<CDataStream> stream = Loaded({0xAA, 0xBB});
    EXPECT_EQ(stream->GetCapacity(), 2);
    // A stream over existing memory starts at position 0, so without this seek the short would
    // overwrite 0xAA 0xBB. The write then ends at 2 + 2 = 4, which gives a capacity of 8.
    stream->SeekToEnd();
    stream->WriteUShort(0xCCDD);
    EXPECT_EQ(stream->GetCapacity(), 8);
    EXPECT_EQ(Contents(*stream), (Bytes{0xAA, 0xBB, 0xCC, 0xDD}));
}

TEST(CDataStream, WritesOnAReadOnlyViewChangeNothing) {
    // Thirteen is not a multiple of eight, so PadTo8 would have to add three bytes if it acted on
    // a view.
    const Bytes original = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    View view(original);
    CDataStream& s = view.stream;
    // A position in the middle makes a write that moves it, or one that stores bytes there,
    // visible in the final checks.
    s.SetPosition(2);
    s.WriteInt(258);
    s.WriteBytes("abcdef", 6);
    s.WriteString("Hi");
    s.BeginBlock();
    s.WriteByte(1);
    s.EndBlock();
    s.PadTo8();
    s.WriteHeader(false);
    s.WriteString("abc");
    s.SetPosition(2);
    s.WriteDictionary();
    EXPECT_FALSE(s.Reserve(4));
    EXPECT_EQ(s.GetCapacity(), 0);
    EXPECT_EQ(s.GetSize(), 13);
    EXPECT_EQ(s.GetPosition(), 2);
    EXPECT_EQ(view.storage, original);
}

TEST(CDataStream, ReserveGrowsByTheSameRuleAndTheCallerFillsTheBuffer) {
    CDataStream stream(0);
    // Six bytes on an empty stream give a capacity of 2 * 6 = 12. The caller then fills the memory
    // directly, and SetSize tells the stream how much of it is data.
    ASSERT_TRUE(stream.Reserve(6));
    EXPECT_EQ(stream.GetCapacity(), 12);
    // The explicit length is needed because the literal contains zero bytes. The six bytes are the
    // int 0x00000102 = 258 and the short 7.
    std::memcpy(stream.GetData(), "\x00\x00\x01\x02\x00\x07", 6);
    stream.SetSize(6);
    EXPECT_EQ(stream.ReadInt(), 258);
    EXPECT_EQ(stream.ReadShort(), 7);
    stream.SetSize(1000); // never past the buffer
    EXPECT_EQ(stream.GetSize(), 12);
}

// --- Dictionary streams -----------------------------------------------------------------------------

TEST(CDataStream, NarrowDictionaryStreamHasTheExactLayout) {
    // The first abc gets index 0, the empty string gets -1 and no table entry, and the repeated
    // abc gets 0 again. The header's offset is 9 header bytes plus 3 * 4 index bytes = 21 = 0x15.
    // The table is a count, then for each entry a length and its characters, one byte each in a
    // narrow stream.
    CDataStream stream(1024);
    stream.WriteHeader(false);
    stream.WriteString("abc");
    stream.WriteString("");
    stream.WriteString("abc");
    stream.WriteDictionary();
    const Bytes expected = {'D',  'I',  'C',  'T',  0x00, 0x00, 0x00, 0x15, 0x00,                   // header
                            0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, // indices
                            0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x03, 'a',  'b',  'c'};       // table
    EXPECT_EQ(Contents(stream), expected);
    EXPECT_EQ(stream.GetDataEnd(), 0x15) << "the data ends where the table begins";

    // Writing the table ends the use of indices. Five characters inline take a 4-byte length and 5
    // * 4 = 20 bytes, so the size goes from 32 to 56.
    stream.WriteString("after");
    EXPECT_EQ(stream.GetSize(), static_cast<int>(expected.size()) + 4 + 20) << "strings are inline after the table";
}

TEST(CDataStream, NarrowDictionaryStreamReadsBack) {
    CDataStream writer(16);
    writer.WriteHeader(false);
    writer.WriteString("abc");
    writer.WriteInt(42);
    writer.WriteString("");
    writer.WriteString("de\xF0");
    writer.WriteString("abc");
    writer.WriteDictionary();

    std::unique_ptr<CDataStream> reader = Loaded(Contents(writer));
    // Loads the table through the offset in the header and then returns to the first byte of data,
    // at 4 + 4 + 1 = 9.
    reader->ReadHeader();
    EXPECT_EQ(reader->GetPosition(), 9);
    stringc text;
    reader->ReadString(&text);
    EXPECT_EQ(text, "abc");
    // Other values stay in place between the indices, so they are read in turn with the strings.
    EXPECT_EQ(reader->ReadInt(), 42);
    EXPECT_EQ(reader->GetDictString(), "");
    // Bound by reference, without a copy, and used before ClearDictionary drops the entries below.
    const stringc& third = reader->GetDictString();
    EXPECT_EQ(third, "de\xF0");
    reader->ReadString(&text);
    EXPECT_EQ(text, "abc");
    EXPECT_FALSE(reader->HasOverrun());

    reader->ClearDictionary();
    // Returns to the byte after the header, not to byte 0, so the next four bytes are the ones
    // that held the index of the first abc.
    reader->RewindToData();
    reader->ReadString(&text);
    EXPECT_EQ(text, "") << "without the dictionary the index 0 reads as an empty inline string";
}

TEST(CDataStream, WideDictionaryStreamHasTheExactLayoutAndReadsBack) {
    CDataStream writer(64);
    // True selects wide entries and is recorded as 1 in the last header byte. Each character in
    // the table then takes four bytes, low byte first, and the entry length counts bytes, so two
    // characters give 8. The offset is again 9 + 3 * 4 = 21.
    writer.WriteHeader(true);
    writer.WriteString("A\xE9");
    writer.WriteString("A\xE9");
    writer.WriteString("");
    writer.WriteDictionary();
    const Bytes expected = Concat({{'D', 'I', 'C', 'T', 0x00, 0x00, 0x00, 0x15, 0x01},
                                   {0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF},
                                   {0, 0, 0, 1, 0, 0, 0, 8, 'A', 0, 0, 0, 0xE9, 0xFF, 0xFF, 0xFF}});
    EXPECT_EQ(Contents(writer), expected);

    std::unique_ptr<CDataStream> reader = Loaded(expected);
    reader->ReadHeader();
    // These lookups go by index and leave the position alone. The char 0xE9 was widened with its
    // sign, so the entry holds 0xFFFFFFE9. Index 1 equals the entry count and -1 is the index of
    // the empty string, and both give an empty result.
    EXPECT_EQ(reader->GetWideDictString(0), L"A\xFFFFFFE9");
    EXPECT_EQ(reader->GetWideDictString(1), L"");
    EXPECT_EQ(reader->GetWideDictString(-1), L"");
    stringc text;
    reader->ReadString(&text);
    EXPECT_EQ(text, "A\xE9") << "wide entries narrow to their low bytes";
    // The index is consumed even though nothing is handed out, which is why the position below is
    // 9 + 4 + 4 = 17.
    EXPECT_EQ(reader->GetDictString(), "") << "a wide stream has no narrow entries to hand out";
    EXPECT_EQ(reader->GetPosition(), 17);
}

TEST(CDataStream, DictionaryIgnoresEmptyAndNulLedStringsAndFindsRepeats) {
    CDataStream stream(16);
    EXPECT_EQ(stream.AddDictString(""), -1);
    // The explicit length keeps the characters behind the zero byte in the view. A plain literal
    // would end at that byte and just repeat the case above.
    EXPECT_EQ(stream.AddDictString(std::string_view("\0abc", 4)), -1);
    EXPECT_EQ(stream.AddDictString("one"), 0);
    EXPECT_EQ(stream.AddDictString("two"), 1);
    EXPECT_EQ(stream.AddDictString("one"), 0);
    // A prefix of a stored string is a string of its own, so it gets the next free index.
    EXPECT_EQ(stream.AddDictString("on"), 2);
    // Wide strings are numbered separately from narrow ones and start at 0 again.
    EXPECT_EQ(stream.AddWideDictString(L"one"), 0);
    EXPECT_EQ(stream.AddWideDictString(L""), -1);
}

TEST(CDataStream, StringLedByNulIsWrittenAsTheEmptyIndex) {
    CDataStream writer(16);
    writer.WriteHeader(false);
    // The x behind the zero byte is lost: the writer stores -1 and adds no entry. The offset is
    // then 9 + 4 = 13 and the table a bare count of 0.
    writer.WriteString(std::string_view("\0x", 2));
    writer.WriteDictionary();
    EXPECT_EQ(Contents(writer), (Bytes{'D', 'I', 'C', 'T', 0, 0, 0, 13, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));
    std::unique_ptr<CDataStream> reader = Loaded(Contents(writer));
    reader->ReadHeader();
    // Starts non-empty, here and in tests below, so that a read which leaves its target untouched
    // is noticed.
    stringc text = "stale";
    reader->ReadString(&text);
    EXPECT_EQ(text, "");
}

TEST(CDataStream, StreamWithoutDictStartIsReadAsPlainDataFromByteZero) {
    CDataStream writer(16);
    writer.WriteString("Hi");
    View view(Contents(writer));
    // The first four bytes are the length 8 and not DICT, so the position goes back to 0 and
    // strings are read inline. A missing tag is not an overrun, which allows ReadHeader to be
    // called on either kind of stream.
    view.stream.ReadHeader();
    EXPECT_EQ(view.stream.GetPosition(), 0);
    stringc text;
    view.stream.ReadString(&text);
    EXPECT_EQ(text, "Hi");
    EXPECT_FALSE(view.stream.HasOverrun());
    EXPECT_EQ(view.stream.GetDataEnd(), view.stream.GetSize());
}

TEST(CDataStream, IndicesOutsideTheDictionaryReadAsEmpty) {
    // Three indices: 0x80000000, which is negative as an int, then 1 and 0. With a single entry
    // only 0 is in range. Header and indices take 9 + 12 = 21 bytes, the offset stored below.
    const Bytes indices = {0x80, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
    const Bytes table = {0, 0, 0, 1, 0, 0, 0, 1, 'q'};
    View view(Concat({{'D', 'I', 'C', 'T', 0, 0, 0, 21, 0}, indices, table}));
    view.stream.ReadHeader();
    stringc text = "stale";
    view.stream.ReadString(&text);
    EXPECT_EQ(text, "") << "top bit set";
    EXPECT_EQ(view.stream.GetDictString(), "") << "index equal to the entry count";
    EXPECT_EQ(view.stream.GetDictString(), "q");
    // A bad index is a wrong value and not a lack of bytes, so the flag stays clear.
    EXPECT_FALSE(view.stream.HasOverrun());
}

// An index cut by the end of the data is no index: reading it as 0 would hand out the first entry.
TEST(CDataStream, ADictionaryIndexCutByTheEndReadsAsEmpty) {
    const Bytes table = {0, 0, 0, 1, 0, 0, 0, 1, 'q'};
    for (const bool narrowCall : {true, false}) {
        SCOPED_TRACE(narrowCall ? "GetDictString" : "ReadString");
        View view(Concat({{'D', 'I', 'C', 'T', 0, 0, 0, 9, 0}, table}));
        view.stream.ReadHeader();
        // Leaves two bytes for a four-byte index. The table sits directly behind the header, so
        // these are the table's last two bytes, 1 and q.
        view.stream.SetPosition(view.stream.GetSize() - 2);
        stringc text = "stale";
        if (narrowCall) {
            text = view.stream.GetDictString();
        } else {
            view.stream.ReadString(&text);
        }
        EXPECT_EQ(text, "");
        EXPECT_TRUE(view.stream.HasOverrun());
        EXPECT_EQ(view.stream.GetPosition(), view.stream.GetSize());
    }
}

TEST(CDataStream, WithoutDictionaryGetDictStringSkipsTheInlineString) {
    CDataStream writer(16);
    // Seven characters take 4 + 7 * 4 = 32 bytes. GetDictString has to step over all of them
    // although it returns an empty string, or the int would be read from the middle of the text.
    writer.WriteString("skipped");
    writer.WriteInt(5);
    View view(Contents(writer));
    EXPECT_EQ(view.stream.GetDictString(), "");
    EXPECT_EQ(view.stream.ReadInt(), 5);
}

// --- Blocks and padding -----------------------------------------------------------------------------

TEST(CDataStream, BlockOfThreeBytesTakesSixAndSkipsWhole) {
    CDataStream writer(4);
    // Makes room for a two-byte length that EndBlock fills in. EndBlock also appends the end byte
    // 0x55, which the length leaves out: the block takes 2 + 3 + 1 = 6 bytes and its length says
    // 3.
    writer.BeginBlock();
    writer.WriteBytes("xyz", 3);
    writer.EndBlock();
    writer.WriteByte(9);
    EXPECT_EQ(Contents(writer), (Bytes{0x00, 0x03, 'x', 'y', 'z', 0x55, 9}));

    View skipper(Contents(writer));
    skipper.stream.SkipBlock();
    EXPECT_EQ(skipper.stream.GetPosition(), 6);

    View reader(Contents(writer));
    EXPECT_EQ(reader.stream.ReadUShort(), 3);
    char content[3];
    reader.stream.ReadBytes(content, 3);
    // A reader that takes the content itself has to step over the end byte, or the next read
    // returns 0x55.
    reader.stream.SkipByte();
    EXPECT_EQ(reader.stream.ReadByte(), 9);
}

TEST(CDataStream, NestedBlocksCarryTheirOwnLengths) {
    CDataStream writer(4);
    writer.BeginBlock();
    writer.WriteByte(1);
    writer.BeginBlock();
    writer.WriteInt(2);
    // Blocks close innermost first. The inner one takes 2 + 4 + 1 = 7 bytes, and with the single
    // byte before it the outer length is 8. The outer end byte is not counted.
    writer.EndBlock();
    writer.EndBlock();
    EXPECT_EQ(Contents(writer), (Bytes{0x00, 0x08, 1, 0x00, 0x04, 0, 0, 0, 2, 0x55, 0x55}));
    EXPECT_FALSE(writer.HasWriteError());
}

TEST(CDataStream, BlockTooLongForItsLengthFieldMarksAWriteError) {
    CDataStream writer(16);
    writer.BeginBlock();
    // One more than a 16-bit length can hold. Cut to 16 bits, 65536 would become 0 and announce an
    // empty block.
    const std::vector<char> content(65536, 'x');
    writer.WriteBytes(content.data(), static_cast<int>(content.size()));
    writer.EndBlock();
    EXPECT_TRUE(writer.HasWriteError());
    EXPECT_EQ(static_cast<std::uint8_t>(writer.GetData()[0]), 0xFF) << "no truncated length is patched in";

    // 65535 is 0xFFFF, the longest content that fits, so the two streams mark both sides of the
    // limit.
    CDataStream largest(16);
    largest.BeginBlock();
    largest.WriteBytes(content.data(), 65535);
    largest.EndBlock();
    EXPECT_FALSE(largest.HasWriteError());
    EXPECT_EQ(Contents(largest)[1], 0xFF);
}

TEST(CDataStream, EndBlockWithoutABlockMarksAWriteError) {
    CDataStream writer(16);
    // With no open block there is no length to fill in, so nothing is written, not even an end
    // byte.
    writer.EndBlock();
    EXPECT_TRUE(writer.HasWriteError());
    EXPECT_EQ(writer.GetSize(), 0);
}

TEST(CDataStream, PadTo8AppendsZerosUpToAMultipleOfEight) {
    CDataStream stream(13);
    const std::vector<char> ones(13, 1);
    stream.WriteBytes(ones.data(), 13);
    stream.SetPosition(5); // padding still goes after the data
    // 13 rounds up to 16, so three zeros are added, and the position moves to the new end although
    // it stood at 5.
    stream.PadTo8();
    EXPECT_EQ(stream.GetSize(), 16);
    EXPECT_EQ(stream.GetPosition(), 16);
    // Parentheses make these repeat counts; Bytes{13, 1} would be the two bytes 13 and 1.
    EXPECT_EQ(Contents(stream), Concat({Bytes(13, 1), Bytes(3, 0)}));

    // The size is a multiple of eight already, so a second call adds nothing, not another eight
    // zeros.
    stream.PadTo8();
    EXPECT_EQ(stream.GetSize(), 16);
}

// --- Bounded reads ----------------------------------------------------------------------------------

struct OverrunCase {
    const char* name;
    Bytes data;
    std::function<void(CDataStream&)> read; // checks the value it reads
};

class ReadPastTheEnd : public testing::TestWithParam<OverrunCase> {};

// The value is checked inside the case's own read. Common to the cases is that the position ends
// at the size even if some bytes were left: an int from three bytes gives 0, not a partial number,
// and moves from 0 to 3.
TEST_P(ReadPastTheEnd, YieldsZeroStopsAtTheSizeAndSetsTheFlag) {
    View view(GetParam().data);
    GetParam().read(view.stream);
    EXPECT_TRUE(view.stream.HasOverrun());
    EXPECT_EQ(view.stream.GetPosition(), view.stream.GetSize());
}

TEST(CDataStream, OverrunFlagStaysAfterLaterGoodReads) {
    View view({1, 2});
    view.stream.ReadInt();
    // Seeking back makes reads work again but does not clear the flag, so a loader can check it
    // once after a whole run of reads.
    view.stream.SetPosition(0);
    EXPECT_EQ(view.stream.ReadUShort(), 0x0102);
    EXPECT_TRUE(view.stream.HasOverrun());
}

// Stored lengths are held against what remains: an inline length of 8 has 4 bytes behind it, the
// skipped string claims 256 with one byte left, and the block needs 5 + 1 bytes with 3 left.
// NegativePosition makes no read, because SetPosition(-4) itself sets the flag and moves to the
// end.
INSTANTIATE_TEST_SUITE_P(
    CDataStream, ReadPastTheEnd,
    testing::Values(OverrunCase{"IntFromThreeBytes", {1, 2, 3}, [](CDataStream& s) { EXPECT_EQ(s.ReadInt(), 0); }},
                    OverrunCase{"FloatFromNothing", {}, [](CDataStream& s) { EXPECT_EQ(s.ReadFloat(), 0.0f); }},
                    OverrunCase{"ShortFromOneByte", {7}, [](CDataStream& s) { EXPECT_EQ(s.ReadShort(), 0); }},
                    OverrunCase{"ByteFromNothing", {}, [](CDataStream& s) { EXPECT_EQ(s.ReadByte(), 0); }},
                    OverrunCase{"BytesZeroFilled",
                                {1, 2},
                                [](CDataStream& s) {
                                    // Preset to 9 to show that a short ReadBytes clears the whole
                                    // target, including the two elements for which bytes exist.
                                    char out[4] = {9, 9, 9, 9};
                                    s.ReadBytes(out, 4);
                                    EXPECT_THAT(out, testing::ElementsAre(0, 0, 0, 0));
                                }},
                    OverrunCase{"InlineStringLongerThanTheData",
                                {0, 0, 0, 8, 'a', 0, 0, 0},
                                [](CDataStream& s) {
                                    stringc text = "stale";
                                    s.ReadString(&text);
                                    EXPECT_EQ(text, "");
                                }},
                    OverrunCase{"InlineStringOfHugeLength",
                                {0x7F, 0xFF, 0xFF, 0xFF, 'a', 0, 0, 0},
                                [](CDataStream& s) {
                                    stringc text;
                                    s.ReadString(&text);
                                    EXPECT_EQ(text, "");
                                }},
                    OverrunCase{"SkippedInlineStringLongerThanTheData",
                                {0, 0, 1, 0, 'a'},
                                [](CDataStream& s) { EXPECT_EQ(s.GetDictString(), ""); }},
                    OverrunCase{
                        "BlockLongerThanTheData", {0x00, 0x05, 1, 2, 0x55}, [](CDataStream& s) { s.SkipBlock(); }},
                    OverrunCase{"EndByteAtTheEnd", {}, [](CDataStream& s) { s.SkipByte(); }},
                    OverrunCase{"ReadAfterSeekingPastTheEnd",
                                {1, 2, 3, 4},
                                [](CDataStream& s) {
                                    s.SetPosition(100);
                                    EXPECT_EQ(s.ReadUShort(), 0);
                                }},
                    OverrunCase{"NegativePosition", {1, 2, 3, 4}, [](CDataStream& s) { s.SetPosition(-4); }}),
    [](const testing::TestParamInfo<OverrunCase>& info) { return info.param.name; });

// --- Grouped reads -----------------------------------------------------------------------------------

// One group of every kind of grouped field, and the same fields read one at a time.
struct SGroup {
    // The numeric defaults are not zero, so a field that a read forgets does not look like the 0
    // that a read past the end stores.
    int i = -1;
    short s = -1;
    signed char b = -1;
    float f = -1.0f;
    unsigned short us = 1;
    unsigned char ub = 1;
    bool flag = false;
    char c = 1;
    unsigned int u = 1;

    // The argument order is the byte order in the stream, and the type of each field decides how
    // many bytes it takes. Keep it in step with ReadOneByOne.
    void ReadGrouped(CDataStream& stream) { stream.ReadFields(i, s, b, f, us, ub, flag, c, u); }
    void ReadOneByOne(CDataStream& stream) {
        i = stream.ReadInt();
        s = stream.ReadShort();
        b = stream.ReadByte();
        f = stream.ReadFloat();
        us = stream.ReadUShort();
        stream.ReadByte(&ub);
        stream.ReadBool(&flag);
        stream.ReadByte(&c);
        // Goes through the signed read. The conversion keeps the bit pattern, so 0x89ABCDEF
        // arrives unchanged.
        u = static_cast<unsigned int>(stream.ReadInt());
    }
    // Compares member by member, so a field added to the struct joins the comparison by itself.
    bool operator==(const SGroup&) const = default;
};

// 4 + 2 + 1 + 4 + 2 + 1 + 1 + 1 + 4 = 20 bytes, one value for each SGroup field in reading order.
// The signed and unsigned integers have their top bit set, so a wrong sign extension changes a
// value.
const Bytes kGroupBytes = {
    0xFF, 0xFF, 0xFF, 0xFE, // int -2
    0x80, 0x01,             // short -32767
    0xF0,                   // byte -16
    0x3F, 0xC0, 0,    0,    // float 1.5
    0xAB, 0xCD,             // unsigned short
    0xEE,                   // unsigned byte
    0x02,                   // bool: any non-zero byte
    0x41,                   // char 'A'
    0x89, 0xAB, 0xCD, 0xEF, // unsigned int
};

TEST(CDataStream, AGroupedReadDecodesEachFieldAsItsSingleReadDoes) {
    // One byte follows the group, so a grouped read that takes too much ends at 21 and not at 20.
    View view(Concat({kGroupBytes, {0x55}}));
    SGroup group;
    group.ReadGrouped(view.stream);
    EXPECT_EQ(group.i, -2);
    EXPECT_EQ(group.s, -32767);
    EXPECT_EQ(group.b, -16);
    EXPECT_EQ(group.f, 1.5f);
    EXPECT_EQ(group.us, 0xABCD);
    EXPECT_EQ(group.ub, 0xEE);
    EXPECT_TRUE(group.flag);
    EXPECT_EQ(group.c, 'A');
    EXPECT_EQ(group.u, 0x89ABCDEFu);
    EXPECT_EQ(view.stream.GetPosition(), 20);
    EXPECT_FALSE(view.stream.HasOverrun());
}

TEST(CDataStream, AGroupCutShortReadsAsItsFieldsOneByOneWould) {
    // At every length, and from a position inside the data: same values, zeros past the end, same
    // position and the same overrun flag.
    for (std::size_t length = 0; length <= kGroupBytes.size(); ++length) {
        // Start 3 puts filler in front, so the group has to be decoded from the position and not
        // from the start of the buffer.
        for (const int start : {0, 3}) {
            SCOPED_TRACE(testing::Message() << "length " << length << ", start " << start);
            Bytes data(static_cast<std::size_t>(start), 0x77);
            data.insert(data.end(), kGroupBytes.begin(), kGroupBytes.begin() + static_cast<long>(length));
            View grouped(data);
            View single(data);
            grouped.stream.SetPosition(start);
            single.stream.SetPosition(start);
            SGroup fromGroup;
            SGroup fromSingles;
            fromGroup.ReadGrouped(grouped.stream);
            fromSingles.ReadOneByOne(single.stream);
            EXPECT_EQ(fromGroup, fromSingles);
            EXPECT_EQ(grouped.stream.GetPosition(), single.stream.GetPosition());
            EXPECT_EQ(grouped.stream.HasOverrun(), single.stream.HasOverrun());
            // Only the full 20 bytes are enough; one byte fewer must set the flag.
            EXPECT_EQ(grouped.stream.HasOverrun(), length < kGroupBytes.size());
        }
    }
}

TEST(CDataStream, TakeFixedGivesTheBytesOrNothingAndNeverSetsTheFlag) {
    View view({1, 2, 3, 4, 5});
    // Gives a pointer into the data and advances only if all the bytes asked for are there. With
    // two left, asking for three gives null and keeps the position at 3, so the caller can still
    // take the two, as it does below.
    const char* first = view.stream.TakeFixed(3);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first[2], 3);
    EXPECT_EQ(view.stream.GetPosition(), 3);
    EXPECT_EQ(view.stream.TakeFixed(3), nullptr);
    EXPECT_EQ(view.stream.GetPosition(), 3);
    EXPECT_FALSE(view.stream.HasOverrun());
    EXPECT_NE(view.stream.TakeFixed(2), nullptr);
    EXPECT_EQ(view.stream.GetPosition(), 5);
}

TEST(CDataStream, MarkUnreadableEndsReadingAsAnOverrunDoes) {
    View view({1, 2, 3, 4, 5, 6, 7, 8});
    view.stream.ReadShort();
    // Lets a caller that finds the data unusable stop further reading. The position jumps from 2
    // to 8, so the next read finds no bytes and yields 0.
    view.stream.MarkUnreadable();
    EXPECT_TRUE(view.stream.HasOverrun());
    EXPECT_EQ(view.stream.GetPosition(), 8);
    EXPECT_EQ(view.stream.ReadInt(), 0);
}

TEST(CDataStream, CountsAreCappedByTheBytesThatRemain) {
    struct Case {
        Bytes data;
        int elementBytes;
        int expected;
        bool overrun;
    };
    // Eight bytes follow the count in the first three cases: 2 * 4 = 8 fits, 3 * 4 = 12 does not.
    // A refused count becomes 0 with the flag set, not the largest count that would fit. The count
    // -1 is refused too, and an element size of 0 does not lift the limit for 0x7FFFFFFF.
    const Case cases[] = {
        {{0, 0, 0, 2, 1, 2, 3, 4, 5, 6, 7, 8}, 4, 2, false}, {{0, 0, 0, 3, 1, 2, 3, 4, 5, 6, 7, 8}, 4, 0, true},
        {{0, 0, 0, 8, 1, 2, 3, 4, 5, 6, 7, 8}, 1, 8, false}, {{0, 0, 0, 0}, 4, 0, false},
        {{0xFF, 0xFF, 0xFF, 0xFF, 1, 2}, 1, 0, true},        {{0x7F, 0xFF, 0xFF, 0xFF, 1, 2}, 0, 0, true},
    };
    for (const Case& c : cases) {
        View view(c.data);
        EXPECT_EQ(view.stream.ReadCount(c.elementBytes), c.expected);
        EXPECT_EQ(view.stream.HasOverrun(), c.overrun);
    }
}

// Dictionary headers whose offsets, counts or lengths point past the data: nothing is read past the
// end, no more is allocated than the data can hold, and the loader sees the flag.
TEST(CDataStream, MalformedDictionaryHeadersSetTheFlag) {
    struct Case {
        const char* name;
        Bytes data;
        int entries;
        int position;
    };
    const Bytes dict = {'D', 'I', 'C', 'T'};
    // A complete header is 9 bytes, so the position ends at 9 even if the table is unusable; the
    // truncated one stops at its own end, 7. Offset 0x10 = 16 lies past 13 bytes, 4 points into
    // the header and 0xFFFFFFF0 is negative. Entries read whole before the table breaks off are
    // kept, hence the 1 for the huge count and the overlong second entry.
    const Case cases[] = {
        {"truncated header", Concat({dict, {0, 0, 0}}), 0, 7},
        {"offset past the end", Concat({dict, {0, 0, 0x10, 0, 0}, {0, 0, 0, 0}}), 0, 9},
        {"offset inside the header", Concat({dict, {0, 0, 0, 4, 0}, {0, 0, 0, 0}}), 0, 9},
        {"negative offset", Concat({dict, {0xFF, 0xFF, 0xFF, 0xF0, 0}, {0, 0, 0, 0}}), 0, 9},
        {"huge count", Concat({dict, {0, 0, 0, 9, 0}, {0x7F, 0xFF, 0xFF, 0xFF}, {0, 0, 0, 1, 'a'}}), 1, 9},
        {"entry longer than the data",
         Concat({dict, {0, 0, 0, 9, 0}, {0, 0, 0, 2}, {0, 0, 0, 1, 'a'}, {0, 0, 0, 9, 'b'}}), 1, 9},
        {"wide entry longer than the data", Concat({dict, {0, 0, 0, 9, 1}, {0, 0, 0, 1}, {0x7F, 0, 0, 0, 'b'}}), 0, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CDataStream> stream = Loaded(c.data);
        stream->ReadHeader();
        EXPECT_TRUE(stream->HasOverrun());
        EXPECT_EQ(stream->GetPosition(), c.position);
        // A new string's index is the number of entries already held.
        const int entries = stream->AddDictString("new") + stream->AddWideDictString(L"new");
        // A stream loads either narrow or wide entries, so one of the two indices is 0 and the sum
        // is the number held.
        EXPECT_EQ(entries, c.entries);
    }
}

TEST(CDataStream, WritesThatWouldPassTwoGigabytesAreRefused) {
    CDataStream stream(16);
    // The seek allocates nothing. The four bytes would end at INT_MAX + 2, which an int cannot
    // hold, so the write is refused and size and capacity stay as they were.
    stream.SetPosition(INT_MAX - 2);
    stream.WriteInt(1);
    EXPECT_TRUE(stream.HasWriteError());
    EXPECT_EQ(stream.GetSize(), 0);
    EXPECT_EQ(stream.GetCapacity(), 16);
    EXPECT_FALSE(stream.Reserve(INT_MAX));
}

} // namespace
