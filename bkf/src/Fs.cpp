/*
 * Turns the game-side path and location flags into platform paths, and lists, tests and copies
 * files with them. Fs holds the base directories and registers itself in the globals, so the
 * static Resolve can serve callers that have no instance. Path building goes through PathWriter,
 * whose result is the size needed, so an overlong path is detected and rejected instead of being
 * used cut. Listing runs from FindFirst through FindNext over a handle kept in the cursor, and
 * CopyFile writes a temporary file that is then renamed over the target.
 */
#include "bkf/Fs.h"

#include "bkf/FileStream.h"
#include "bkf/Format.h"
#include "bkf/Globals.h"
#include "bkf/Text.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

namespace bkf {

namespace {

// Writes into a sized buffer and keeps counting what does not fit, so the caller learns the size
// the whole result needs.
class PathWriter {
public:
    // A zero size turns the writer into a pure counter, as there is no byte for a terminator.
    PathWriter(char* out, std::size_t size) : m_out(size > 0 ? out : nullptr), m_size(size) {}

    void Put(char c) {
        if (m_out != nullptr && m_length + 1 < m_size) {
            m_out[m_length] = c;
        }
        ++m_length;
        // Remembered apart from the buffer, so Last is right even for characters that did not fit.
        m_last = c;
    }
    void Put(std::string_view text) {
        for (const char c : text) {
            Put(c);
        }
    }
    // Takes back the last character; only valid right after a Put.
    void DropLast() { --m_length; }

    char Last() const { return m_length > 0 ? m_last : '\0'; }
    std::size_t Length() const { return m_length; }

