/*
 * Reads and writes a byte buffer of big-endian numbers, with strings stored inline or as indices
 * into a dictionary that lies behind the data. Writing goes through Claim, which grows an owned
 * buffer and moves the position and the size; failures to grow set m_writeError, while reads
 * beyond the data are marked as an overrun. A dictionary stream is written as WriteHeader, the
 * values, then WriteDictionary; for reading, ReadHeader must come first, as it loads the table and
 * returns to the first value. Blocks carry a 16-bit length that EndBlock fills in, so that
 * SkipBlock can jump over them.
 */
#include "Data/CDataStream.h"

#include <algorithm>
#include <climits>
#include <new>

using vantor::core::stringc;
using vantor::core::stringw;

namespace {

constexpr char kDictionaryMagic[4] = {'D', 'I', 'C', 'T'};

// Strings that are absent read as these; they live for the whole process and never change.
const stringc& EmptyString() {
    static const stringc empty;
    return empty;
}

const stringw& EmptyWideString() {
    static const stringw empty;
    return empty;
}

std::uint32_t LoadLittleEndian32(const char* bytes) {
    std::uint32_t value = 0;
    // Copied rather than cast, since the bytes may lie at an unaligned address.
    std::memcpy(&value, bytes, 4);
    return value; // the build is little-endian, as was the device
}

std::uint32_t LoadBigEndian32(const char* bytes) {
    // The bytes 00 00 01 02 load as 0x02010000 and swap to 0x00000102, which is 258.
    return __builtin_bswap32(LoadLittleEndian32(bytes));
}

void StoreLittleEndian32(char* bytes, std::uint32_t value) {
    std::memcpy(bytes, &value, 4);
}

void StoreBigEndian32(char* bytes, std::uint32_t value) {
    const std::uint32_t swapped = __builtin_bswap32(value);
    std::memcpy(bytes, &swapped, 4);
}

// A narrow character widens to a 32-bit character with its sign, as the device's wide strings did.
std::uint32_t WidenCharacter(char c) {
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c)));
}

// The index of the first equal entry, appending the text when there is none; the empty text, and one
// that starts with NUL, has no entry (-1). The search is linear, as dictionaries are small.
template <class Dictionary, class Text> int IndexOrAppend(Dictionary& dictionary, Text text) {
    if (text.empty() || text.front() == 0) {
        return -1;
    }
    // Equal texts share one entry: writing "a", "b", "a" gives the indices 0, 1, 0.
    const auto found = std::find(dictionary.begin(), dictionary.end(), text);
    if (found != dictionary.end()) {
        return static_cast<int>(found - dictionary.begin());
    }
    dictionary.emplace_back(text);
    return static_cast<int>(dictionary.size()) - 1;
}

} // namespace

CDataStream::CDataStream(int capacity) : m_owned(true) {
    if (capacity > 0) {
        // The trailing parentheses zero the buffer. A failed allocation leaves a length of 0, so
        // length and pointer always agree.
        m_data = new (std::nothrow) char[capacity]();
        m_bufferLength = m_data != nullptr ? capacity : 0;
    }
}

void CDataStream::SetSize(int size) {
    // The size cannot pass the allocated length: 150 asked of a 100-byte buffer gives 100.
    m_size = std::clamp(size, 0, m_bufferLength);
}

void CDataStream::SetPosition(int position) {
    // A negative position is refused and the old one stays. One beyond the size is accepted, so
    // code using m_position must compare it with m_size itself.
    if (position < 0) {
        MarkOverrun();
        return;
    }
    m_position = position;
}

// --- Reading ----------------------------------------------------------------------------------------

int CDataStream::ReadCount(int elementBytes) {
    const int count = ReadInt();
    // The position may lie past the size, which would make the difference negative.
    const int remaining = std::max(m_size - m_position, 0);
    // Dividing avoids the overflow that count times elementBytes could cause: 100 bytes left allow
    // 8 elements of 12 bytes. A refused count reads as 0, so the caller's loop does not run.
    if (count < 0 || count > remaining / std::max(elementBytes, 1)) {
        m_overrun = true;
        return 0;
    }
    return count;
}

