/*
 * Hands out blocks of particle records from five arrays of fixed block size, allocated once per
 * pool. Allocate turns a particle count into a starting class and takes the lowest free block it
 * finds, marking it in a bitmap; Free finds the class and block again from the record's address
 * alone. The same address arithmetic gives each record its own slot for a mesh node. A list of
 * existing pools lets a holder check a pool pointer with its serial before using it.
 */
#include "Render/CParticlePool.h"

#include "vantor/memory/VantorAlloc.h"
#include "vantor/scene/ISceneNode.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <utility>

namespace {

// Each size must be a power of two, since blocks are located by shifting, and the halving from
// class to class must match the arithmetic in StartClassFor.
constexpr int32_t kParticlesPerBlock[CParticlePool::kClassCount] = {256, 128, 64, 32, 16};
constexpr int32_t kNormalBlocks[CParticlePool::kClassCount] = {4, 32, 32, 128, 128};
constexpr int32_t kReducedBlocks[CParticlePool::kClassCount] = {2, 16, 24, 64, 64};

// The class of the smallest blocks that hold more than the requested number (class 4 holds 16 = 2^4, each
// class below twice as many); class 0 past its size.
int StartClassFor(int32_t requested) {
    if (requested < 16) {
        return CParticlePool::kClassCount - 1;
    }
    // 16 has log2 4 and goes to class 3 (32 records), 100 has log2 6 and goes to class 1 (128);
    // 300 would give -1 and is held at class 0.
    const int log2 = std::bit_width(static_cast<uint32_t>(requested)) - 1;
    return std::max(0, 7 - log2);
}

// The pools that exist, with their serials; the game thread alone makes and destroys pools.
std::vector<std::pair<const CParticlePool*, uint64_t>>& LivePools() {
    static std::vector<std::pair<const CParticlePool*, uint64_t>> pools;
    return pools;
}

// Starts at 1, so a serial of 0 matches no pool.
uint64_t g_nextPoolSerial = 1;

} // namespace

// Compares the pointer without following it, so a destroyed pool may be asked about. The serial
// tells it from a newer pool built at the same address.
bool CParticlePool::IsLive(const CParticlePool* pool, uint64_t serial) {
    const auto& pools = LivePools();
    return pool != nullptr &&
           std::find(pools.begin(), pools.end(), std::make_pair(pool, serial)) != pools.end();
}

CParticlePool::CParticlePool(bool reduced) : m_serial(g_nextPoolSerial++) {
    LivePools().emplace_back(this, m_serial);
    int32_t firstRecord = 0;
    for (int i = 0; i < kClassCount; ++i) {
        SSizeClass& sizeClass = m_classes[i];
        sizeClass.blockCount = reduced ? kReducedBlocks[i] : kNormalBlocks[i];
        sizeClass.particlesPerBlock = kParticlesPerBlock[i];
        sizeClass.blockShift = std::countr_zero(static_cast<uint32_t>(kParticlesPerBlock[i]));
        for (int32_t block = 0; block < sizeClass.blockCount; ++block) {
            // Marks the blocks that exist: with 24 blocks bits 0 to 23 are set, and the search for
            // a free block cannot run past the array.
            sizeClass.present[block / 64] |= uint64_t{1} << (block % 64);
        }
        sizeClass.firstRecord = firstRecord;
        const int32_t records = sizeClass.blockCount * sizeClass.particlesPerBlock;
        // Raw memory: no record is constructed here, and the destructor frees the arrays without
        // destroying records.
        sizeClass.records = static_cast<lumet::SParticle*>(
            VantorAlloc(static_cast<size_t>(records) * sizeof(lumet::SParticle), vantor::memory::EMH_DEFAULT));
        sizeClass.byteSize = static_cast<uintptr_t>(records) * sizeof(lumet::SParticle);
        // Numbers the records across all classes; in a normal pool the classes start at 0, 1024,
        // 5120, 7168 and 11264, with 13312 in total.
        firstRecord += records;
    }
    m_meshNodes.resize(static_cast<size_t>(firstRecord));
}