    // Terminates the output and answers the whole result's length plus one.
    int Finish() {
        if (m_out != nullptr) {
            m_out[m_length < m_size ? m_length : m_size - 1] = '\0';
        }
        return static_cast<int>(m_length + 1);
    }

private:
    char* m_out;
    std::size_t m_size;
    std::size_t m_length = 0;
    char m_last = '\0';
};

// The tests stop at the terminator, so a one-letter name is not read past its end.
bool IsDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Keeps temporary names of copies within this process apart; it is atomic because copies may run
// on several threads.
std::atomic<unsigned> g_copyCounter{0};

} // namespace

// The instance built last becomes the one that Resolve uses.
Fs::Fs() : m_impl(this) {
    GetGlobals()->fs = this;
}

Fs::~Fs() {
    // A newer instance may have registered since; its pointer must stay.
    if (GetGlobals()->fs == this) {
        GetGlobals()->fs = nullptr;
    }
}

void Fs::SetDataPath(const char* path) {
    if (path != nullptr) {
        Strcpy_s(m_dataPath, kPathSize, path);
    }
}

void Fs::SetSavePath(const char* path) {
    if (path == nullptr) {
        return;
    }
    Strcpy_s(m_savePath, kPathSize, path);
    // Derived here, so the private directory follows the save path: "/save" gives
    // "/save/__data__".
    if (JoinPath(m_privateDataPath, kPathSize, {m_savePath, "__data__"}) > static_cast<int>(kPathSize)) {
        m_privateDataPath[0] = '\0'; // never a cut directory
    }
}

void Fs::SetTempPath(const char* path) {
    if (path != nullptr) {
        Strcpy_s(m_tempPath, kPathSize, path);
    }
}

// Returns a pointer into this object's own buffers, or an empty string when no location applies.
// kLocationPrivate counts only when none of the listed locations matches.
const char* Fs::GetBaseDirectory(uint32_t flags) const {
    switch (flags & kLocationMask) {
    case kLocationData:
    case kLocationDataSearch:
        return m_dataPath;
    case kLocationSave:
        return m_savePath;
    case kLocationTemp:
        return m_tempPath;
    default:
        return (flags & kLocationPrivate) != 0 ? m_privateDataPath : "";
    }
}

// Leaves out empty when path is null or the result does not fit, and callers test for that. out is
// cleared before path is read, so the two must not be the same buffer.
uint32_t Fs::ResolvePath(const char* path, uint32_t flags, char (&out)[kPathSize]) const {
    out[0] = '\0';
    if (path == nullptr) {
        return flags;
    }
    const char* base = GetBaseDirectory(flags);
    const std::size_t baseLength = Strlen(base);
    // A path with a drive-style colon, a leading slash or the base already in front is kept as it
    // is. With base "data", "a.bin" becomes "data/a.bin", and resolving that again changes
    // nothing.
    const bool keep = (path[0] != '\0' && path[1] == ':') || Strncmp(path, base, baseLength) == 0 || path[0] == '/';
    // Sizes include the terminator on both branches, so a value equal to kPathSize still fits.
    const int needed = keep ? static_cast<int>(Strlen(path)) + 1 : JoinPath(out, kPathSize, {base, path});
    if (needed > static_cast<int>(kPathSize)) {
        // JoinPath may have left a cut path here, which could name some other file.
        out[0] = '\0';
    } else if (keep) {
        Strcpy_s(out, kPathSize, path);
    }
    return flags;
}

uint32_t Fs::Resolve(const char* path, uint32_t flags, char (&out)[kPathSize]) {
    if (const Fs* fs = GetGlobals()->fs) {
        return fs->ResolvePath(path, flags, out);
    }
    out[0] = '\0';
    // Without a registered Fs there is no base directory, so the path is taken literally if it
    // fits.
    if (path != nullptr && Strlen(path) < kPathSize) {
        Strcpy_s(out, kPathSize, path);
    }
    return flags;
}

bool Fs::Exists(const char* path, uint32_t flags) const {
    char resolved[kPathSize];
    ResolvePath(path, flags, resolved);
    return resolved[0] != '\0' && m_impl.Exists(resolved);
}

// Works on the text alone and never asks the file system, so symbolic links are not considered.
// "a/./b//../c" becomes "a/c".
int Fs::NormalizePath(char* out, std::size_t size, const char* path) {
    PathWriter writer(out, size);
    const std::string_view text = path != nullptr ? path : "";
    if (text.empty()) {
        writer.Put('.');
        return writer.Finish();
    }
    std::string_view prefix;
    // Exactly two leading slashes are kept, as POSIX gives them a meaning of their own; three or
    // more collapse to one.
    if (text.size() >= 2 && text[0] == '/' && text[1] == '/' && (text.size() == 2 || text[2] != '/')) {
        prefix = "//";
    } else if (text[0] == '/') {
        prefix = "/";
    }

    std::vector<std::string_view> segments;
    std::size_t start = 0;
    // The bound includes the end of the text, so a trailing slash yields one last empty segment,
    // which is dropped like other empty ones.
    while (start <= text.size()) {
        const std::size_t slash = text.find('/', start);
        const std::size_t end = slash == std::string_view::npos ? text.size() : slash;
        const std::string_view segment = text.substr(start, end - start);
        if (segment == "..") {
            // ".." removes the name before it, but not an earlier ".." that was kept: "../../x"
            // stays as it is. Under a root there is nothing above, so "/../x" becomes "/x".
            if (!segments.empty() && segments.back() != "..") {
                segments.pop_back();
            } else if (prefix.empty()) {
                segments.push_back(segment); // a relative path keeps what climbs above its start
            }
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        if (slash == std::string_view::npos) {
            break;
        }
        start = slash + 1;
    }

    writer.Put(prefix);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (i > 0) {
            writer.Put('/');
        }
        writer.Put(segments[i]);
    }
    return writer.Finish();
}

// Puts one slash between non-empty parts and returns the length plus terminator; a result above
// size means the text was cut. Null and empty parts are skipped.
int JoinPath(char* out, std::size_t size, std::initializer_list<const char*> parts) {
    PathWriter writer(out, size);
    bool first = true;
    bool lastPartEmpty = true;
    for (const char* part : parts) {
        lastPartEmpty = part == nullptr || part[0] == '\0';
        if (lastPartEmpty) {
            continue;
        }
        std::string_view text = part;
        if (!first) {
            if (writer.Last() == '/') {
                // Both sides bring a slash, so one is taken off: "a/" and "/b" give "a/b".
                if (text.front() == '/') {
                    text.remove_prefix(1);
                }
            } else if (text.front() != '/') {
                writer.Put('/');
            }
        }
        writer.Put(text);
        first = false;
    }
    // A trailing slash is removed when the last part had text, so "a" and "b/" give "a/b". With an
    // empty last part it stays, and "a/" followed by "" remains "a/".
    if (!lastPartEmpty && writer.Length() > 0 && writer.Last() == '/') {
        writer.DropLast();
    }
    return writer.Finish();
}

// Listing.

Fs::FindData::~FindData() {
    FindClose(*this);
}

// Starts a listing and moves to its first wanted entry. False with kErrorNone means the directory
// opened but held nothing wanted.
bool Fs::FindFirst(FindData& cursor, const char* path, uint32_t flags) const {
    cursor.error = FindData::kErrorNone;
    cursor.flags = ResolvePath(path, flags, cursor.directoryPath);
    Strcpy_s(cursor.pattern, kPathSize, path != nullptr ? path : "");
    // A cursor used before may still hold an open directory, which would leak when the handle is
    // replaced.
    FindClose(cursor);
    cursor.handle = cursor.directoryPath[0] != '\0' ? opendir(cursor.directoryPath) : nullptr;
    if (cursor.handle == nullptr) {
        cursor.error = FindData::kErrorCannotOpen;
        return false;
    }
    return FindNext(cursor);
}

bool Fs::FindNext(FindData& cursor) {
    if (cursor.handle == nullptr) {
        return false;
    }
    while (const dirent* entry = readdir(cursor.handle)) {
        if (IsDotOrDotDot(entry->d_name)) {
            continue;
        }
        // Built in a local buffer so that the cursor keeps its previous entry until a new one is
        // accepted.
        char fullPath[kPathSize];
        if (JoinPath(fullPath, kPathSize, {cursor.directoryPath, entry->d_name}) > static_cast<int>(kPathSize)) {
            cursor.error = FindData::kErrorPathTooLong;
            return false;
        }
        struct stat status {};
        // stat follows links. An entry it cannot examine, such as a dangling link, counts as a
        // file and is reported with size and times of 0.
        const bool known = stat(fullPath, &status) == 0;
        const bool directory = known && S_ISDIR(status.st_mode);
        const bool wanted = directory ? (cursor.flags & kListDirectories) != 0 : (cursor.flags & kListFiles) != 0;
        // Entries are never hidden on this platform, so kListHidden changes nothing.
        if (!wanted) {
            continue;
        }
        Strcpy_s(cursor.fullPath, kPathSize, fullPath);
        Strcpy_s(cursor.name, kNameSize, entry->d_name);
        cursor.directory = directory;
        cursor.hidden = false;
        cursor.size = known ? static_cast<uint32_t>(status.st_size) : 0;
        cursor.modificationTime = known ? static_cast<int64_t>(status.st_mtime) : 0;
        cursor.accessTime = known ? static_cast<int64_t>(status.st_atime) : 0;
        return true;
    }
    return false;
}

void Fs::FindClose(FindData& cursor) {
    if (cursor.handle != nullptr) {
        closedir(cursor.handle);
        // Makes closing again harmless, since both FindFirst and the destructor close the cursor.
        cursor.handle = nullptr;
    }
}

// The platform part.

bool Fs::Impl::MakeDirectory(const char* path) {
    return path != nullptr && mkdir(path, 0775) == 0;
}

bool Fs::Impl::Exists(const char* path) const {
    struct stat status {};
    return path != nullptr && stat(path, &status) == 0;
}

// Copies through a temporary file beside the target, so a copy that fails midway leaves an
// existing target as it was.
bool Fs::Impl::CopyFile(const char* source, uint32_t sourceFlags, const char* destination, uint32_t destinationFlags) {
    FileStream input;
    if (!input.Open(source, sourceFlags | FileStream::kRead)) {
        return false;
    }
    char target[kPathSize];
    m_owner->ResolvePath(destination, destinationFlags, target);
    char temporary[kPathSize];
    // The process id and counter keep parallel copies apart, as in "a.bin.copy812-0". Sharing the
    // target's directory also keeps the rename on one file system in the ordinary case.
    if (target[0] == '\0' || Sprintf_s(temporary, "%s.copy%d-%u", target, static_cast<int>(getpid()),
                                       g_copyCounter.fetch_add(1)) >= static_cast<int>(kPathSize)) {
        return false;
    }

    // The temporary file is named by its platform path: no base directory, no search prefixes, and
    // nothing to verify in a file that is being written.
    const uint32_t kept = destinationFlags & ~(kLocationMask | FileStream::kAtEnd | FileStream::kVerifyChecksum);
    const uint32_t outputFlags =
        kept | kLocationNone | FileStream::kWrite | FileStream::kTruncate | FileStream::kCreate;
    FileStream output;
    if (!output.Open(temporary, outputFlags)) {
        return false;
    }
    bool copied = true;
    int total = 0;
    char buffer[1024];
    for (;;) {
        const int read = input.Read(buffer, static_cast<int>(sizeof(buffer)));
        if (read <= 0) {
            break;
        }
        // A short write means the data is incomplete, so it counts as a failure just like no write
        // at all.
        if (output.Write(buffer, read) != read) {
            copied = false;
            break;
        }
        total += read;
    }
    // The loop ends in the same way at the end of the file and on a failed read; comparing the
    // total with the size tells them apart.
    copied = copied && total == input.GetSize();
    input.Close();
    // Closed before the rename, so the target's name is not given to a file still open for writing
    // here.
    output.Close();
    // rename replaces an existing target in one step. If it fails, or the copy did, the temporary
    // file is removed.
    if (!copied || std::rename(temporary, target) != 0) {
        std::remove(temporary);
        return false;
    }
    return true;
}

} // namespace bkf
