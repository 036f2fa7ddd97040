#pragma once

#include "lumet/SParticle.h"

#include "vantor/IReferenceCounted.h"

#include <cstdint>
#include <vector>

namespace vantor::scene {
class ISceneNode;
}

// The particle memory of every emitter: five size classes of fixed blocks of particle records, each class
// one contiguous zero-filled allocation made at creation; the pool never grows. An emitter asks for room
// for n particles and gets a whole block, whose capacity may differ from n.
class CParticlePool {
public:
    static constexpr int kClassCount = 5;
    static constexpr int kMaxBlocksPerClass = 128;

    // The reduced table (fewer blocks) when the device profile's "Particles Buffers" is not 0.
    explicit CParticlePool(bool reduced);
    CParticlePool(const CParticlePool&) = delete;
    CParticlePool& operator=(const CParticlePool&) = delete;
    ~CParticlePool();

    // The first record of a free block, marked used, with its capacity in granted. The search starts at the
    // smallest blocks that hold more than requested (256 for 128 or more), goes on to larger blocks and then
    // to smaller ones; the lowest free block of a class is taken. Null, with granted 0, when all are used.
    lumet::SParticle* Allocate(int32_t requested, int32_t& granted);
    // Marks the block holding the record free again; a pointer outside the pool changes nothing.
    void Free(const lumet::SParticle* record);

    // The mesh node that a mesh particle draws, kept beside the record so that records stay raw memory.
    vantor::Ptr<vantor::scene::ISceneNode>& MeshNodeOf(const lumet::SParticle* record);

    // A number no other pool of the process had; with IsLive, holders of a block find out whether the pool
    // that gave it still exists (an emitter may outlive the effects manager).
    uint64_t GetSerial() const { return m_serial; }
    static bool IsLive(const CParticlePool* pool, uint64_t serial);

    int32_t GetParticlesPerBlock(int sizeClass) const { return m_classes[sizeClass].particlesPerBlock; }
    int32_t GetBlockCount(int sizeClass) const { return m_classes[sizeClass].blockCount; }
    int32_t GetUsedBlockCount(int sizeClass) const;

private:
    struct SSizeClass {
        lumet::SParticle* records = nullptr;
        int32_t blockCount = 0;
        int32_t particlesPerBlock = 0;
        // log2 of particlesPerBlock: record index to block index.
        int32_t blockShift = 0;
        // Bit j of word j / 64 is set while block j is handed out.
        uint64_t used[kMaxBlocksPerClass / 64] = {};
        // The bits of the blocks that exist.
        uint64_t present[kMaxBlocksPerClass / 64] = {};
        // Index of the class's first record among all records of the pool (for the side table).
        int32_t firstRecord = 0;
        // Bytes of the class's array.
        uintptr_t byteSize = 0;
    };

    lumet::SParticle* TakeLowestFreeBlock(SSizeClass& sizeClass);
    // The class holding the record, or null.
    const SSizeClass* ClassOf(const lumet::SParticle* record) const;

    SSizeClass m_classes[kClassCount];
    uint64_t m_serial;
    std::vector<vantor::Ptr<vantor::scene::ISceneNode>> m_meshNodes;
};
