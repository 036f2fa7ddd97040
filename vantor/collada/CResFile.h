#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/collada/CAnimationTrackTable.h"
#include "vantor/collada/DatabaseRecords.h"
#include "vantor/collada/SMeshDataSlots.h"
#include "vantor/collada/SResFileImage.h"
#include "vantor/collada/TResRef.h"
#include "vantor/core/stringc.h"

#include <optional>
#include <unordered_map>
#include <vector>

namespace vantor::io {
class IReadFile;
}

namespace vantor::collada {

class CAnimationTrackEx;
class CResFileManager;

// One loaded scene database file: its name, its image, the files it depends on, and the words the
// engine fills in at run time (kept beside the image, whose bytes stay as read).
class CResFile : public IReferenceCounted {
public:
    // Reads the image through the cache's database member of the file; with mapFromMemory and a
    // file held in memory, uses that memory in place instead. Whether it worked: isLoaded.
    CResFile(const char* name, io::IReadFile* file, bool mapFromMemory);
    ~CResFile() override;

    // Reads a whole file, loading its parent file first through the cache, and relocates it.
    static EResImageError readImage(SResFileImage& image, io::IReadFile& stream);
    // Checks the relocation table of a read image and marks its pointer fields; at once for an image
    // relocated before.
    static EResImageError relocate(SResFileImage& image);
    // Relocates a complete file lying in memory, which must outlive the image.
    static EResImageError initFromMemory(SResFileImage& image, const uint8_t* memory, uint32_t size);

    const char* getName() const { return m_name.c_str(); }
    const SResFileImage& getImage() const { return m_image; }
    bool isLoaded() const { return m_image.relocated; }
    EResImageError getLoadError() const { return m_loadError; }
    TResRef<SResRoot> getRoot() const;
    // The file this one points into, or null.
    CResFile* getParent() const { return m_image.parent.get(); }
    // The external effect files its materials use.
    const std::vector<Ptr<CResFile>>& getDependencies() const { return m_dependencies; }

    // Frees the chunk data of the kinds (bit 0 geometry, bit 1 controller); with contiguous chunks, all of it.
    // GPU buffers that borrow the freed bytes keep what they need first (their device copy, or a copy of the
    // bytes of their own). Views into freed chunks read as null.
    void releaseChunkData(uint32_t kinds);

    // --- Words filled in after loading (the cache's post-processing) ---
    bool isPostProcessed() const { return m_postProcessed; }
    // The name the streamed animation data is read from again: the opened file's, for a file with a
    // trailing section; null otherwise.
    const char* getStreamFileName() const { return m_streamFileName ? m_streamFileName->c_str() : nullptr; }
    // The class of track i (null for none, a track that failed its checks, or out of range).
    const CAnimationTrackEx* getTrackClass(int32_t track) const;
    // The tracks as the key code reads them, and the key buffers of the segments held in the file.
    const CAnimationTrackTable& getAnimationTracks() const { return m_animationTracks; }
    // What an index word of this image resolved to (an effect, an image, a geometry, a node's instance
    // data), by the record and the word's offset in it; null when it resolved to nothing.
    CResRef getResolved(const CResRef& record, uint32_t fieldOffset) const;

    // Objects the collada factory made from records, kept until the file goes.
    void registerCreatedObject(const CResRef& record, Ptr<IReferenceCounted> object);
    IReferenceCounted* getCreatedObject(const CResRef& record) const;

    // The run-time slots of a mesh data record of this image, made empty on first use; they live until the
    // file goes or destroyMeshDataSlots clears them. Null for a record of another image.
    SMeshDataSlots* getMeshDataSlots(const CResRef& meshData);

    // The file opened again for reading streamed data: the memory it was mapped from, or the named file through
    // the cache's file system (its database member for an archive). Null when neither can be had.
    Ptr<io::IReadFile> openForStreaming() const;

    // Streamed mesh and controller data loaded from this file, by its stream descriptor (not counted: a block leaves
    // the list when it goes).
    class CStreamedBlock* findLoadedStream(const CResRef& descriptor) const;
    void addLoadedStream(const CResRef& descriptor, class CStreamedBlock* stream);
    void removeLoadedStream(const CResRef& descriptor);

private:
    friend class CResFileManager;

    static uint64_t placeKey(const CResRef& record, uint32_t fieldOffset) {
        return (uint64_t{record.segment()} << 32) | (record.offset() + fieldOffset);
    }
    void setResolved(const CResRef& record, uint32_t fieldOffset, const CResRef& target);

    Ptr<io::IReadFile> m_mappedFile;
    core::stringc m_name;
    SResFileImage m_image;
    std::vector<Ptr<CResFile>> m_dependencies;
    EResImageError m_loadError = EResImageError::None;

    bool m_postProcessed = false;
    std::optional<core::stringc> m_streamFileName;
    CAnimationTrackTable m_animationTracks;
    std::unordered_map<uint64_t, CResRef> m_resolved;
    std::vector<std::pair<uint64_t, Ptr<IReferenceCounted>>> m_createdObjects;
    std::unordered_map<uint64_t, SMeshDataSlots> m_meshDataSlots;
    std::unordered_map<uint64_t, class CStreamedBlock*> m_loadedStreams;
};

} // namespace vantor::collada
