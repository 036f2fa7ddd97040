#pragma once

#include "vantor/core/SAllocator.h"
#include "vantor/core/stringc.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <vector>

// The in-memory stream through which every game data file and every save is read and written.
//
// Numbers are big-endian; a float travels as its 32 bits. A stream may start with a "DICT" header
// (the four characters, the 32-bit offset of the string table, a wide-strings byte) and then holds
// strings as 32-bit indices into that table, which follows the data; without a header strings are
// written inline as a 32-bit byte count and one 32-bit little-endian character per byte.
// Blocks are a 16-bit content length, the content and the end byte 0x55, so readers can skip them.
//
// Reads never pass the size: a read that would gives zeros (or an empty string), leaves the position
// at the size and sets a sticky overrun flag that loaders test once they are done. Counts read from
// the data are capped by the bytes that remain before anything is allocated for them.
//
// A stream either owns its buffer (it grows it and frees it) or is a read-only view over memory that
// stays the caller's; writes on a view do nothing at all.
class CDataStream {
public:
    // An owned, growable stream with room for the given number of bytes.
    explicit CDataStream(int capacity);
    // Wraps memory of the given length. Writable: the stream takes the memory over (it must come from
    // operator new[]) and may grow it. Not writable: a read-only view; the memory stays the caller's.
    CDataStream(char* memory, int length, bool writable)
        : m_data(memory), m_bufferLength(memory != nullptr && length > 0 ? length : 0), m_size(m_bufferLength),
          m_owned(writable) {}
    ~CDataStream() {
        if (m_owned) {
            delete[] m_data;
        }
    }

    CDataStream(const CDataStream&) = delete;
    CDataStream& operator=(const CDataStream&) = delete;

    // --- The buffer ---------------------------------------------------------------------------------

    char* GetData() { return m_data; }
    const char* GetData() const { return m_data; }
    // Bytes that may be written before the buffer grows; 0 for a read-only view.
    int GetCapacity() const { return m_owned ? m_bufferLength : 0; }
    bool IsReadOnly() const { return !m_owned; }
    // End of the data: the wrapped length, else the highest position any write reached.
    int GetSize() const { return m_size; }
    // Sets the end of the data, kept within the buffer (the save reader fills the buffer after Reserve).
    void SetSize(int size);
    int GetPosition() const { return m_position; }
    // Callers jump back to patch placeholders and forward to skip records. A negative position is
    // taken as the end of the data and counts as an overrun.
    void SetPosition(int position);
    // True once a read wanted bytes past the size, or the data announced more than it holds.
    bool HasOverrun() const { return m_overrun; }
    // Forgets an overrun of earlier data: for a stream whose data is replaced whole (the save reader fills
    // one stream with each copy of a save it tries).
    void ClearOverrun() { m_overrun = false; }
    // Ends reading as a read past the end does: the position goes to the end and the overrun flag is
    // set. For readers that meet data they cannot step over (a record of unknown length), so that
    // nothing after it is read out of step.
    void MarkUnreadable() { MarkOverrun(); }
    // True once a write could not be represented: a block over 65,535 bytes, or a buffer over 2 GiB.
    // Such a stream must not be saved.
    bool HasWriteError() const { return m_writeError; }

    // --- Reading ------------------------------------------------------------------------------------

    void ReadBool(bool* out) { *out = ReadByteValue() != 0; }
    void ReadBool(unsigned char* out) { *out = ReadByteValue() != 0 ? 1 : 0; }
    signed char ReadByte() { return static_cast<signed char>(ReadByteValue()); }
    void ReadByte(char* out) { *out = static_cast<char>(ReadByteValue()); }
    void ReadByte(signed char* out) { *out = static_cast<signed char>(ReadByteValue()); }
    void ReadByte(unsigned char* out) { *out = ReadByteValue(); }
    short ReadShort() { return static_cast<short>(ReadBigEndian16()); }
    void ReadShort(short* out) { *out = ReadShort(); }
    unsigned short ReadUShort() { return ReadBigEndian16(); }
    void ReadUShort(unsigned short* out) { *out = ReadUShort(); }
    int ReadInt() { return static_cast<int>(ReadBigEndian32()); }
    void ReadInt(int* out) { *out = ReadInt(); }
    float ReadFloat() { return std::bit_cast<float>(ReadBigEndian32()); }
    void ReadFloat(float* out) { *out = ReadFloat(); }
    // A list or table count that is to be followed by elements of at least elementBytes bytes each:
    // a negative count, or one that the remaining bytes cannot hold, reads as 0 and counts as an overrun.
    int ReadCount(int elementBytes);