void CDataStream::ReadVector3(float* x, float* y, float* z) {
    *x = ReadFloat();
    *y = ReadFloat();
    *z = ReadFloat();
}

void CDataStream::ReadVector3W0(float* xyzw) {
    ReadVector3(&xyzw[0], &xyzw[1], &xyzw[2]);
    // The stream holds only three floats; the fourth is filled in here.
    xyzw[3] = 0.0f;
}

void CDataStream::ReadQuaternion(float* xyzw) {
    for (int i = 0; i < 4; ++i) {
        xyzw[i] = ReadFloat();
    }
}

void CDataStream::ReadBytes(void* destination, int n) {
    if (n <= 0) {
        return;
    }
    if (const char* bytes = Consume(n)) {
        std::memcpy(destination, bytes, static_cast<std::size_t>(n));
    } else {
        // A read that does not fit copies nothing and gives zeros, so the destination is always
        // defined.
        std::memset(destination, 0, static_cast<std::size_t>(n));
    }
}

void CDataStream::ReadInlineString(stringc* out) {
    // Cleared first, so that each early return below answers the empty string.
    out->clear();
    const int length = ReadInt();
    if (length <= 0) {
        return;
    }
    const char* bytes = Consume(length);
    if (bytes == nullptr) {
        return;
    }
    // Each character is a 32-bit little-endian word; the narrow character is its low byte.
    const int characters = length / 4;
    // A length of 10 gives 2 characters; the 2 odd bytes were consumed with the rest.
    out->resize(static_cast<std::size_t>(characters));
    for (int i = 0; i < characters; ++i) {
        (*out)[static_cast<std::size_t>(i)] = bytes[4 * i];
    }
}

void CDataStream::ReadString(stringc* out) {
    if (!m_hasDictionary) {
        ReadInlineString(out);
        return;
    }
    const int index = ReadDictionaryIndex();
    if (m_wide) {
        // An index out of range gives the empty entry. Each wide character keeps only its low
        // byte, so text that was widened when written comes back unchanged.
        const stringw& entry = GetWideDictString(index);
        out->resize(entry.size());
        for (std::size_t i = 0; i < entry.size(); ++i) {
            (*out)[i] = static_cast<char>(entry[i]);
        }
        return;
    }
    // The index -1, written for an empty text, ends here as the empty string.
    if (index < 0 || index >= static_cast<int>(m_dictionary.size())) {
        out->clear();
        return;
    }
    *out = m_dictionary[static_cast<std::size_t>(index)];
}

// An index cut by the end of the data names no entry (a read past the end would give 0, the first entry).
int CDataStream::ReadDictionaryIndex() {
    // Written as a subtraction because m_position + 4 could overflow for a position close to
    // INT_MAX.
    if (m_position > m_size - 4) {
        MarkOverrun();
        return -1;
    }
    return ReadInt();
}

// With a narrow dictionary: the entry of the next index. Without a dictionary the inline string is
// skipped, and with a wide one only its index is consumed: both answer the empty string.
const stringc& CDataStream::GetDictString() {
    if (!m_hasDictionary) {
        const int length = ReadInt();
        if (length > 0) {
            Consume(length);
        }
        return EmptyString();
    }
    const int index = ReadDictionaryIndex();
    if (m_wide || index < 0 || index >= static_cast<int>(m_dictionary.size())) {
        return EmptyString();
    }
    // The reference points into m_dictionary: it ends with ClearDictionary and may end when an
    // added entry makes the vector move.
    return m_dictionary[static_cast<std::size_t>(index)];
}

const stringw& CDataStream::GetWideDictString(int index) const {
    if (index < 0 || index >= static_cast<int>(m_wideDictionary.size())) {
        return EmptyWideString();
    }
    return m_wideDictionary[static_cast<std::size_t>(index)];
}

void CDataStream::SkipByte() {
    Consume(1);
}

void CDataStream::SkipBlock() {
    // Taken before ReadUShort moves the position. The 3 covers the two length bytes and the end
    // marker: a block at 10 with 5 bytes of content ends at 18.
    const std::int64_t start = m_position;
    const std::int64_t end = start + ReadUShort() + 3;
    if (end > m_size) {
        MarkOverrun();
        return;
    }
    m_position = static_cast<int>(end);
}

