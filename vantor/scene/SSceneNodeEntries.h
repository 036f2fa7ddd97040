#pragma once

#include "vantor/scene/ISceneNode.h"
#include "vantor/video/CMaterial.h"

#include <cstdint>

namespace vantor::scene {

// The entries of a scene manager's render lists. Each begins with the node and the render data it registered
// with and holds no reference: the lists live for one frame, while the tree holds the nodes. operator< puts
// the entry that is drawn first before the other.

struct SUnsortedNodeEntry {
    ISceneNode* node = nullptr;
    void* renderData = nullptr;
};

// Sorted by render data, unsigned ascending.
struct SRenderDataSortNodeEntry {
    ISceneNode* node = nullptr;
    void* renderData = nullptr;

    bool operator<(const SRenderDataSortNodeEntry& other) const {
        return reinterpret_cast<uintptr_t>(renderData) < reinterpret_cast<uintptr_t>(other.renderData);
    }
};

// Lights: by the node's rendering layer, then nearest first. distance is the squared camera distance minus
// half the squared extent of the node's local box.
struct SDrawLayerDistanceNodeEntry {
    ISceneNode* node = nullptr;
    void* renderData = nullptr;
    double distance = 0.0;

    static int32_t layerOf(const ISceneNode* node) { return node != nullptr ? node->getRenderingLayer() : 0; }
    bool operator<(const SDrawLayerDistanceNodeEntry& other) const {
        const int32_t layer = layerOf(node);
        const int32_t otherLayer = layerOf(other.node);
        return layer != otherLayer ? layer < otherLayer : distance < other.distance;
    }
};

// An order of materials that keeps those of one effect and technique together, then those of one material.
inline bool materialDrawsBefore(const video::CMaterial& a, const video::CMaterial& b) {
    const video::CMaterialRenderer* rendererA = a.getMaterialRenderer().get();
    const video::CMaterialRenderer* rendererB = b.getMaterialRenderer().get();
    if (rendererA != rendererB) {
        return rendererA < rendererB;
    }
    if (a.getTechnique() != b.getTechnique()) {
        return a.getTechnique() < b.getTechnique();
    }
    return &a < &b;
}

// Solid entries: larger sort key first; then entries without material, then by material; within one material
// by the node's render-data sort key, ascending.
struct SDefaultNodeEntry {
    ISceneNode* node = nullptr;
    void* renderData = nullptr;
    video::CMaterial* material = nullptr;
    int32_t sortKey = 0;

    int32_t renderDataSortKey() const { return node != nullptr ? node->getRenderDataSortKey(renderData) : -1; }
    bool operator<(const SDefaultNodeEntry& other) const {
        if (sortKey != other.sortKey) {
            return sortKey > other.sortKey;
        }
        if (material != other.material) {
            if (material == nullptr || other.material == nullptr) {
                return material == nullptr;
            }
            return materialDrawsBefore(*material, *other.material);
        }
        return renderDataSortKey() < other.renderDataSortKey();
    }
};

// Transparent entries: larger sort key first; then back to front; then entries without material; one
// material's entries by render-data sort key, different materials by the material order.
struct STransparentNodeEntry {
    ISceneNode* node = nullptr;
    void* renderData = nullptr;
    video::CMaterial* material = nullptr;
    int32_t sortKey = 0;
    float distance = 0.0f;

    int32_t renderDataSortKey() const { return node != nullptr ? node->getRenderDataSortKey(renderData) : -1; }
    bool operator<(const STransparentNodeEntry& other) const {
        if (sortKey != other.sortKey) {
            return sortKey > other.sortKey;
        }
        if (distance != other.distance) {
            return distance > other.distance;
        }
        if (material == nullptr || other.material == nullptr) {
            return material == nullptr && other.material != nullptr;
        }
        if (material == other.material) {
            return renderDataSortKey() < other.renderDataSortKey();
        }
        return materialDrawsBefore(*material, *other.material);
    }
};

} // namespace vantor::scene