    // Grouped reads: fixed-size fields (bool, char, signed and unsigned char, short, unsigned short,
    // int, unsigned int, float) in stream order, each as its single read gives it, with one bound check
    // for the whole group. Near the end the group is read field by field, so the fields past the end
    // read as zeros and set the overrun flag exactly as single reads do.
    template <class... T> void ReadFields(T&... fields) {
        constexpr int n = (0 + ... + FieldBytes<T>());
        // Tested here rather than through TakeFixed's null, which would cost a second branch.
        if (m_position <= m_size - n) [[likely]] {
            const char* bytes = m_data + static_cast<unsigned>(m_position);
            m_position += n;
            (DecodeField(bytes, fields), ...);
        } else {
            (ReadField(fields), ...);
        }
    }
    // The next n bytes, the position moved past them, for a caller that decodes a group of fixed
    // fields itself with DecodeField; null, with nothing changed, when fewer remain: the caller then
    // reads the group field by field, so the end behaves as for single reads.
    const char* TakeFixed(int n) {
        if (m_position > m_size - n) [[unlikely]] {
            return nullptr;
        }
        const char* bytes = m_data + static_cast<unsigned>(m_position);
        m_position += n;
        return bytes;
    }
    // The bytes a grouped field takes in the stream.
    template <class T> static constexpr int FieldBytes() {
        static_assert(kIsGroupField<T>, "not a fixed-size stream field");
        return std::is_same_v<T, bool> ? 1 : static_cast<int>(sizeof(T));
    }
    // Decodes one field from bytes taken with TakeFixed and moves past it.
    template <class T> static void DecodeField(const char*& bytes, T& field) {
        static_assert(kIsGroupField<T>, "not a fixed-size stream field");
        if constexpr (std::is_same_v<T, bool>) {
            field = *bytes != 0;
        } else if constexpr (sizeof(T) == 1) {
            field = static_cast<T>(*bytes);
        } else if constexpr (sizeof(T) == 2) {
            std::uint16_t raw;
            std::memcpy(&raw, bytes, 2);
            field = static_cast<T>(__builtin_bswap16(raw));
        } else {
            std::uint32_t raw;
            std::memcpy(&raw, bytes, 4);
            field = std::bit_cast<T>(__builtin_bswap32(raw));
        }
        bytes += FieldBytes<T>();
    }

    // Vectors and quaternions travel as their float components in the order their types keep them.
    void ReadVector3(float* x, float* y, float* z);
    // Three floats into a four-component vector whose fourth component becomes 0.
    void ReadVector3W0(float* xyzw);
    void ReadQuaternion(float* xyzw);

    // Copies n bytes; past the end the destination is zero-filled.
    void ReadBytes(void* destination, int n);
    void ReadString(vantor::core::stringc* out);
    // With a narrow dictionary, the entry of the next index by reference (valid until the dictionary is
    // cleared; empty outside the table). Otherwise the index or inline string is consumed and the
    // empty string answered.
    const vantor::core::stringc& GetDictString();
    const vantor::core::stringw& GetWideDictString(int index) const;

    void SkipByte();
    // Skips a whole block from its length field: length, content and end byte.
    void SkipBlock();
    // The first data byte after a dictionary header.
    void RewindToData() { m_position = kHeaderSize; }
    void SeekToEnd() { m_position = m_size; }

    // --- Writing ------------------------------------------------------------------------------------
    // Each writes at the position, grows an owned buffer as needed and raises the size to the position.

    void WriteBool(bool value) { WriteByteValue(value ? 1 : 0); }
    void WriteByte(int value) { WriteByteValue(static_cast<std::uint8_t>(value)); }
    void WriteSByte(signed char value) { WriteByteValue(static_cast<std::uint8_t>(value)); }
    void WriteUByte(unsigned char value) { WriteByteValue(value); }
    void WriteShort(short value) { WriteBigEndian16(static_cast<std::uint16_t>(value)); }
    void WriteUShort(unsigned short value) { WriteBigEndian16(value); }
    void WriteInt(int value) { WriteBigEndian32(static_cast<std::uint32_t>(value)); }
    void WriteCount(int value) { WriteBigEndian32(static_cast<std::uint32_t>(value)); }
    void WriteFloat(float value) { WriteBigEndian32(std::bit_cast<std::uint32_t>(value)); }
    void WriteFloatValue(float value) { WriteFloat(value); }
    void WriteVector3(float x, float y, float z);
    void WriteVector3f(float x, float y, float z) { WriteVector3(x, y, z); }
    void WriteQuaternion(float x, float y, float z, float w);
    void WriteBytes(const void* source, int n);
    void WriteString(std::string_view text);

    // Makes room for n bytes at the position; false on a read-only view or when no room can be had.
    bool Reserve(int n);

    // --- Dictionary, blocks and padding ---------------------------------------------------------------