// --- Writing ----------------------------------------------------------------------------------------

bool CDataStream::Grow(std::int64_t end) {
    if (end > INT_MAX) {
        m_writeError = true;
        return false;
    }
    // Doubling the needed end keeps the number of copies low in a long run of small writes: an end
    // of 100 gives 200 bytes. The cap keeps the length within an int.
    const std::int64_t capacity = std::min<std::int64_t>(2 * end, INT_MAX);
    char* buffer = new (std::nothrow) char[static_cast<std::size_t>(capacity)]();
    // The old buffer is still in place, so what was written so far survives a failed growth.
    if (buffer == nullptr) {
        m_writeError = true;
        return false;
    }
    if (m_data != nullptr) {
        std::memcpy(buffer, m_data, static_cast<std::size_t>(m_bufferLength));
        delete[] m_data;
    }
    m_data = buffer;
    m_bufferLength = static_cast<int>(capacity);
    return true;
}

char* CDataStream::Claim(int n) {
    // Borrowed memory is never written or freed here; the write is dropped without setting
    // m_writeError.
    if (!m_owned) {
        return nullptr;
    }
    // Summed in 64 bits, so that Grow can detect an end beyond INT_MAX.
    const std::int64_t end = static_cast<std::int64_t>(m_position) + n;
    if (end > m_bufferLength && !Grow(end)) {
        return nullptr;
    }
    // Taken after Grow, which may have replaced the buffer. For the same reason the returned
    // pointer holds only until the next growth.
    char* bytes = m_data + m_position;
    m_position = static_cast<int>(end);
    // The size only rises, so patching an earlier field does not cut off the data behind it.
    m_size = std::max(m_size, m_position);
    return bytes;
}

bool CDataStream::Reserve(int n) {
    if (!m_owned || n < 0) {
        return false;
    }
    // Makes room ahead of the writes without moving the position or the size.
    const std::int64_t end = static_cast<std::int64_t>(m_position) + n;
    return end <= m_bufferLength || Grow(end);
}

void CDataStream::WriteByteValue(std::uint8_t value) {
    if (char* bytes = Claim(1)) {
        *bytes = static_cast<char>(value);
    }
}

void CDataStream::WriteBigEndian16(std::uint16_t value) {
    if (char* bytes = Claim(2)) {
        // The value 0x1234 is stored as the bytes 12 34.
        const std::uint16_t swapped = __builtin_bswap16(value);
        std::memcpy(bytes, &swapped, 2);
    }
}

void CDataStream::WriteBigEndian32(std::uint32_t value) {
    if (char* bytes = Claim(4)) {
        StoreBigEndian32(bytes, value);
    }
}

void CDataStream::WriteVector3(float x, float y, float z) {
    WriteFloat(x);
    WriteFloat(y);
    WriteFloat(z);
}

void CDataStream::WriteQuaternion(float x, float y, float z, float w) {
    WriteFloat(x);
    WriteFloat(y);
    WriteFloat(z);
    WriteFloat(w);
}

void CDataStream::WriteBytes(const void* source, int n) {
    if (n <= 0) {
        return;
    }
    if (char* bytes = Claim(n)) {
        std::memcpy(bytes, source, static_cast<std::size_t>(n));
    }
}

void CDataStream::WriteString(std::string_view text) {
    if (m_hasDictionary) {
        if (!m_wide) {
            // Only the index goes into the data; the text itself waits in the dictionary until
            // WriteDictionary.
            WriteInt(AddDictString(text));
            return;
        }
        // Widened before the search, so that it is compared with entries in the same form.
        stringw wide(text.size(), L'\0');
        std::transform(text.begin(), text.end(), wide.begin(),
                       [](char c) { return static_cast<wchar_t>(WidenCharacter(c)); });
        WriteInt(AddWideDictString(wide));
        return;
    }
    if (!m_owned) {
        return;
    }
    // Four bytes per character plus the 4-byte length must fit in an int.
    if (text.size() > static_cast<std::size_t>((INT_MAX - 4) / 4)) {
        m_writeError = true;
        return;
    }
    const int length = 4 * static_cast<int>(text.size());
    // Length and characters are claimed together, so a failure leaves no half-written string: "ab"
    // takes 4 + 8 = 12 bytes.
    char* bytes = Claim(4 + length);
    if (bytes == nullptr) {
        return;
    }
    StoreBigEndian32(bytes, static_cast<std::uint32_t>(length));
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The characters are little-endian although the length before them is big-endian;
        // ReadInlineString expects this mix.
        StoreLittleEndian32(bytes + 4 + 4 * i, WidenCharacter(text[i]));
    }
}

