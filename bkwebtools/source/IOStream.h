#pragma once

namespace bkf {
class FileStream;
}

namespace bkwt {

// A file over the framework's file stream, which it allocates when constructed.
class IOStream {
public:
    // Open flags of the library.
    static constexpr unsigned kRead = 0x1;
    // Creates a missing file, empties an existing one.
    static constexpr unsigned kWrite = 0x2;
    // The framework's path options: 0x100 the data folder after its search prefixes, else 0x200 the
    // save folder. An absolute path is taken as it is.
    static constexpr unsigned kDataSearchPath = 0x100;
    static constexpr unsigned kSavePath = 0x200;

    // Seek origins (not the C library's order).
    enum Origin : int { kFromCurrent = 0, kFromEnd = 1, kFromStart = 2 };

    IOStream();
    virtual ~IOStream();
    IOStream(const IOStream&) = delete;
    IOStream& operator=(const IOStream&) = delete;

    virtual bool Open(const char* path, unsigned flags);
    virtual bool Close();
    virtual bool IsOpen() const;
    virtual int Read(void* buffer, int length);
    virtual int Write(const void* buffer, int length);
    // 0 on success, -1 for an unknown origin, a closed stream or a refused move.
    virtual int Seek(int offset, int origin);
    virtual int Tell();
    virtual int GetSize() const;
    virtual bool IsFileStream() const { return true; }

    // The framework's flags for the library's.
    static unsigned FrameworkFlags(unsigned flags);

private:
    bkf::FileStream* m_stream = nullptr;
};

} // namespace bkwt