CParticlePool::~CParticlePool() {
    auto& pools = LivePools();
    pools.erase(std::remove(pools.begin(), pools.end(), std::make_pair(static_cast<const CParticlePool*>(this), m_serial)),
                pools.end());
    for (SSizeClass& sizeClass : m_classes) {
        VantorFree(sizeClass.records);
    }
}

lumet::SParticle* CParticlePool::TakeLowestFreeBlock(SSizeClass& sizeClass) {
    for (int word = 0; word < kMaxBlocksPerClass / 64; ++word) {
        const uint64_t freeBits = sizeClass.present[word] & ~sizeClass.used[word];
        if (freeBits != 0) {
            const int bit = std::countr_zero(freeBits);
            sizeClass.used[word] |= uint64_t{1} << bit;
            // Bit 2 of word 1 is block 66; in the class of 32 records the shift by 5 leads to
            // record 2112.
            return sizeClass.records + (static_cast<ptrdiff_t>(word * 64 + bit) << sizeClass.blockShift);
        }
    }
    return nullptr;
}

lumet::SParticle* CParticlePool::Allocate(int32_t requested, int32_t& granted) {
    const int start = StartClassFor(requested);
    // Larger blocks first (towards class 0), then smaller ones.
    for (int i = start; i >= 0; --i) {
        if (lumet::SParticle* block = TakeLowestFreeBlock(m_classes[i])) {
            granted = m_classes[i].particlesPerBlock;
            return block;
        }
    }
    // These blocks are smaller than the request calls for, so the caller must go by granted, not
    // by requested.
    for (int i = start + 1; i < kClassCount; ++i) {
        if (lumet::SParticle* block = TakeLowestFreeBlock(m_classes[i])) {
            granted = m_classes[i].particlesPerBlock;
            return block;
        }
    }
    granted = 0;
    return nullptr;
}

const CParticlePool::SSizeClass* CParticlePool::ClassOf(const lumet::SParticle* record) const {
    // One unsigned comparison per class: an address below the array wraps to a large offset.
    const auto address = reinterpret_cast<uintptr_t>(record);
    for (const SSizeClass& sizeClass : m_classes) {
        // The end is exclusive: an address just past the array gives an offset equal to byteSize
        // and does not match.
        if (address - reinterpret_cast<uintptr_t>(sizeClass.records) < sizeClass.byteSize) {
            return &sizeClass;
        }
    }
    return nullptr;
}

void CParticlePool::Free(const lumet::SParticle* record) {
    const SSizeClass* found = ClassOf(record);
    if (found == nullptr) {
        return;
    }
    SSizeClass& sizeClass = m_classes[found - m_classes];
    // Any record of the block will do, as the shift drops the position inside it: 2117 >> 5 is 66,
    // just like 2112 >> 5. The whole block becomes free.
    const auto block = static_cast<int>((record - sizeClass.records) >> sizeClass.blockShift);
    sizeClass.used[block / 64] &= ~(uint64_t{1} << (block % 64));
}

vantor::Ptr<vantor::scene::ISceneNode>& CParticlePool::MeshNodeOf(const lumet::SParticle* record) {
    const SSizeClass* sizeClass = ClassOf(record);
    assert(sizeClass != nullptr && "the record lies in the pool");
    // Record 10 of class 1 in a normal pool uses slot 1024 + 10 = 1034. Free does not touch these
    // slots, so a node stays in place until it is replaced or the pool goes.
    return m_meshNodes[static_cast<size_t>(sizeClass->firstRecord + (record - sizeClass->records))];
}

// Counts blocks, not particles; the class index is not checked and must lie between 0 and
// kClassCount - 1.
int32_t CParticlePool::GetUsedBlockCount(int sizeClass) const {
    int32_t used = 0;
    for (const uint64_t word : m_classes[sizeClass].used) {
        used += std::popcount(word);
    }
    return used;
}
