/*
 * Merges the triangles of several shadow volumes into one indexed list and writes it as a single
 * binary chunk. A remap table with an entry for each vertex slot of the volumes numbers a slot on
 * its first use; vertices and indices are gathered from that, and CChunkBytes serialises them in
 * the wanted byte order. The chunk is built in memory and passed to the file in one write, so an
 * error found earlier leaves the file untouched.
 */
#include "vantor/scene/writeShadowVolumes.h"

#include "vantor/memory/ProcessBuffer.h"
#include "vantor/os/Printer.h"

#include <bit>
#include <vector>

namespace vantor::scene {

namespace {

constexpr uint16_t kByteOrderMark = 0x1234;
// The table value of a slot not yet merged; also one past the largest vertex number the chunk can hold.
constexpr uint16_t kUnmapped = 0xFFFF;

// A scratch block of count values from the calling thread's process-buffer heap, falling back to the
// general heap while it is held.
template <class T> class TProcessBufferArray {
public:
    // The former fallback setting is kept and put back by the destructor. With two arrays alive,
    // the later one has saved true and the earlier one the caller's setting, so they must be
    // destroyed in reverse order, as locals are. The extra byte keeps a count of 0 from requesting
    // an empty block; the values start uninitialised.
    explicit TProcessBufferArray(std::size_t count) : m_fallback(core::getProcessBufferFallback()) {
        core::setProcessBufferFallback(true);
        m_values = static_cast<T*>(core::allocProcessBuffer(count * sizeof(T) + 1));
    }
    ~TProcessBufferArray() {
        core::releaseProcessBuffer(m_values);
        core::setProcessBufferFallback(m_fallback);
    }
    TProcessBufferArray(const TProcessBufferArray&) = delete;
    TProcessBufferArray& operator=(const TProcessBufferArray&) = delete;

    T& operator[](std::size_t i) { return m_values[i]; }
    const T* data() const { return m_values; }

private:
    T* m_values;
    bool m_fallback;
};

// Bytes of the chunk in the chosen byte order.
class CChunkBytes {
public:
    explicit CChunkBytes(bool bigEndian) : m_bigEndian(bigEndian) {}

    void reserve(std::size_t size) { m_bytes.reserve(size); }
    void putBytes(const void* bytes, std::size_t count) {
        const auto* first = static_cast<const uint8_t*>(bytes);
        m_bytes.insert(m_bytes.end(), first, first + count);
    }
    void put8(uint8_t value) { m_bytes.push_back(value); }
    void put16(uint16_t value) { putOrdered(value, 2); }
    void put32(uint32_t value) { putOrdered(value, 4); }
    void putFloat(float value) { put32(std::bit_cast<uint32_t>(value)); }
    void putVector(const core::vector3df& v) {
        putFloat(v.X);
        putFloat(v.Y);
        putFloat(v.Z);
    }
    const std::vector<uint8_t>& getBytes() const { return m_bytes; }

private:
    void putOrdered(uint32_t value, int size) {
        for (int i = 0; i < size; ++i) {
            // The shifts run 0, 8 for a little-endian 16-bit value and 8, 0 for a big-endian one,
            // so 0x1234 becomes 34 12 or 12 34.
            const int shift = 8 * (m_bigEndian ? size - 1 - i : i);
            m_bytes.push_back(static_cast<uint8_t>(value >> shift));
        }
    }

