// Writes the seed corpus of the data-stream fuzz target into the folder given as the argument:
// dictionary streams (narrow and wide), plain streams, blocks, lists and a sealed save, each laid
// out as the fuzz target's operations with their operands.
#include "tools/bundle/SampleSaveSealKey.h"
#include "DataStreamFuzzOps.h"
#include "WriteSeed.h"

#include "Data/CDataStream.h"
#include "Data/CSaveCipher.h"

#include <string>

namespace {

// The length is passed with the pointer, so zero bytes inside the stream reach the file instead of
// ending the string.
bool WriteStreamSeed(const std::filesystem::path& folder, const char* name, const CDataStream& stream) {
    return fuzzseeds::WriteSeed(folder, name,
                                std::string(stream.GetData(), static_cast<std::size_t>(stream.GetSize())));
}

// Every kind of value once, as a record of a data file would hold them.
void WriteRecord(CDataStream& s) {
    // Each operation byte must be followed by the operands that operation reads; a missing or
    // extra byte would make later operands be taken as operations.
    s.WriteByte(FUZZ_READ_BOOL);
    s.WriteBool(true);
    s.WriteByte(FUZZ_READ_BYTE);
    s.WriteByte(-3);
    s.WriteByte(FUZZ_READ_SHORT);
    s.WriteShort(-2);
    s.WriteByte(FUZZ_READ_USHORT);
    // Above 32767, so a signed 16-bit read of the same bytes would give -536.
    s.WriteUShort(65000);
    s.WriteByte(FUZZ_READ_INT);
    s.WriteInt(258);
    s.WriteByte(FUZZ_READ_FLOAT);
    s.WriteFloat(1.0f);
    s.WriteByte(FUZZ_READ_VECTOR3);
    s.WriteVector3(1.0f, 2.0f, 3.0f);
    s.WriteByte(FUZZ_READ_QUATERNION);
    s.WriteQuaternion(0.0f, 0.0f, 0.0f, 1.0f);
    s.WriteByte(FUZZ_READ_STRING);
    s.WriteString("weapon_rifle");
    s.WriteByte(FUZZ_GET_DICT_STRING);
    // The last byte, 0xE9, lies outside ASCII.
    s.WriteString("zone\xE9");
    s.WriteByte(FUZZ_READ_STRING);
    s.WriteString("");
    s.WriteByte(FUZZ_READ_BLOCK);
    // The content carries no operation bytes of its own, because the block operation reads it as
    // plain bytes.
    s.BeginBlock();
    s.WriteInt(7);
    s.WriteString("inside");
    s.EndBlock();
    s.WriteByte(FUZZ_SKIP_BLOCK);
    s.BeginBlock();
    s.WriteBytes("skipped", 7);
    s.EndBlock();
    s.WriteByte(FUZZ_READ_LIST);
    s.WriteCount(3);
    for (int i = 0; i < 3; ++i) {
        s.WriteInt(i * 100);
    }
    s.WriteByte(FUZZ_READ_BYTES);
    s.WriteUByte(4);
    s.WriteBytes("raw!", 4);
    // One operation byte covers the next five values, whose order has to match the grouped read:
    // int, short, byte, float, bool.
    s.WriteByte(FUZZ_READ_FIELDS);
    s.WriteInt(-9);
    s.WriteShort(300);
    s.WriteByte(-1);
    s.WriteFloat(0.25f);
    s.WriteBool(true);
    s.WriteByte(FUZZ_GET_WIDE_DICT_STRING);
    s.WriteInt(0);
}

} // namespace

bool WriteDataStreamSeeds(const std::filesystem::path& folder) {
    bool ok = true;

    CDataStream narrow(1024);
    narrow.WriteHeader(false);
    WriteRecord(narrow);
    narrow.WriteDictionary();
    // Once a write fails, the short circuit skips every later write, and the function returns
    // false.
    ok = ok && WriteStreamSeed(folder, "narrow_dictionary", narrow);

    CDataStream wide(1024);
    wide.WriteHeader(true);
    WriteRecord(wide);
    wide.WriteDictionary();
    ok = ok && WriteStreamSeed(folder, "wide_dictionary", wide);

    CDataStream plain(1024);
    // With neither header nor dictionary, the stream starts directly with an operation byte.
    WriteRecord(plain);
    ok = ok && WriteStreamSeed(folder, "plain", plain);

    CDataStream jumps(64);
    jumps.WriteByte(FUZZ_SEEK);
    // The operation takes byte 0 and its int bytes 1 to 4, so position 6 is the second seek, whose
    // target lies far past the 11 bytes written.
    jumps.WriteInt(6);
    jumps.WriteByte(FUZZ_READ_INT); // at 5, skipped by the seek
    jumps.WriteByte(FUZZ_SEEK);
    jumps.WriteInt(0x7FFFFFF0);
    ok = ok && WriteStreamSeed(folder, "seek", jumps);

    CDataStream cutFields(16);
    cutFields.WriteByte(FUZZ_READ_FIELDS);
    cutFields.WriteInt(7);
    // The short after the int needs two bytes and gets one, so the data ends inside it.
    cutFields.WriteByte(1);
    ok = ok && WriteStreamSeed(folder, "fields_cut_short", cutFields);

    CDataStream example(64);
    example.WriteHeader(false);
    example.WriteString("abc");
    example.WriteString("");
    example.WriteString("abc");
    example.WriteDictionary();
    ok = ok && WriteStreamSeed(folder, "dictionary_example", example);

    CDataStream bare(16);
    bare.WriteBytes("DICT", 4);
    ok = ok && WriteStreamSeed(folder, "truncated_header", bare);
    CDataStream empty(16);
    ok = ok && WriteStreamSeed(folder, "empty", empty);

    CSaveCipher cipher;
    cipher.Init(*ParseSaveSealKey(tools::kSampleSaveSealKey));
    CDataStream save(1024);
    save.WriteHeader(false);
    WriteRecord(save);
    save.WriteDictionary();
    // Sealing comes after the dictionary is written and before the file is, so a failed seal
    // leaves no seed.
    ok = ok && cipher.SealStream(save) && WriteStreamSeed(folder, "sealed_save", save);

    return ok;
}