// --- Dictionary -------------------------------------------------------------------------------------

void CDataStream::WriteHeader(bool wide) {
    m_hasDictionary = true;
    m_wide = wide;
    // The header sits at the very start, so it must be written before any value or it would
    // overwrite the first ones.
    m_position = 0;
    WriteBytes(kDictionaryMagic, 4);
    WriteInt(-1); // the table's offset, patched by WriteDictionary
    WriteByteValue(wide ? 1 : 0);
}

void CDataStream::WriteDictionary() {
    // The table begins at the current position, which must therefore be the end of the data.
    const int tableStart = m_position;
    // The offset field follows the 4 magic bytes.
    m_position = 4;
    WriteInt(tableStart);
    m_position = tableStart;

    if (m_wide) {
        WriteCount(static_cast<int>(m_wideDictionary.size()));
        for (const stringw& entry : m_wideDictionary) {
            if (entry.size() > static_cast<std::size_t>(INT_MAX / 4)) {
                m_writeError = true;
                break;
            }
            // The length counts bytes, not characters: a wide entry of 3 characters stores 12, a
            // narrow one stores 3.
            const int length = 4 * static_cast<int>(entry.size());
            WriteCount(length);
            char* bytes = Claim(length);
            if (bytes == nullptr) {
                break;
            }
            for (std::size_t i = 0; i < entry.size(); ++i) {
                StoreLittleEndian32(bytes + 4 * i, static_cast<std::uint32_t>(entry[i]));
            }
        }
    } else {
        WriteCount(static_cast<int>(m_dictionary.size()));
        for (const stringc& entry : m_dictionary) {
            WriteCount(static_cast<int>(entry.size()));
            WriteBytes(entry.data(), static_cast<int>(entry.size()));
        }
    }
    // Also ends dictionary mode, so a string written after this goes inline.
    ClearDictionary();
}

int CDataStream::GetDataEnd() const {
    if (m_size < kHeaderSize || std::memcmp(m_data, kDictionaryMagic, 4) != 0) {
        return m_size;
    }
    // Put together byte by byte, as this const method cannot move the read position: 00 00 01 00
    // gives 256.
    const auto* offset = reinterpret_cast<const unsigned char*>(m_data + 4);
    const auto tableOffset =
        static_cast<int32_t>(static_cast<uint32_t>(offset[0]) << 24 | static_cast<uint32_t>(offset[1]) << 16 |
                             static_cast<uint32_t>(offset[2]) << 8 | offset[3]);
    // The -1 of a header whose offset was never patched fails the first test, and the data then
    // counts as empty.
    return tableOffset >= kHeaderSize && tableOffset <= m_size ? tableOffset : kHeaderSize;
}

void CDataStream::ReadHeader() {
    m_position = 0;
    if (m_size < 4 || std::memcmp(m_data, kDictionaryMagic, 4) != 0) {
        // Without the magic the stream is plain: values start at 0 and strings are inline.
        m_hasDictionary = false;
        return;
    }
    m_hasDictionary = true;
    if (m_size < kHeaderSize) {
        MarkOverrun();
        return;
    }
    m_position = 4;
    const int tableOffset = ReadInt();
    m_wide = ReadByteValue() != 0;

    // The table lies after the header and its count must fit before the end.
    if (tableOffset < kHeaderSize || tableOffset > m_size - 4) {
        m_overrun = true;
        // The values can still be read, but the dictionary gains no entries.
        m_position = kHeaderSize;
        return;
    }
    m_position = tableOffset;
    int count = ReadInt();
    // Every entry takes at least its 4-byte length, which caps what the data can hold.
    const int maxEntries = (m_size - m_position) / 4;
    // With 40 bytes left at most 10 entries fit, which also bounds the memory reserved for them.
    if (count > maxEntries) {
        m_overrun = true;
        count = maxEntries;
    }
    if (count > 0) {
        if (m_wide) {
            ReadWideEntries(count);
        } else {
            ReadNarrowEntries(count);
        }
    }
    // Back from the table to the first value.
    m_position = kHeaderSize;
}

