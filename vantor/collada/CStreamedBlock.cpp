/*
 * Reads a streamed block from its file, turns its relocated fields into positions of a small
 * resource image and registers the block with the CResFile, so that later users can find it.
 * loadAndRegister drives the load and registers only on success; the destructor takes the entry
 * out again. The file's entry is a plain pointer to the block, so it must not outlast it.
 */
#include "vantor/collada/CStreamedBlock.h"

#include "bkf/SpinLock.h"
#include "vantor/ILogSink.h"
#include "vantor/collada/CResFile.h"
#include "vantor/io/CFileBlockReader.h"
#include "vantor/io/IReadFile.h"
#include "vantor/memory/VantorAlloc.h"
#include "vantor/os/Printer.h"

#include <vector>

namespace vantor::collada {

// One lock shared by all blocks, built at the first call.
bkf::SpinLock& CStreamedBlock::getLock() {
    static bkf::SpinLock lock;
    return lock;
}

CStreamedBlock::CStreamedBlock(CResFile& file, const TResRef<SMeshStream>& descriptor)
    : m_file(&file), m_descriptor(descriptor) {}

CStreamedBlock::~CStreamedBlock() {
    // The entry is removed only if it is this block's own: a block whose load failed was never
    // registered, and the descriptor may by then belong to another.
    if (m_file != nullptr && m_file->findLoadedStream(m_descriptor) == this) {
        m_file->removeLoadedStream(m_descriptor);
    }
}

CResRef CStreamedBlock::getData() const {
    return CResRef(&m_image, SResFileImage::kMainSegment, 0);
}

void CStreamedBlock::releaseBorrowedBuffer(Ptr<video::IBuffer>& slot, const char* message) {
    // A count above 1 means someone besides the slot still holds the buffer. If it does not own
    // its data, it is made to before the slot lets go, so this has to run while the block's memory
    // still exists.
    if (slot != nullptr && slot->getReferenceCount() > 1 && !slot->hasStateFlag(video::IBuffer::EBSF_OWNS_DATA)) {
        os::Printer::logf(ELL_INFORMATION, "%s", message);
        slot->ownClientData();
    }
    slot = nullptr;
}

CStreamedBlock* CStreamedBlock::findLoaded(const CResFile& file, const TResRef<SMeshStream>& descriptor) {
    CStreamedBlock* loaded = file.findLoadedStream(descriptor);
    // A block with no uses can still be registered until its destructor runs; it counts as not
    // loaded, so nobody takes up a dying block.
    return loaded != nullptr && loaded->getUseCount() > 0 ? loaded : nullptr;
}

void CStreamedBlock::logOtherKind(const CResFile& file, const char* what) {
    os::Printer::logf(ELL_ERROR, "database %s: streamed %s block is loaded as another kind of data", file.getName(),
                      what);
}

bool CStreamedBlock::loadAndRegister(CStreamedBlock& block, io::CFileBlockReader* reader, const char* what,
                                     uint32_t minimumSize) {
    CResFile& file = *block.m_file;
    if (reader == nullptr) {
        os::Printer::logf(ELL_ERROR, "database %s: streamed %s without a file to read it from", file.getName(), what);
        return false;
    }
    if (!block.loadStreamedBlock(*reader, minimumSize)) {
        os::Printer::logf(ELL_ERROR, "database %s: streamed %s block at %u cannot be read", file.getName(), what,
                          block.m_descriptor.get(SMeshStream::fileOffset));
        return false;
    }
    file.addLoadedStream(block.m_descriptor, &block);
    return true;
}

bool CStreamedBlock::loadStreamedBlock(io::CFileBlockReader& reader, uint32_t minimumSize) {
    if (!m_descriptor) {
        return false;
    }
    const uint32_t count = m_descriptor.get(SMeshStream::relocationCount);
    const uint32_t offset = m_descriptor.get(SMeshStream::fileOffset);
    const uint32_t size = m_descriptor.get(SMeshStream::blockSize);
    const io::IReadFile* source = reader.getFile();
    const uint64_t fileSize = source != nullptr ? static_cast<uint64_t>(source->getSize()) : 0;
    // The sum is made in 64 bits so it cannot wrap. Without a source file the file size counts as
    // 0, which any block with bytes in it exceeds.
    if (size % 4 != 0 || size < minimumSize || uint64_t{offset} + 4 * uint64_t{count} + size > fileSize) {
        return false;
    }
    std::vector<uint8_t> relocations(4 * std::size_t{count});
    m_block.reset(static_cast<uint8_t*>(VantorAlloc(size, memory::EMH_GEOMETRY)));
    // The words come first in the file and the data follows them, hence the offset. Without words
    // the second read is skipped, as the vector may have no storage.
    if (reader.read(size, offset + 4 * count, m_block.get()) != static_cast<int32_t>(size) ||
        (count > 0 && reader.read(4 * count, offset, relocations.data()) != static_cast<int32_t>(4 * count))) {
        return false;
    }

    // The image: no header, no relocation table, the block as its main data from position 60 on.
    m_image.relocationCount = 0;
    m_image.totalSize = kResHeaderSize + size;
    m_image.chunkStart = m_image.totalSize;
    m_image.buildSegments(nullptr, m_block.get(), {});
    for (uint32_t i = 0; i < count; ++i) {
        // Relocation word i lies 4 * (count - i) bytes before the data; it names a field by its distance.
        const uint32_t field = decodeLittleEndian<uint32_t>(&relocations[4 * i]) - 4 * (count - i);
        if (field % 4 != 0 || uint64_t{field} + 4 > size) {
            return false;
        }
        const uint32_t target = field + decodeLittleEndian<uint32_t>(m_block.get() + field);
        if (target >= size) {
            return false;
        }
        // The field's distance gives way to a position in the image: field 8 holding 12 has target
        // 20 and is stored as 80, the 60 header bytes included.
        encodeLittleEndian(m_block.get() + field, kResHeaderSize + target);
        m_image.markPointerField(SResFileImage::kMainSegment, field);
    }
    // Set only after every field was converted; an early return leaves the image unmarked and the
    // block unregistered.
    m_image.relocated = true;
    return true;
}

} // namespace vantor::collada
