#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/collada/DatabaseRecords.h"
#include "vantor/collada/SResFileImage.h"
#include "vantor/collada/TResRef.h"
#include "vantor/video/IBuffer.h"

namespace bkf {
class SpinLock;
}

namespace vantor::io {
class CFileBlockReader;
}

namespace vantor::collada {

class CResFile;

// A block of a database that stays in its file until something needs it (streamed mesh or controller data): read
// through the block reader on first use, shared by every user while one holds it, and freed with the last of
// them, so that the next user reads it again. The count of the object is the block's use count; the file lists
// the loaded blocks by their descriptors without counting them. Acquiring and releasing a block happen under
// getLock, which also guards what the users of a block share.
//
// The block becomes an image of its own with one main block, so its records are read through the same views as
// the database's; its self-relative pointers are turned into offsets of that image when it is read.
class CStreamedBlock : public IReferenceCounted {
public:
    ~CStreamedBlock() override;

    // The lock under which blocks are acquired and released.
    static bkf::SpinLock& getLock();

    // How many users hold the block now.
    int32_t getUseCount() const { return getReferenceCount(); }
    const TResRef<SMeshStream>& getDescriptor() const { return m_descriptor; }
    // The start of the loaded data.
    CResRef getData() const;

    // Forgets a buffer whose client data is about to be freed; when something besides the slot still holds it
    // (and it does not own its data), it first copies the data into memory of its own, logging the message.
    static void releaseBorrowedBuffer(Ptr<video::IBuffer>& slot, const char* message);

protected:
    CStreamedBlock(CResFile& file, const TResRef<SMeshStream>& descriptor);

    // The loaded block of the descriptor as a T, or a newly read one (make builds the empty T); null, logged with
    // what the block holds, when it is a block of another kind or cannot be read. Call under getLock.
    template <class T, class Make>
    static Ptr<T> acquire(CResFile& file, const TResRef<SMeshStream>& descriptor, io::CFileBlockReader* reader,
                          const char* what, uint32_t minimumSize, Make make);

private:
    // The block loaded now for the descriptor (null when none is, or when it is going).
    static CStreamedBlock* findLoaded(const CResFile& file, const TResRef<SMeshStream>& descriptor);
    static void logOtherKind(const CResFile& file, const char* what);
    static bool loadAndRegister(CStreamedBlock& block, io::CFileBlockReader* reader, const char* what,
                                uint32_t minimumSize);
    // Reads the block, then its relocation words, and turns each field they name into an offset of the image;
    // false when the descriptor's offset or size does not fit the file or a word names a field or target
    // outside the block.
    bool loadStreamedBlock(io::CFileBlockReader& reader, uint32_t minimumSize);

    CResFile* m_file; // not counted: the users of a block hold its database
    TResRef<SMeshStream> m_descriptor;
    SResFileImage m_image;
    SResFileImage::Block m_block;
};

template <class T, class Make>
Ptr<T> CStreamedBlock::acquire(CResFile& file, const TResRef<SMeshStream>& descriptor, io::CFileBlockReader* reader,
                               const char* what, uint32_t minimumSize, Make make) {
    if (CStreamedBlock* loaded = findLoaded(file, descriptor)) {
        if (T* typed = dynamic_cast<T*>(loaded)) {
            return Ptr<T>(typed);
        }
        // One descriptor named as two kinds of data.
        logOtherKind(file, what);
        return nullptr;
    }
    Ptr<T> block(make());
    return loadAndRegister(*block, reader, what, minimumSize) ? block : nullptr;
}

} // namespace vantor::collada
