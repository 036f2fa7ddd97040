#pragma once

#include <dirent.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace bkf {

// The application's file-system service: its four base directories, the resolution of a path and
// a set of location flags into a platform path, path normalisation, directory listing, and the
// platform part's existence test, directory creation and file copying.
class Fs {
public:
    static constexpr std::size_t kPathSize = 1024;
    static constexpr std::size_t kNameSize = 64;

    // Listing flags.
    static constexpr uint32_t kListDirectories = 0x80;
    static constexpr uint32_t kListFiles = 0x100;
    static constexpr uint32_t kListHidden = 0x200;
    // The location field: which base directory a relative path belongs to. A field of another value
    // means the private data directory when kLocationPrivate is set, no base directory otherwise.
    static constexpr uint32_t kLocationMask = 0x3C00;
    static constexpr uint32_t kLocationData = 0;
    static constexpr uint32_t kLocationSave = 0x400;
    static constexpr uint32_t kLocationDataSearch = 0x800; // the data directory, after the search prefixes
    static constexpr uint32_t kLocationTemp = 0xC00;
    static constexpr uint32_t kLocationPrivate = 0x2000;
    static constexpr uint32_t kLocationNone = 0x1000; // the path as given

    // The platform part.
    class Impl {
    public:
        explicit Impl(Fs* owner) : m_owner(owner) {}
        virtual ~Impl() = default;
        Impl(const Impl&) = delete;
        Impl& operator=(const Impl&) = delete;

        // Creates the directory (platform path) with access mode 0775; true on success.
        virtual bool MakeDirectory(const char* path);
        // True when the platform can read the path's status.
        virtual bool Exists(const char* path) const;
        // Copies the source (opened with its flags plus read) to the destination (its flags plus
        // write, truncate and create). The copy is written to a temporary file beside the destination
        // and renamed over it only when every read and write succeeded, so a failed copy leaves the
        // destination as it was. True on success.
        virtual bool CopyFile(const char* source, uint32_t sourceFlags, const char* destination,
                              uint32_t destinationFlags);

        Fs* GetOwner() const { return m_owner; }

    private:
        Fs* m_owner;
    };

    // One directory-listing cursor and its current entry.
    struct FindData {
        FindData() = default;
        ~FindData();
        FindData(const FindData&) = delete;
        FindData& operator=(const FindData&) = delete;

        // Error codes.
        static constexpr int kErrorNone = 0;
        static constexpr int kErrorCannotOpen = 2;
        static constexpr int kErrorPathTooLong = 14;

        char name[kNameSize] = {};     // at most 63 characters kept
        char fullPath[kPathSize] = {}; // the directory joined with the name
        int64_t modificationTime = 0;  // seconds since the platform's epoch
        int64_t accessTime = 0;        // seconds since the platform's epoch
        uint32_t size = 0;             // low 32 bits of the size in bytes
        bool directory = false;
        bool hidden = false; // never set on this platform
        int error = kErrorNone;
        char pattern[kPathSize] = {}; // the path given to FindFirst
        uint32_t flags = 0;           // after resolution

        // The open directory.
        DIR* handle = nullptr;
        char directoryPath[kPathSize] = {};
    };

    Fs();  // empty directories; the global object points at this service
    ~Fs(); // the global object stops pointing at it
    Fs(const Fs&) = delete;
    Fs& operator=(const Fs&) = delete;

    // Null is ignored. The save path also sets the private data directory, its "__data__".
    void SetDataPath(const char* path);
    void SetSavePath(const char* path);
    void SetTempPath(const char* path);

    const char* GetDataPath() const { return m_dataPath; }
    const char* GetSavePath() const { return m_savePath; }
    const char* GetTempPath() const { return m_tempPath; }
    const char* GetPrivateDataPath() const { return m_privateDataPath; }
    // The base directory the flags' location field names; empty for none.
    const char* GetBaseDirectory(uint32_t flags) const;

    // Writes the platform path of the path under the flags' location and answers the flags. A path
    // whose second character is ':', one that already begins with the base directory and one that
    // begins with "/" stay as they are; other paths are joined to the base directory. A result that
    // does not fit the buffer leaves it empty (a cut path could name another file).
    uint32_t ResolvePath(const char* path, uint32_t flags, char (&out)[kPathSize]) const;
    // ResolvePath on the application's service; without one, the path as it is.
    static uint32_t Resolve(const char* path, uint32_t flags, char (&out)[kPathSize]);

    // Resolves, then asks the platform part.
    bool Exists(const char* path, uint32_t flags) const;
    bool ExistsInData(const char* path) const { return Exists(path, kLocationDataSearch); }

    // Writes the normalised path: "." and empty segments dropped, ".." taking away the segment
    // before it (kept at the start of a relative path, dropped at the root of an absolute one), a
    // leading "//" kept; the empty path gives ".". Answers the whole result's length plus one; when
    // that exceeds the size, the output holds as much as fits and is terminated. A null output (or
    // size 0) only computes the answer.
    static int NormalizePath(char* out, std::size_t size, const char* path);

    // Opens the resolved directory and moves to its first entry that the listing flags accept
    // ("." and ".." never); false when there is none or the directory cannot be opened (error 2).
    bool FindFirst(FindData& cursor, const char* path, uint32_t flags) const;
    // Moves to the next accepted entry; false at the end, or when an entry's full path would not fit
    // (error 14).
    static bool FindNext(FindData& cursor);
    static void FindClose(FindData& cursor);

    Impl& GetImpl() { return m_impl; }

private:
    char m_dataPath[kPathSize] = {};
    char m_savePath[kPathSize] = {};
    char m_tempPath[kPathSize] = {};
    char m_privateDataPath[kPathSize] = {};
    Impl m_impl;
};

// Joins the non-empty parts with single "/" separators: the first part as it is; before each
// further part, one leading "/" of it is dropped when the output ends with "/", and a "/" is
// written when neither has one; a trailing "/" after a non-empty last part is removed. Answers the
// whole result's length plus one; when that exceeds the size the output holds as much as fits and
// is terminated (nothing at all for size 0).
int JoinPath(char* out, std::size_t size, std::initializer_list<const char*> parts);

} // namespace bkf
