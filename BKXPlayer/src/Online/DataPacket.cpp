/*
 * Builds and parses message bytes through virtual cursors, so the same field code serves both
 * packet models. Each add goes through AddBytes, which asks the model for room, copies and
 * advances the write cursor; each get checks the bytes left before it moves the read cursor. In
 * DefaultDataPacket the cursors are separate and the write cursor is also the length. In
 * DataPacketLobby one cursor does both jobs, so a packet is either written and finalized, or
 * filled by setData and read from the start.
 */
#include "BKXPlayer/src/Online/DataPacket.h"

#include "BKXPlayer/src/Online/XPApi.h"

#include <cstring>

namespace {

// The lobby buffer doubles from 4096 bytes, so it can reach exactly this size and its positions
// still fit an int.
constexpr int kMaxBufferBytes = 1 << 30;

uint32_t ReadBigEndian(const char* at, int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        // The cast to an unsigned byte stops a char such as FF from being sign-extended and
        // overwriting the higher bytes.
        value = value << 8 | static_cast<uint8_t>(at[i]);
    }
    return value;
}

} // namespace

// Reserve comes first because it may reallocate the buffer. The cursor is a reference to the
// packet's own member, so adding to it moves the packet. With null bytes the cursor still
// advances, and the skipped bytes keep what the buffer held, zeros if never written.
int DataPacket::AddBytes(const void* bytes, int count) {
    if (!Reserve(count)) {
        return 0;
    }
    int& cursor = WriteCursor();
    if (bytes != nullptr && count > 0) {
        std::memcpy(m_buffer.data() + cursor, bytes, static_cast<size_t>(count));
    }
    cursor += count;
    return 1;
}

int DataPacket::addByte(int value) {
    const char byte = static_cast<char>(value);
    return AddBytes(&byte, 1);
}

int DataPacket::getByte(char& out) {
    out = 0;
    if (!Remains(1)) {
        return 0;
    }
    out = m_buffer[static_cast<size_t>(ReadCursor()++)];
    return 1;
}

// Shifting the unsigned bits gives the same layout for negative values. 258 is stored as 00 00 01
// 02, and by addIntLE as 02 01 00 00.
int DataPacket::addInt(int value) {
    const uint32_t bits = static_cast<uint32_t>(value);
    const char bytes[4] = {static_cast<char>(bits >> 24), static_cast<char>(bits >> 16), static_cast<char>(bits >> 8),
                           static_cast<char>(bits)};
    return AddBytes(bytes, 4);
}

int DataPacket::getInt(int& out) {
    out = 0;
    if (!Remains(4)) {
        return 0;
    }
    out = static_cast<int>(ReadBigEndian(m_buffer.data() + ReadCursor(), 4));
    ReadCursor() += 4;
    return 1;
}

int DataPacket::addIntLE(int value) {
    const uint32_t bits = static_cast<uint32_t>(value);
    const char bytes[4] = {static_cast<char>(bits), static_cast<char>(bits >> 8), static_cast<char>(bits >> 16),
                           static_cast<char>(bits >> 24)};
    return AddBytes(bytes, 4);
}

int DataPacket::getIntLE(int& out) {
    out = 0;
    if (!Remains(4)) {
        return 0;
    }
    const char* at = m_buffer.data() + ReadCursor();
    const char reversed[4] = {at[3], at[2], at[1], at[0]};
    out = static_cast<int>(ReadBigEndian(reversed, 4));
    ReadCursor() += 4;
    return 1;
}

int DataPacket::addShort(short value) {
    const uint16_t bits = static_cast<uint16_t>(value);
    const char bytes[2] = {static_cast<char>(bits >> 8), static_cast<char>(bits)};
    return AddBytes(bytes, 2);
}

int DataPacket::getShort(short& out) {
    out = 0;
    if (!Remains(2)) {
        return 0;
    }
    out = static_cast<short>(ReadBigEndian(m_buffer.data() + ReadCursor(), 2));
    ReadCursor() += 2;
    return 1;
}

// The base versions of the string and blob methods write nothing and answer 0. Each packet model
// overrides just the formats it supports, so using another one fails without changing the packet.
int DataPacket::addByteLenString(const char*, unsigned char) {
    return 0;
}

int DataPacket::getByteLenString(std::string& out, unsigned char& length) {
    out.clear();
    length = 0;
    return 0;
}

int DataPacket::addByteLenWideString(const wchar_t*, unsigned char) {
    return 0;
}