    std::vector<uint8_t> m_bytes;
    bool m_bigEndian;
};

} // namespace

uint32_t writeShadowVolumes(io::IWriteFile& file, std::span<const SShadowVolumeEntry> entries, bool depthFail,
                            const core::aabbox3df& box, const core::matrix4& transformation, bool bigEndian) {
    std::vector<const SShadowVolumeEntry*> pointers;
    pointers.reserve(entries.size());
    for (const SShadowVolumeEntry& entry : entries) {
        pointers.push_back(&entry);
    }
    return writeShadowVolumes(file, pointers, depthFail, box, transformation, bigEndian);
}

uint32_t writeShadowVolumes(io::IWriteFile& file, std::span<const SShadowVolumeEntry* const> entries, bool depthFail,
                            const core::aabbox3df& box, const core::matrix4& transformation, bool bigEndian) {
    std::size_t slotCount = 0;
    std::size_t indexCount = 0;
    for (const SShadowVolumeEntry* entry : entries) {
        slotCount += entry->vertexCapacity;
        indexCount += entry->indexCount;
    }
    // The chunk stores the index count in 32 bits.
    if (indexCount > 0xFFFFFFFFu) {
        os::Printer::log("Shadow volumes: too many indices for a shadow-volume chunk; nothing written.", ELL_ERROR);
        return 0;
    }

    // Every slot an index uses becomes one vertex of the merged list, the first time it is used.
    TProcessBufferArray<uint16_t> remap(slotCount);
    for (std::size_t s = 0; s < slotCount; ++s) {
        remap[s] = kUnmapped;
    }
    TProcessBufferArray<uint16_t> indices(indexCount);
    std::vector<core::vector3df> vertices;
    std::size_t base = 0;
    std::size_t written = 0;
    for (const SShadowVolumeEntry* volume : entries) {
        const SShadowVolumeEntry& entry = *volume;
        for (uint32_t n = 0; n < entry.indexCount; ++n) {
            const uint32_t slot = entry.getIndex(n);
            // Checked before the table is touched, as a larger slot would land in the next
            // volume's part of it or past its end.
            if (slot >= entry.vertexCapacity) {
                os::Printer::log("Shadow volumes: an index lies past its volume's vertices; nothing written.",
                                 ELL_ERROR);
                return 0;
            }
            // base gives each volume its own part of the table: with capacities 8 and 6, slot 2 of
            // the second volume is entry 10. Equal positions in different slots therefore remain
            // separate vertices.
            uint16_t& merged = remap[base + slot];
            if (merged == kUnmapped) {
                // Numbers run from 0 to 0xFFFE, since 0xFFFF marks a free entry; that allows
                // 65,535 vertices, a count that still fits the 16-bit field at the chunk's end.
                if (vertices.size() >= kUnmapped) {
                    os::Printer::logf(ELL_ERROR,
                                      "Shadow volumes: more than %u vertices do not fit the 16-bit indices of a "
                                      "shadow-volume chunk; nothing written.",
                                      static_cast<unsigned>(kUnmapped - 1));
                    return 0;
                }
                merged = static_cast<uint16_t>(vertices.size());
                vertices.push_back(transformation.transformVect(entry.vertices[slot]));
            }
            indices[written++] = merged;
        }
        base += entry.vertexCapacity;
    }

    CChunkBytes chunk(bigEndian);
    chunk.reserve(41 + 12 * vertices.size() + 2 * indexCount);
    chunk.putBytes("STSV", 4);
    chunk.put16(kByteOrderMark);
    chunk.put8(depthFail ? 1 : 0);
    // The box goes out as given; the transformation moves the vertices only, so a box meant to
    // enclose them must already be in the transformed space.
    chunk.putVector(box.MinEdge);
    chunk.putVector(box.MaxEdge);
    chunk.put32(static_cast<uint32_t>(vertices.size()));
    for (const core::vector3df& vertex : vertices) {
        chunk.putVector(vertex);
    }
    chunk.put32(static_cast<uint32_t>(indexCount));
    for (std::size_t n = 0; n < indexCount; ++n) {
        chunk.put16(indices[n]);
    }
    chunk.put16(0);
    chunk.put16(static_cast<uint16_t>(vertices.size()));

    const std::vector<uint8_t>& bytes = chunk.getBytes();
    // The length is passed to the file as a signed 32-bit value.
    if (bytes.size() > 0x7FFFFFFF) {
        os::Printer::log("Shadow volumes: the shadow-volume chunk is too large to write.", ELL_ERROR);
        return 0;
    }
    const int32_t result = file.write(bytes.data(), static_cast<int32_t>(bytes.size()));
    // A negative result becomes 0, like the errors above; a smaller positive count is passed on,
    // so the caller has to detect a short write.
    return result > 0 ? static_cast<uint32_t>(result) : 0;
}

} // namespace vantor::scene
