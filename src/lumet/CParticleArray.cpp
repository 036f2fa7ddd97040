/*
 * Lends an emitter particle records from a pooled block and returns the block once it is empty.
 * Reserve has to obtain a block before Add can give out a record. Records stay packed from 0 up,
 * so a removal may change which particle an index or pointer refers to. After Reserve the pool is
 * reached only through LivePool, since it may be destroyed before the emitter.
 */
#include "lumet/CParticleArray.h"

#include "Render/CEffectsManager.h"
#include "Render/CParticlePool.h"
#include "Render/ColladaScene.h"
#include "lumet/CEmitterInstance.h"

#include "vantor/scene/ISceneNode.h"

#include <cstring>

namespace lumet {

CParticlePool* CParticleArray::LivePool() const {
    // The serial is checked along with the pointer, so a newer pool at the same address isn't
    // taken for the one that gave the block.
    return CParticlePool::IsLive(m_pool, m_poolSerial) ? m_pool : nullptr;
}

void CParticleArray::Reserve() {
    if (m_records != nullptr) {
        return;
    }
    m_count = 0;
    m_capacity = 0;
    CEffectsManager* manager = CEffectsManager::Get();
    CParticlePool* pool = manager != nullptr ? manager->GetParticlePool() : nullptr;
    if (pool == nullptr) {
        return;
    }
    int32_t granted = 0;
    m_records = pool->Allocate(m_requested, granted);
    if (m_records == nullptr) {
        return;
    }
    // The grant, not the request, sets the limit for Add and GetFree.
    m_capacity = granted;
    m_pool = pool;
    m_poolSerial = pool->GetSerial();
}

SParticle* CParticleArray::Add() {
    // Refused past what the pool granted too: the block holds no more records than that.
    if (m_records == nullptr || m_count + 1 > kMaxRecords || m_count + 1 > m_capacity) {
        return nullptr;
    }
    CParticlePool* pool = LivePool();
    if (pool == nullptr) {
        return nullptr;
    }
    SParticle& record = m_records[m_count++];
    record.kind = m_emitter.GetRenderType();
    if (record.kind == 6 && !m_emitter.GetParticleMeshFile().empty()) {
        vantor::Ptr<vantor::scene::ISceneNode>& mesh = pool->MeshNodeOf(&record);
        // A mesh still held in this slot leaves the emitter before the new one replaces it.
        if (mesh) {
            m_emitter.removeChild(mesh);
        }
        mesh = ConstructColladaScene(m_emitter.GetParticleMeshFile().c_str(), true, false);
        if (mesh) {
            m_emitter.addChild(mesh);
        }
    }
    return &record;
}

void CParticleArray::DetachMesh(const SParticle& record) {
    CParticlePool* pool = LivePool();
    if (record.kind != 6 || pool == nullptr) {
        return;
    }
    vantor::Ptr<vantor::scene::ISceneNode>& mesh = pool->MeshNodeOf(&record);
    if (mesh) {
        m_emitter.removeChild(mesh);
        mesh = nullptr;
    }
}

void CParticleArray::Remove(int32_t index) {
    if (index < 0 || index >= m_count) {
        return;
    }
    SParticle& hole = m_records[index];
    // Has to precede the copy, which overwrites the kind that DetachMesh reads.
    DetachMesh(hole);
    const int32_t last = m_count - 1;
    if (index != last) {
        std::memcpy(static_cast<void*>(&hole), &m_records[last], sizeof(SParticle));
        // The mesh instance moves with its record.
        if (CParticlePool* pool = LivePool()) {
            pool->MeshNodeOf(&hole) = std::move(pool->MeshNodeOf(&m_records[last]));
        }
    }
    m_count = last;
    if (m_count == 0) {
        // Removing the last record also gives up the block, so the next birth needs Reserve again.
        Clear();
    }
}

void CParticleArray::Clear() {
    if (m_records == nullptr) {
        return;
    }
    CParticlePool* pool = LivePool();
    for (int32_t i = 0; i < m_count && pool != nullptr; ++i) {
        // Meshes are detached while the records can still be read, before the block is freed.
        DetachMesh(m_records[i]);
    }
    if (pool != nullptr) {
        pool->Free(m_records);
    }
    // A pool gone before the emitter took its records with it: they are only forgotten.
    m_records = nullptr;
    m_count = 0;
    m_capacity = 0;
    m_pool = nullptr;
    m_poolSerial = 0;
}

} // namespace lumet