int DataPacket::getByteLenWideString(std::wstring& out, unsigned char& count) {
    out.clear();
    count = 0;
    return 0;
}

int DataPacket::addQueryString(const char*, short) {
    return 0;
}

int DataPacket::addShortLenString(const char*, short) {
    return 0;
}

int DataPacket::getShortLenString(std::string& out, short& length) {
    out.clear();
    length = 0;
    return 0;
}

int DataPacket::addBlob(const char*, short) {
    return 0;
}

int DataPacket::getBlob(std::string& out, short& length) {
    out.clear();
    length = 0;
    return 0;
}

int DataPacket::addPacket(const DataPacket* other) {
    if (other == nullptr) {
        return 0;
    }
    const int length = other->getLength();
    // Room for the length and the body is reserved together, so a refusal leaves no lone length
    // behind. A lobby packet counts only what finalize or setData has sized.
    if (length < 0 || length > 0xFFFF || !Reserve(2 + length)) {
        XP_API_LOG("addPacket failed : memory leak\n");
        return 0;
    }
    addShort(static_cast<short>(length));
    AddBytes(other->getBuffer(), length);
    return WriteCursor();
}

int DataPacket::getPacket(std::unique_ptr<DataPacket>& out) {
    out.reset();
    short stored = 0;
    if (!getShort(stored)) {
        return 0;
    }
    // Read back as unsigned because lengths above 32767 are negative as a short: 40000 is stored
    // as -25536 and becomes 40000 again here.
    const int length = static_cast<uint16_t>(stored);
    if (!Remains(length)) {
        return 0;
    }
    // The new packet has the same model as this one, and setData leaves it ready to be read from
    // its first byte.
    out = MakeEmpty();
    out->setData(m_buffer.data() + ReadCursor(), length);
    ReadCursor() += length;
    return 1;
}

int DataPacket::serialize(char* out, int& outLength) const {
    const int length = getLength();
    out[0] = static_cast<char>(length >> 8);
    out[1] = static_cast<char>(length);
    std::memcpy(out + 2, getBuffer(), static_cast<size_t>(length));
    outLength = length + 2;
    return outLength;
}

// The answer is the number of bytes used, so a caller can step to a following record: 00 03 and
// three bytes give 5.
int DataPacket::deserialize(const char* in, int inLength) {
    if (in == nullptr || inLength < 2) {
        return -1;
    }
    const int length = static_cast<int>(ReadBigEndian(in, 2));
    if (inLength < length + 2) {
        return -1;
    }
    setData(in + 2, length);
    return length + 2;
}

int DefaultDataPacket::addByteLenString(const char* text, unsigned char length) {
    // Checks prefix and text as one, so a text that does not fit leaves the packet untouched.
    if (!Reserve(1 + length)) {
        return 0;
    }
    addByte(length);
    return AddBytes(text, length);
}

int DefaultDataPacket::getByteLenString(std::string& out, unsigned char& length) {
    out.clear();
    char stored = 0;
    if (!getByte(stored)) {
        length = 0;
        return 0;
    }
    length = static_cast<unsigned char>(stored);
    // On this failure length keeps the announced count while out stays empty, so the return value
    // has to be checked.
    if (!Remains(length)) {
        return 0;
    }
    out.assign(m_buffer.data() + ReadCursor(), length);
    ReadCursor() += length;
    return 1;
}

// Each character takes four little-endian bytes whatever the platform's wchar_t size, so 255
// characters need 1021 bytes with the count.
int DefaultDataPacket::addByteLenWideString(const wchar_t* text, unsigned char count) {
    if (!Reserve(1 + 4 * count)) {
        return 0;
    }
    addByte(count);
    for (int i = 0; i < count; ++i) {
        if (text != nullptr) {
            addIntLE(static_cast<int>(text[i]));
        } else {
            AddBytes(nullptr, 4);
        }
    }
    return 1;
}

int DefaultDataPacket::getByteLenWideString(std::wstring& out, unsigned char& count) {
    out.clear();
    char stored = 0;
    if (!getByte(stored)) {
        count = 0;
        return 0;
    }
    count = static_cast<unsigned char>(stored);
    // Checking all the characters at once means no getIntLE in the loop can run short.
    if (!Remains(4 * count)) {
        return 0;
    }
    for (int i = 0; i < count; ++i) {
        int character = 0;
        getIntLE(character);
        out.push_back(static_cast<wchar_t>(character));
    }
    return 1;
}

