#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A message of the lobby protocol, built and read field by field: integers big-endian (but for addIntLE),
// strings and blobs behind their length. Every add answers 1 or 0 (addPacket: the new write position, or
// 0); every get answers 1 or 0, and a get that finds too few bytes stores 0 or an empty text and leaves
// the cursor where it was (a length-prefixed read whose content is missing leaves it after the length).
// Two models: DefaultDataPacket (fixed 4096 bytes, its own read cursor) and DataPacketLobby (a buffer
// that doubles as needed, one cursor, the frame's 2-byte length header).
class DataPacket {
public:
    static constexpr int kInitialBytes = 4096;

    DataPacket() = default;
    virtual ~DataPacket() = default;
    DataPacket(const DataPacket&) = delete;
    DataPacket& operator=(const DataPacket&) = delete;

    int addByte(int value);
    int getByte(char& out);
    int addInt(int value);
    int getInt(int& out);
    int addIntLE(int value);
    int getIntLE(int& out);
    int addShort(short value);
    int getShort(short& out);
    virtual int addByteLenString(const char* text, unsigned char length);
    virtual int getByteLenString(std::string& out, unsigned char& length);
    virtual int addByteLenWideString(const wchar_t* text, unsigned char count);
    virtual int getByteLenWideString(std::wstring& out, unsigned char& count);
    virtual int addQueryString(const char* bytes, short length);
    virtual int addShortLenString(const char* text, short length);
    virtual int getShortLenString(std::string& out, short& length);
    virtual int addBlob(const char* bytes, short length);
    virtual int getBlob(std::string& out, short& length);
    // A 16-bit length, then the other packet's bytes.
    int addPacket(const DataPacket* other);
    int getPacket(std::unique_ptr<DataPacket>& out);
    virtual void finalize() {}
    virtual int getLength() const = 0;
    const char* getBuffer() const { return m_buffer.data(); }
    virtual void setData(const char* data, int length) = 0;

    DataPacket* getNext() const { return m_next; }
    void setNext(DataPacket* next) { m_next = next; }
    int getKind() const { return m_kind; }
    void setKind(int kind) { m_kind = kind; }
    int getUserValue() const { return m_userValue; }
    void setUserValue(int value) { m_userValue = value; }
    const std::string& getLabel() const { return m_label; }
    void setLabel(const char* label) { m_label = label == nullptr ? "" : label; }
    bool isKindOneOrThree() const { return m_kind == 1 || m_kind == 3; }
    bool isKindTwo() const { return m_kind == 2; }

    // Writes the 16-bit length and the bytes into out (room for getLength() + 2); answers that count.
    int serialize(char* out, int& outLength) const;
    // Takes a 16-bit-length record from in: its size, or -1 when in holds less.
    int deserialize(const char* in, int inLength);

    virtual void InitMessage(int /*type*/) {}
    virtual int GetMessageType() { return -1; }
    virtual void InitMMOMessage(short /*type*/) {}
    virtual int GetMMOMessageType() { return -1; }

protected:
    // Makes room for count more bytes at the write cursor; false when the packet cannot hold them.
    virtual bool Reserve(int count) = 0;
    virtual int& WriteCursor() = 0;
    virtual int& ReadCursor() = 0;
    // The end of the bytes a read may take.
    virtual int ReadLimit() const = 0;
    virtual std::unique_ptr<DataPacket> MakeEmpty() const = 0;

    int AddBytes(const void* bytes, int count);
    bool Remains(int count) { return count >= 0 && ReadLimit() - ReadCursor() >= count; }

    std::vector<char> m_buffer = std::vector<char>(kInitialBytes, '\0');

private:
    DataPacket* m_next = nullptr;
    int m_kind = 1;
    std::string m_label;
    int m_userValue = 0;
};

// The plain connection's packet: 4096 bytes at most.
class DefaultDataPacket : public DataPacket {
public:
    int addByteLenString(const char* text, unsigned char length) override;
    int getByteLenString(std::string& out, unsigned char& length) override;
    int addByteLenWideString(const wchar_t* text, unsigned char count) override;
    int getByteLenWideString(std::wstring& out, unsigned char& count) override;
    int getLength() const override { return m_length; }
    void setData(const char* data, int length) override;

protected:
    bool Reserve(int count) override { return count >= 0 && m_length + count <= kInitialBytes; }
    int& WriteCursor() override { return m_length; }
    int& ReadCursor() override { return m_readPosition; }
    int ReadLimit() const override { return m_length; }
    std::unique_ptr<DataPacket> MakeEmpty() const override { return std::make_unique<DefaultDataPacket>(); }

private:
    int m_readPosition = 0;
    int m_length = 0;
};

// The lobby protocol's packet: bytes 0-1 hold the frame's length (finalize), then 01 02 and the message
// type (InitMessage). A received frame is given without its length bytes.
class DataPacketLobby : public DataPacket {
public:
    DataPacketLobby() = default;

    int addQueryString(const char* bytes, short length) override;
    int addShortLenString(const char* text, short length) override;
    int getShortLenString(std::string& out, short& length) override;
    int addBlob(const char* bytes, short length) override;
    int getBlob(std::string& out, short& length) override;
    void finalize() override;
    int getLength() const override { return m_size; }
    void setData(const char* data, int length) override;
    void InitMessage(int type) override;
    int GetMessageType() override;
    void InitMMOMessage(short type) override;
    int GetMMOMessageType() override;

    int position() const { return m_position; }

protected:
    bool Reserve(int count) override;
    int& WriteCursor() override { return m_position; }
    int& ReadCursor() override { return m_position; }
    int ReadLimit() const override { return m_size; }
    std::unique_ptr<DataPacket> MakeEmpty() const override { return std::make_unique<DataPacketLobby>(); }

private:
    int m_position = 2;
    int m_size = 0;
};
