/*
 * Takes a snapshot of one directory when constructed and answers index lookups from it. The
 * constructor copies each found entry into the vector and sorts it once, so an index keeps its
 * meaning for the list's lifetime. The accessors share one bounds check in entry().
 */
#include "vantor/io/CBkfFileList.h"

#include "bkf/Fs.h"
#include "vantor/core/heapsort.h"

#include <strings.h>

namespace vantor::io {

// Directories before files; within each, by name with ASCII case folded.
static bool operator<(const CBkfFileList::SFileEntry& a, const CBkfFileList::SFileEntry& b) {
    if (a.isDirectory != b.isDirectory) {
        return a.isDirectory;
    }
    // Names differing only in case compare equal, so neither is placed before the other.
    return strcasecmp(a.name.c_str(), b.name.c_str()) < 0;
}

CBkfFileList::CBkfFileList(const bkf::Fs& fs, const char* directory) {
    constexpr uint32_t kListEverything = bkf::Fs::kListDirectories | bkf::Fs::kListFiles | bkf::Fs::kListHidden;
    bkf::Fs::FindData cursor;
    for (bool found = fs.FindFirst(cursor, directory != nullptr ? directory : "", kListEverything); found;
         found = bkf::Fs::FindNext(cursor)) {
        m_files.push_back({cursor.name, cursor.fullPath, cursor.size, cursor.directory});
    }
    bkf::Fs::FindClose(cursor);
    if (m_files.size() > 1) {
        core::heapsort(m_files);
    }
}

const CBkfFileList::SFileEntry* CBkfFileList::entry(int32_t index) const {
    if (index < 0 || index >= getFileCount()) {
        // Callers turn this null into a null name or false.
        return nullptr;
    }
    return &m_files[static_cast<std::size_t>(index)];
}

const char* CBkfFileList::getFileName(int32_t index) const {
    const SFileEntry* file = entry(index);
    return file != nullptr ? file->name.c_str() : nullptr;
}

const char* CBkfFileList::getFullFileName(int32_t index) const {
    const SFileEntry* file = entry(index);
    if (file == nullptr) {
        return nullptr;
    }
    // With name "a.txt" and an empty full name, 0 < 5 picks the name; equal lengths keep the full
    // name.
    return file->fullName.size() < file->name.size() ? file->name.c_str() : file->fullName.c_str();
}

bool CBkfFileList::isDirectory(int32_t index) const {
    const SFileEntry* file = entry(index);
    return file != nullptr && file->isDirectory;
}

} // namespace vantor::io