void DefaultDataPacket::setData(const char* data, int length) {
    // The buffer never grows in this model, so data beyond 4096 bytes is cut off.
    const int kept = length < 0 ? 0 : (length > kInitialBytes ? kInitialBytes : length);
    if (data != nullptr && kept > 0) {
        std::memcpy(m_buffer.data(), data, static_cast<size_t>(kept));
    }
    m_length = kept;
    m_readPosition = 0;
}

// Sums are made in size_t so that they cannot overflow an int, and the cap is tested before the
// loop, which bounds the doubling. At position 4090, 20 more bytes need 4110, so the buffer grows
// to 8192. Growth can move the buffer, so a pointer from getBuffer must not be kept across an add.
bool DataPacketLobby::Reserve(int count) {
    if (count < 0) {
        return false;
    }
    size_t capacity = m_buffer.size();
    const size_t needed = static_cast<size_t>(m_position) + static_cast<size_t>(count);
    if (needed > static_cast<size_t>(kMaxBufferBytes)) {
        return false;
    }
    while (capacity < needed) {
        capacity *= 2;
    }
    m_buffer.resize(capacity, '\0');
    return true;
}

// Writes the bytes with no length before them, so a reader has to know the size by other means.
int DataPacketLobby::addQueryString(const char* bytes, short length) {
    if (bytes == nullptr || length <= 0) {
        return 0;
    }
    return AddBytes(bytes, length);
}

int DataPacketLobby::addShortLenString(const char* text, short length) {
    if (text == nullptr || length <= 0 || !Reserve(2 + length)) {
        return 0;
    }
    addShort(length);
    return AddBytes(text, length);
}

int DataPacketLobby::getShortLenString(std::string& out, short& length) {
    out.clear();
    if (!getShort(length)) {
        return 0;
    }
    // An empty text counts as a failure here, matching addShortLenString, which refuses to write
    // one.
    if (length <= 0 || !Remains(length)) {
        return 0;
    }
    out.assign(m_buffer.data() + m_position, static_cast<size_t>(length));
    m_position += length;
    return 1;
}

// Unlike a short-length string, a blob may be empty: null bytes or a negative length are written
// as length 0, and getBlob answers 1 for it.
int DataPacketLobby::addBlob(const char* bytes, short length) {
    const short kept = bytes == nullptr || length < 0 ? 0 : length;
    if (!Reserve(2 + kept)) {
        return 0;
    }
    addShort(kept);
    return AddBytes(bytes, kept);
}

int DataPacketLobby::getBlob(std::string& out, short& length) {
    out.clear();
    short stored = 0;
    if (!getShort(stored) || stored < 0 || !Remains(stored)) {
        length = 0;
        return 0;
    }
    length = stored;
    out.assign(m_buffer.data() + m_position, static_cast<size_t>(stored));
    m_position += stored;
    return 1;
}

// Call it after the last add, while the cursor still marks the end of the message. The header
// leaves out its own two bytes, but getLength includes them: at position 12 it holds 00 0A and the
// length is 12.
void DataPacketLobby::finalize() {
    m_size = m_position;
    const int following = m_position - 2;
    m_buffer[0] = static_cast<char>(following >> 8);
    m_buffer[1] = static_cast<char>(following);
}

void DataPacketLobby::setData(const char* data, int length) {
    const int kept = length < 0 ? 0 : length;
    // Rewound before Reserve, which counts from the cursor. Reading then starts at offset 0, as
    // received data has no length header.
    m_position = 0;
    Reserve(kept);
    if (data != nullptr && kept > 0) {
        std::memcpy(m_buffer.data(), data, static_cast<size_t>(kept));
    }
    m_size = kept;
}

void DataPacketLobby::InitMessage(int type) {
    addByte(1);
    addByte(2);
    addInt(type);
}

// Reads the four bytes at the cursor, so the 01 02 in front of the type must already have been
// consumed. It moves past the type, and answers 0 if too few bytes remain.
int DataPacketLobby::GetMessageType() {
    int type = 0;
    getInt(type);
    return type;
}

// This form has just a two-byte type after the header, without the 01 02 that InitMessage writes.
void DataPacketLobby::InitMMOMessage(short type) {
    addShort(type);
}

int DataPacketLobby::GetMMOMessageType() {
    short type = 0;
    getShort(type);
    return type;
}
