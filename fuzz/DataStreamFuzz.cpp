// Reads arbitrary bytes as a game data file (a "DICT" stream or plain data) and as a sealed save.
// Every read must stay inside the data whatever the bytes say.
#include "tools/bundle/SampleSaveSealKey.h"
#include "DataStreamFuzzOps.h"
#include "FuzzProperty.h"

#include "Data/CDataStream.h"
#include "Data/CSaveCipher.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kMaxInput = 1 << 20;
constexpr int kMaxSteps = 4096;

void RequireInside(const CDataStream& stream) {
    RequireProperty(stream.GetPosition() >= 0 && stream.GetPosition() <= stream.GetSize(), "position inside the data");
}

// A grouped read gives what single reads of the same fields give, at the same position, wherever the
// data ends.
void ReadFieldsAsSingleReadsWould(CDataStream& stream) {
    CDataStream singles(stream.GetData(), stream.GetSize(), false);
    singles.SetPosition(stream.GetPosition());
    const bool overrunBefore = stream.HasOverrun();
    int i = 1;
    short s = 1;
    signed char b = 1;
    float f = 1.0f;
    bool flag = true;
    stream.ReadFields(i, s, b, f, flag);
    const bool same = singles.ReadInt() == i && singles.ReadShort() == s && singles.ReadByte() == b;
    std::uint32_t bits = 0;
    std::uint32_t singleBits = 0;
    const float singleFloat = singles.ReadFloat();
    std::memcpy(&bits, &f, 4);
    std::memcpy(&singleBits, &singleFloat, 4);
    bool singleFlag = false;
    singles.ReadBool(&singleFlag);
    RequireProperty(same && bits == singleBits && flag == singleFlag, "grouped fields read as single reads");
    RequireProperty(stream.GetPosition() == singles.GetPosition(), "grouped read ends where single reads end");
    RequireProperty(stream.HasOverrun() == (overrunBefore || singles.HasOverrun()),
                    "grouped read flags as single reads");
}

void ApplyOperation(CDataStream& stream, unsigned char op) {
    vantor::core::stringc text;
    float floats[4];
    switch (op % FUZZ_OP_COUNT) {
    case FUZZ_READ_BOOL: {
        bool value = false;
        stream.ReadBool(&value);
        break;
    }
    case FUZZ_READ_BYTE:
        stream.ReadByte();
        break;
    case FUZZ_READ_SHORT:
        stream.ReadShort();
        break;
    case FUZZ_READ_USHORT:
        stream.ReadUShort();
        break;
    case FUZZ_READ_INT:
        stream.ReadInt();
        break;
    case FUZZ_READ_FLOAT:
        stream.ReadFloat();
        break;
    case FUZZ_READ_VECTOR3:
        stream.ReadVector3W0(floats);
        RequireProperty(floats[3] == 0.0f, "fourth component zero");
        break;
    case FUZZ_READ_QUATERNION:
        stream.ReadQuaternion(floats);
        break;
    case FUZZ_READ_STRING:
        stream.ReadString(&text);
        RequireProperty(text.size() <= static_cast<std::size_t>(stream.GetSize()), "string no longer than the data");
        break;
    case FUZZ_GET_DICT_STRING:
        RequireProperty(stream.GetDictString().size() <= static_cast<std::size_t>(stream.GetSize()),
                        "dictionary string no longer than the data");
        break;
    case FUZZ_GET_WIDE_DICT_STRING:
        RequireProperty(stream.GetWideDictString(stream.ReadInt()).size() <= static_cast<std::size_t>(stream.GetSize()),
                        "wide dictionary string no longer than the data");
        break;
    case FUZZ_SKIP_BLOCK:
        stream.SkipBlock();
        break;
    case FUZZ_READ_BLOCK: {
        const int length = stream.ReadUShort();
        std::vector<char> content(static_cast<std::size_t>(length));
        stream.ReadBytes(content.data(), length);
        stream.SkipByte();
        break;
    }
    case FUZZ_READ_LIST: {
        const int count = stream.ReadCount(4);
        RequireProperty(count >= 0 && count <= stream.GetSize() / 4, "list count capped by the data");
        for (int i = 0; i < count; ++i) {
            stream.ReadInt();
        }
        break;
    }
    case FUZZ_READ_BYTES: {
        unsigned char bytes[256];
        const int n = static_cast<unsigned char>(stream.ReadByte());
        stream.ReadBytes(bytes, n);
        break;
    }
    case FUZZ_SEEK:
        stream.SetPosition(stream.ReadInt());
        break;
    case FUZZ_READ_FIELDS:
        ReadFieldsAsSingleReadsWould(stream);
        break;
    }
}

// Walks the stream from its data as a loader would, the stream choosing each read.
void ReadAsGameData(CDataStream& stream) {
    stream.ReadHeader();
    RequireInside(stream);
    for (int step = 0; step < kMaxSteps && stream.GetPosition() < stream.GetSize(); ++step) {
        ApplyOperation(stream, static_cast<unsigned char>(stream.ReadByte()));
        // A seek may go past the end; the next read must then stop at the size.
        if (stream.GetPosition() > stream.GetSize()) {
            stream.ReadByte();
            RequireProperty(stream.HasOverrun(), "read past the end flagged");
        }
        RequireInside(stream);
    }
    stream.ClearDictionary();
}

} // namespace

int FuzzDataStream(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) {
        return 0;
    }
    const int length = static_cast<int>(size);
    const char* bytes = reinterpret_cast<const char*>(data);

    // As a loader holds a file: its bytes in memory the stream takes over.
    char* file = new char[size + 1];
    std::copy(bytes, bytes + size, file);
    CDataStream loaded(file, length, true);
    ReadAsGameData(loaded);

    // The same bytes through a read-only view, which must never write.
    std::vector<char> viewed(bytes, bytes + size);
    CDataStream view(viewed.data(), length, false);
    ReadAsGameData(view);
    view.WriteInt(1);
    view.PadTo8();
    RequireProperty(view.GetSize() == length && std::equal(viewed.begin(), viewed.end(), bytes), "view never written");

    // As a save file: only a stream whose trailer checks is deciphered and read.
    static CSaveCipher cipher;
    cipher.Init(*ParseSaveSealKey(tools::kSampleSaveSealKey));
    char* save = new char[size + 1];
    std::copy(bytes, bytes + size, save);
    CDataStream saved(save, length, true);
    if (cipher.CheckStream(saved)) {
        RequireProperty(length >= 8 && length % 8 == 0, "checked save is whole blocks");
        RequireProperty(cipher.Process(false, length, saved.GetData()), "checked save deciphers");
        ReadAsGameData(saved);
    }
    return 0;
}
