/*
 * Holds one scene database in memory together with the run-time data tied to places in it. The
 * constructor reads the image, or uses a memory file's bytes in place, and leaves the outcome in
 * m_loadError. Later lookups go through placeKey, which turns a record's segment and offset into
 * one number, so resolved words, created objects, mesh slots and streams are kept without changing
 * the image's bytes. Chunk data can be released early, once the buffers that borrow it have been
 * dealt with. The destructor also takes dependencies out of CResFileManager's cache, under that
 * cache's write lock.
 */
#include "vantor/collada/CResFile.h"

#include "bkf/ReadWriteLock.h"
#include "vantor/ILogSink.h"
#include "vantor/collada/CResFileManager.h"
#include "vantor/io/IFileSystem.h"
#include "vantor/io/IReadFile.h"
#include "vantor/os/Printer.h"
#include "vantor/video/IBuffer.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace vantor::collada {

// A failed load still gives an object, so a caller has to ask isLoaded before using the image.
CResFile::CResFile(const char* name, io::IReadFile* file, bool mapFromMemory) : m_name(name != nullptr ? name : "") {
    if (file == nullptr) {
        m_loadError = EResImageError::MissingDatabase;
        return;
    }
    if (mapFromMemory && file->isMemoryFile() && file->getBuffer() != nullptr) {
        // The image points into this file's buffer, so the reference must last as long as the
        // image; being declared before m_image, the member is also destroyed after it.
        m_mappedFile = file;
        m_loadError = initFromMemory(m_image, static_cast<const uint8_t*>(file->getBuffer()),
                                     static_cast<uint32_t>(file->getSize()));
        return;
    }
    CResFileManager* manager = CResFileManager::getInstance();
    // Without a manager the file is read as it stands, with no look inside an archive.
    const Ptr<io::IReadFile> database = manager != nullptr ? manager->openDatabaseFile(file) : Ptr<io::IReadFile>(file);
    if (database == nullptr) {
        m_loadError = EResImageError::MissingDatabase;
        return;
    }
    m_loadError = readImage(m_image, *database);
}

CResFile::~CResFile() {
    // Created objects go first, while the image and the dependencies still exist.
    m_createdObjects.clear();
    m_streamFileName.reset();
    // A dependency that only this file and the cache hold leaves the cache with this file.
    if (CResFileManager* manager = CResFileManager::getInstance(); manager != nullptr && !m_dependencies.empty()) {
        // unloadByRoot takes this lock again on the same thread. Holding it over the whole loop
        // stops another thread from fetching a dependency from the cache between the count and the
        // unload.
        bkf::ScopedWriteLock hold(manager->getLock());
        for (Ptr<CResFile>& dependency : m_dependencies) {
            // The two references are this list's and normally the cache's. The root is read while
            // the file is still held, then the list's reference is dropped: the count falls from 2
            // to 1, which the unload needs, because without force it keeps a file counted 2 or
            // more. If the other holder is not the cache, the unload finds no entry.
            if (dependency->getReferenceCount() == 2) {
                const TResRef<SResRoot> root = dependency->getRoot();
                dependency = nullptr;
                manager->unloadByRoot(root, false);
            }
        }
    }
    m_dependencies.clear();
}

// Gives an empty reference until the image is relocated.
TResRef<SResRoot> CResFile::getRoot() const {
    if (!m_image.relocated) {
        return {};
    }
    return CResRef(&m_image, SResFileImage::kHeaderSegment, 0).as<SResFileHeader>().get(SResFileHeader::root);
}

namespace {

// A buffer whose client data is borrowed from memory about to be freed keeps what it needs: a buffer whose data is
// on the device (storage made and nothing left to upload) drops its client copy; any other copies the bytes into a
// block of its own.
void finaliseBorrowingBuffer(video::IBuffer* buffer, const std::vector<std::pair<const uint8_t*, uint32_t>>& freed) {
    if (buffer == nullptr || buffer->hasStateFlag(video::IBuffer::EBSF_OWNS_DATA) ||
        buffer->getClientData() == nullptr) {
        return;
    }
    const uint8_t* data = buffer->getClientData();
    // Only the start of the client data is tested, against half-open ranges: for a block of 0x100
    // bytes at 0x1000, 0x10FF is inside and 0x1100 is not.
    const bool borrowsFreed = std::any_of(freed.begin(), freed.end(), [data](const auto& block) {
        return data >= block.first && data < block.first + block.second;
    });
    if (!borrowsFreed) {
        return;
    }
    if (buffer->hasStateFlag(video::IBuffer::EBSF_HAS_STORAGE) && !buffer->hasStateFlag(video::IBuffer::EBSF_UPLOAD)) {
        buffer->reset(buffer->getSize(), nullptr, true, false);
        return;
    }
    os::Printer::log("Buffer released is not in VRAM", ELL_WARNING);
    buffer->ownClientData();
}

} // namespace

