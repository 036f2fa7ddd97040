#include "vantor/collada/CMeshDataStream.h"

#include "vantor/collada/CResFile.h"
#include "vantor/io/CFileBlockReader.h"
#include "vantor/memory/VantorAlloc.h"
#include "vantor/os/Printer.h"

#include <vector>

namespace vantor::collada {

namespace {

// A buffer that is about to lose the memory it borrows: when something besides the slot still holds it, it
// copies the data into memory of its own first.
void releaseSlotBuffer(Ptr<video::IBuffer>& slot, const char* message) {
    if (slot != nullptr && slot->getReferenceCount() > 1 && !slot->hasStateFlag(video::IBuffer::EBSF_OWNS_DATA)) {
        os::Printer::logf(ELL_ERROR, "%s", message);
        slot->ownClientData();
    }
    slot = nullptr;
}

} // namespace

void destroyResource(SMeshDataSlots& slots) {
    for (SMeshDataSlots::SBufferSlots& buffer : slots.buffers) {
        buffer.sharedMeshBuffer = nullptr;
        buffer.indexData = nullptr;
    }
}

Ptr<CMeshDataStream> CMeshDataStream::acquire(CResFile& file, const TResRef<SMeshStream>& descriptor,
                                              io::CFileBlockReader* reader) {
    if (CMeshDataStream* loaded = file.findLoadedStream(descriptor)) {
        return Ptr<CMeshDataStream>(loaded);
    }
    if (reader == nullptr) {
        os::Printer::logf(ELL_ERROR, "database %s: streamed geometry without a file to read it from", file.getName());
        return nullptr;
    }
    Ptr<CMeshDataStream> stream(new CMeshDataStream(file, descriptor));
    if (!stream->load(*reader)) {
        os::Printer::logf(ELL_ERROR, "database %s: streamed geometry block at %u cannot be read", file.getName(),
                          descriptor.get(SMeshStream::fileOffset));
        return nullptr;
    }
    file.addLoadedStream(descriptor, stream.get());
    return stream;
}

bool CMeshDataStream::load(io::CFileBlockReader& reader) {
    const uint32_t count = m_descriptor.get(SMeshStream::relocationCount);
    const uint32_t offset = m_descriptor.get(SMeshStream::fileOffset);
    const uint32_t size = m_descriptor.get(SMeshStream::blockSize);
    const io::IReadFile* source = reader.getFile();
    const uint64_t fileSize = source != nullptr ? static_cast<uint64_t>(source->getSize()) : 0;
    if (size % 4 != 0 || size < SMesh::kSize || uint64_t{offset} + 4 * uint64_t{count} + size > fileSize) {
        return false;
    }
    std::vector<uint8_t> relocations(4 * std::size_t{count});
    m_block.reset(static_cast<uint8_t*>(VantorAlloc(size, memory::EMH_GEOMETRY)));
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
        encodeLittleEndian(m_block.get() + field, kResHeaderSize + target);
        m_image.markPointerField(SResFileImage::kMainSegment, field);
    }
    m_image.relocated = true;
    m_meshData = CResRef(&m_image, SResFileImage::kMainSegment, 0).as<SMesh>();
    return static_cast<bool>(m_meshData);
}

CMeshDataStream::~CMeshDataStream() {
    if (m_file != nullptr && m_file->findLoadedStream(m_descriptor) == this) {
        m_file->removeLoadedStream(m_descriptor);
    }
    for (SMeshDataSlots::SBufferSlots& buffer : m_slots.buffers) {
        buffer.sharedMeshBuffer = nullptr;
        releaseSlotBuffer(buffer.indexData, "Dynamic Index Data is used somewhere else, clone the data");
    }
    releaseSlotBuffer(m_slots.vertexData, "Dyanmic Source Data is used somewhere else, clone the data");
    destroyResource(m_slots);
}

} // namespace vantor::collada