    // Starts a dictionary stream at position 0; strings written from now on are dictionary indices.
    void WriteHeader(bool wide);
    // Writes the string table at the position, patches its offset into the header and empties the
    // dictionary; strings written after it are inline again.
    void WriteDictionary();
    // Loads the dictionary of a "DICT" stream and moves to its first data byte; any other stream is
    // read as plain data from byte 0.
    void ReadHeader();
    // Where the data ends: the string table's offset in a "DICT" stream (the table follows the data),
    // the size in any other. A reader past it has read the table as data: its data is cut short.
    int GetDataEnd() const;
    void ClearDictionary();
    // Index of the string in the narrow (or wide) dictionary, added when new; -1 for the empty string
    // and for a string whose first character is NUL.
    int AddDictString(std::string_view text);
    int AddWideDictString(std::wstring_view text);

    void BeginBlock();
    void EndBlock();
    // Zero bytes after the data up to a size that is a multiple of 8 (before sealing a save); the
    // position ends at the new size.
    void PadTo8();

private:
    template <class T>
    static constexpr bool kIsGroupField =
        std::is_same_v<T, bool> || std::is_same_v<T, char> || std::is_same_v<T, signed char> ||
        std::is_same_v<T, unsigned char> || std::is_same_v<T, short> || std::is_same_v<T, unsigned short> ||
        std::is_same_v<T, int> || std::is_same_v<T, unsigned int> || std::is_same_v<T, float>;

    // One field of a group read on its own, as the single reads do.
    template <class T> void ReadField(T& field) {
        if constexpr (std::is_same_v<T, bool>) {
            field = ReadByteValue() != 0;
        } else if constexpr (sizeof(T) == 1) {
            field = static_cast<T>(ReadByteValue());
        } else if constexpr (sizeof(T) == 2) {
            field = static_cast<T>(ReadBigEndian16());
        } else {
            field = std::bit_cast<T>(ReadBigEndian32());
        }
    }

    static constexpr int kHeaderSize = 9;
    static constexpr int kMaxBlockContent = 0xFFFF;
    static constexpr std::uint8_t kBlockEnd = 0x55;

    // The next n bytes to read, or null (with the overrun recorded) when fewer remain. n >= 0.
    const char* Consume(int n) {
        if (m_position > m_size - n) [[unlikely]] {
            return MarkOverrun();
        }
        const char* bytes = m_data + m_position;
        m_position += n;
        return bytes;
    }
    std::nullptr_t MarkOverrun() {
        m_overrun = true;
        m_position = m_size;
        return nullptr;
    }

    // The next sizeof(T) bytes as they lie, or zero (with the overrun recorded) when fewer remain.
    template <class T> T ReadRaw() {
        T raw{};
        // Compared this way the bound (size minus a constant) stays in a register across reads.
        if (m_position > m_size - static_cast<int>(sizeof(T))) [[unlikely]] {
            MarkOverrun();
            return raw;
        }
        // The position is never negative: an unsigned index saves the sign extension on every read.
        std::memcpy(&raw, m_data + static_cast<unsigned>(m_position), sizeof(T));
        m_position += static_cast<int>(sizeof(T));
        return raw;
    }
    std::uint8_t ReadByteValue() { return ReadRaw<std::uint8_t>(); }
    std::uint16_t ReadBigEndian16() { return __builtin_bswap16(ReadRaw<std::uint16_t>()); }
    std::uint32_t ReadBigEndian32() { return __builtin_bswap32(ReadRaw<std::uint32_t>()); }
    // The inline form: a 32-bit byte count, then one 32-bit little-endian word per character.
    void ReadInlineString(vantor::core::stringc* out);
    // The 32-bit dictionary index of a string; -1 (the empty string) when the data ends before it.
    int ReadDictionaryIndex();
    void ReadNarrowEntries(int count);
    void ReadWideEntries(int count);

    // Room for n bytes at the position, which then moves past them; null on a view or when no room
    // can be had. The caller fills the bytes.
    char* Claim(int n);
    bool Grow(std::int64_t end);
    void WriteByteValue(std::uint8_t value);
    void WriteBigEndian16(std::uint16_t value);
    void WriteBigEndian32(std::uint32_t value);

    char* m_data = nullptr;
    int m_bufferLength = 0;
    int m_size = 0;
    int m_position = 0;
    std::vector<int, vantor::core::SAllocator<int>> m_blockStarts;
    std::vector<vantor::core::stringc, vantor::core::SAllocator<vantor::core::stringc>> m_dictionary;
    std::vector<vantor::core::stringw, vantor::core::SAllocator<vantor::core::stringw>> m_wideDictionary;
    bool m_hasDictionary = false;
    bool m_wide = true;
    bool m_owned = false;
    bool m_overrun = false;
    bool m_writeError = false;
};