// With separate chunks, the first word of each chunk is tested against the mask: kinds 2 releases
// chunks marked 2 or 3 and keeps one marked 1. With contiguous chunks the mask is ignored, so even
// 0 releases everything. Chunks released before have null data and are skipped.
void CResFile::releaseChunkData(uint32_t kinds) {
    std::vector<SResSegment>& segments = m_image.segments;
    if (m_image.chunkCount == 0 || segments.size() <= SResFileImage::kFirstChunkSegment) {
        return;
    }
    // The chunks that go: those of the kinds when each has its own block, else every chunk (one block).
    std::vector<uint32_t> released;
    for (uint32_t j = 0; j < m_image.chunkCount; ++j) {
        const SResSegment& chunk = segments[SResFileImage::kFirstChunkSegment + j];
        if (chunk.data != nullptr &&
            (!m_image.separateChunks || (decodeLittleEndian<uint32_t>(chunk.data) & kinds) != 0)) {
            released.push_back(j);
        }
    }
    // The GPU buffers built from the image's bytes (mesh vertex and index data) borrow them: those that borrow
    // from the chunks that go are finalised first. A mapped image's chunks stay in the file's memory.
    if (!m_image.mapped) {
        std::vector<std::pair<const uint8_t*, uint32_t>> freed;
        for (const uint32_t j : released) {
            const SResSegment& chunk = segments[SResFileImage::kFirstChunkSegment + j];
            freed.emplace_back(chunk.data, chunk.size);
        }
        // This has to come before the blocks are freed below, because a buffer without a finished
        // device copy still reads the old bytes to make its own.
        for (auto& [key, slots] : m_meshDataSlots) {
            finaliseBorrowingBuffer(slots.vertexData.get(), freed);
            for (SMeshDataSlots::SBufferSlots& buffer : slots.buffers) {
                finaliseBorrowingBuffer(buffer.indexData.get(), freed);
            }
        }
    }
    for (const uint32_t j : released) {
        // Clearing the pointer is what makes views read as null; for a mapped image nothing else
        // is released. Only the block at j is reset, so the other chunks keep their indices.
        segments[SResFileImage::kFirstChunkSegment + j].data = nullptr;
        if (!m_image.mapped && m_image.separateChunks) {
            m_image.chunks[j].reset();
        }
    }
    if (!m_image.separateChunks) {
        m_image.chunks.clear();
    }
}

const CAnimationTrackEx* CResFile::getTrackClass(int32_t track) const {
    const STrackRecord* record = m_animationTracks.getTrack(track);
    return record != nullptr ? record->trackClass : nullptr;
}

// The key holds no image, so a record of another image could match a wrong entry; it is turned
// away first.
CResRef CResFile::getResolved(const CResRef& record, uint32_t fieldOffset) const {
    if (record.image() != &m_image) {
        return {};
    }
    const auto found = m_resolved.find(placeKey(record, fieldOffset));
    return found != m_resolved.end() ? found->second : CResRef();
}

// Replaces an earlier target for the same word. The image is not checked here, so the record must
// belong to this file.
void CResFile::setResolved(const CResRef& record, uint32_t fieldOffset, const CResRef& target) {
    m_resolved[placeKey(record, fieldOffset)] = target;
}

// One object is held per record: registering again replaces the earlier one and drops its
// reference. An object for a record of another image is not kept.
void CResFile::registerCreatedObject(const CResRef& record, Ptr<IReferenceCounted> object) {
    if (record.image() != &m_image) {
        return;
    }
    const uint64_t key = placeKey(record, 0);
    for (auto& [place, held] : m_createdObjects) {
        if (place == key) {
            held = std::move(object);
            return;
        }
    }
    m_createdObjects.emplace_back(key, std::move(object));
}

IReferenceCounted* CResFile::getCreatedObject(const CResRef& record) const {
    if (record.image() != &m_image) {
        return nullptr;
    }
    const uint64_t key = placeKey(record, 0);
    for (const auto& [place, held] : m_createdObjects) {
        if (place == key) {
            return held.get();
        }
    }
    return nullptr;
}

// A mapped file is handed out as the same object, not a new one, so its holders share one read
// position.
Ptr<io::IReadFile> CResFile::openForStreaming() const {
    if (m_mappedFile != nullptr) {
        return m_mappedFile;
    }
    CResFileManager* manager = CResFileManager::getInstance();
    io::IFileSystem* fileSystem = manager != nullptr ? manager->getFileSystem() : nullptr;
    const Ptr<io::IReadFile> file = fileSystem != nullptr ? fileSystem->createAndOpenFile(m_name.c_str()) : nullptr;
    return file != nullptr ? manager->openDatabaseFile(file.get()) : nullptr;
}

// The pointer stays good while further slots are added, since an unordered_map does not move its
// elements when it grows.
SMeshDataSlots* CResFile::getMeshDataSlots(const CResRef& meshData) {
    if (meshData.image() != &m_image) {
        return nullptr;
    }
    return &m_meshDataSlots[placeKey(meshData, 0)];
}

CStreamedBlock* CResFile::findLoadedStream(const CResRef& descriptor) const {
    const auto found = m_loadedStreams.find(placeKey(descriptor, 0));
    return found != m_loadedStreams.end() ? found->second : nullptr;
}

// The map only borrows the block, so the block must be removed before it is destroyed, or
// findLoadedStream would return a dangling pointer.
void CResFile::addLoadedStream(const CResRef& descriptor, CStreamedBlock* stream) {
    m_loadedStreams[placeKey(descriptor, 0)] = stream;
}

void CResFile::removeLoadedStream(const CResRef& descriptor) {
    m_loadedStreams.erase(placeKey(descriptor, 0));
}

} // namespace vantor::collada
