/*
 * Owns the trails in a fixed set of lists and passes the regular calls on to them. Update and
 * ResetAll reach the nodes of every list, while Render draws a single list, so the caller decides
 * when each group appears. A trail takes its texture from a slot when it is made, so SetTexture
 * has to come before AddTrail; filling the slot again does not change existing trails.
 */
#include "Render/CTrailManager.h"

#include "Data/GameTexture.h"
#include "Render/CTrail.h"
#include "Render/CTrailSceneNode.h"

#include "vantor/video/ITexture.h"

CTrailManager* CTrailManager::s_instance = nullptr;

CTrailManager::CTrailManager() {
    s_instance = this;
}

CTrailManager::~CTrailManager() {
    for (std::vector<std::unique_ptr<CTrail>>& list : m_lists) {
        list.clear();
    }
    // A manager made later may have taken over the pointer, which must then stay.
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

void CTrailManager::SetTexture(int32_t slot, const char* fileName) {
    if (slot < 0 || slot >= kTextureSlots || fileName == nullptr) {
        return;
    }
    m_textures[slot] = LoadGameTexture(fileName, true);
}

CTrail* CTrailManager::AddTrail(int32_t pointsPerNode, int32_t textureSlot, float width, float minimumStep,
                                int32_t list, bool customEffect) {
    if (list < 0 || list >= kListCount) {
        return nullptr;
    }
    // A slot out of range still makes a trail, only without a texture; a list out of range makes
    // none.
    vantor::video::ITexture* texture =
        textureSlot >= 0 && textureSlot < kTextureSlots ? m_textures[textureSlot].get() : nullptr;
    // The list holds owning pointers, so the returned address stays valid as the list grows, until
    // the trail itself is removed.
    m_lists[list].push_back(std::make_unique<CTrail>(pointsPerNode, texture, width, minimumStep, customEffect));
    return m_lists[list].back().get();
}

void CTrailManager::Update() {
    for (const std::vector<std::unique_ptr<CTrail>>& list : m_lists) {
        for (const std::unique_ptr<CTrail>& trail : list) {
            // This walks the trail's own node list, so AddPoint must not add or remove nodes.
            for (CTrailSceneNode* node : trail->GetNodes()) {
                node->AddPoint();
            }
        }
    }
}

void CTrailManager::Render(int32_t list) {
    if (list < 0 || list >= kListCount) {
        return;
    }
    for (const std::unique_ptr<CTrail>& trail : m_lists[list]) {
        trail->Render();
    }
}

void CTrailManager::ResetAll() {
    for (const std::vector<std::unique_ptr<CTrail>>& list : m_lists) {
        for (const std::unique_ptr<CTrail>& trail : list) {
            for (CTrailSceneNode* node : trail->GetNodes()) {
                node->Reset();
            }
        }
    }
}

// Drops the oldest trail of each list that has one. Pointers that AddTrail returned for them
// become invalid, while their nodes are detached by the trail's destructor.
void CTrailManager::RemoveFirstTrails() {
    for (std::vector<std::unique_ptr<CTrail>>& list : m_lists) {
        if (!list.empty()) {
            list.erase(list.begin());
        }
    }
}