void CDataStream::ReadNarrowEntries(int count) {
    m_dictionary.reserve(m_dictionary.size() + static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const char* lengthBytes = Consume(4);
        if (lengthBytes == nullptr) {
            return;
        }
        const int length = static_cast<int>(LoadBigEndian32(lengthBytes));
        if (length <= 0) {
            // An empty entry still takes its place, or the indices of all later ones would shift.
            m_dictionary.emplace_back();
            continue;
        }
        const char* bytes = Consume(length);
        if (bytes == nullptr) {
            // A table cut short keeps the entries read so far.
            return;
        }
        m_dictionary.emplace_back(bytes, static_cast<std::size_t>(length));
    }
}

void CDataStream::ReadWideEntries(int count) {
    for (int i = 0; i < count; ++i) {
        const char* lengthBytes = Consume(4);
        if (lengthBytes == nullptr) {
            return;
        }
        const int length = static_cast<int>(LoadBigEndian32(lengthBytes));
        stringw& entry = m_wideDictionary.emplace_back();
        if (length <= 0) {
            continue;
        }
        const char* bytes = Consume(length);
        if (bytes == nullptr) {
            // The entry was added before its bytes were known to exist, so it is taken out again.
            m_wideDictionary.pop_back();
            return;
        }
        entry.resize(static_cast<std::size_t>(length / 4));
        for (std::size_t c = 0; c < entry.size(); ++c) {
            entry[c] = static_cast<wchar_t>(LoadLittleEndian32(bytes + 4 * c));
        }
    }
}

void CDataStream::ClearDictionary() {
    if (m_wide) {
        m_wideDictionary.clear();
    } else {
        m_dictionary.clear();
    }
    m_hasDictionary = false;
}

int CDataStream::AddDictString(std::string_view text) {
    return IndexOrAppend(m_dictionary, text);
}

int CDataStream::AddWideDictString(std::wstring_view text) {
    return IndexOrAppend(m_wideDictionary, text);
}

// --- Blocks and padding -----------------------------------------------------------------------------

void CDataStream::BeginBlock() {
    // Kept as a stack, so blocks may be nested; EndBlock closes the innermost one.
    m_blockStarts.push_back(m_position);
    WriteBigEndian16(0xFFFF); // the content length, patched by EndBlock
}

void CDataStream::EndBlock() {
    if (m_blockStarts.empty()) {
        m_writeError = true;
        return;
    }
    const int start = m_blockStarts.back();
    m_blockStarts.pop_back();
    const int end = m_position;
    // The 2 is the length field itself: a start of 10 and an end of 17 give 5 bytes of content.
    const std::int64_t length = static_cast<std::int64_t>(end) - start - 2;
    // The length field holds 16 bits: a longer block cannot be skipped correctly, so the stream is
    // marked unfit to save rather than given a wrong length.
    if (length < 0 || length > kMaxBlockContent) {
        m_writeError = true;
    } else {
        // Steps back to fill in the length, then returns to the end so that the marker follows the
        // content.
        m_position = start;
        WriteBigEndian16(static_cast<std::uint16_t>(length));
        m_position = end;
    }
    WriteByteValue(kBlockEnd);
}

// The zeros go after the data, where sealing needs them; the position ends at the new size.
void CDataStream::PadTo8() {
    if (!m_owned || m_size % 8 == 0) {
        return;
    }
    // Rounds up to the next multiple of 8: a size of 13 becomes 16, with 3 zeros added.
    const std::int64_t padded = (static_cast<std::int64_t>(m_size) + 7) / 8 * 8;
    // Claim works from the position, which may be elsewhere after a patch or a seek.
    m_position = m_size;
    const int zeros = static_cast<int>(padded - m_size);
    if (char* bytes = Claim(zeros)) {
        std::memset(bytes, 0, static_cast<std::size_t>(zeros));
    }
}
