#pragma once

#include "vantor/scene/ISceneNode.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRenderer.h"

#include <cstdint>
#include <cstring>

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

// An order of materials that keeps those of one effect and technique together, then those of one material:
// renderers by name (unique in their manager; none first), materials by creation order, so that the order is
// the same in every run, as addresses would not be.
inline bool materialDrawsBefore(const video::CMaterial& a, const video::CMaterial& b) {
    const video::CMaterialRenderer* rendererA = a.getMaterialRenderer().get();
    const video::CMaterialRenderer* rendererB = b.getMaterialRenderer().get();
    if (rendererA != rendererB) {
        if (rendererA == nullptr || rendererB == nullptr) {
            return rendererA == nullptr;
        }
        const int names = std::strcmp(rendererA->getName(), rendererB->getName());
        if (names != 0) {
            return names < 0;
        }
    }
    if (a.getTechnique() != b.getTechnique()) {
        return a.getTechnique() < b.getTechnique();
    }
    return a.getCreationSerial() < b.getCreationSerial();
}

// Entries that tie on everything else: by their nodes' creation order, then by render data (a node's
// buffers), so that a sort that does not keep equal entries in place still gives one order.
inline bool entryTieDrawsBefore(const ISceneNode* nodeA, const void* dataA, const ISceneNode* nodeB,
                                const void* dataB) {
    const uint64_t serialA = nodeA != nullptr ? nodeA->getCreationSerial() : 0;
    const uint64_t serialB = nodeB != nullptr ? nodeB->getCreationSerial() : 0;
    if (serialA != serialB) {
        return serialA < serialB;
    }
    return reinterpret_cast<uintptr_t>(dataA) < reinterpret_cast<uintptr_t>(dataB);
}

// Entries of equal sort key (and distance): entries without material first, different materials by the
// material order, one material's entries by the node's render-data sort key, then as entryTieDrawsBefore.
inline bool sameKeyEntryDrawsBefore(const video::CMaterial* materialA, ISceneNode* nodeA, void* dataA,
                                    const video::CMaterial* materialB, ISceneNode* nodeB, void* dataB) {
    if (materialA != materialB) {
        if (materialA == nullptr || materialB == nullptr) {
            return materialA == nullptr;
        }
        return materialDrawsBefore(*materialA, *materialB);
    }
    const int32_t keyA = nodeA != nullptr ? nodeA->getRenderDataSortKey(dataA) : -1;
    const int32_t keyB = nodeB != nullptr ? nodeB->getRenderDataSortKey(dataB) : -1;
    if (keyA != keyB) {
        return keyA < keyB;
    }
    return entryTieDrawsBefore(nodeA, dataA, nodeB, dataB);
}

// Solid entries: larger sort key first; then as sameKeyEntryDrawsBefore.
struct SDefaultNodeEntry {
    ISceneNode* node = nullptr;
    void* renderData = nullptr;
    video::CMaterial* material = nullptr;
    int32_t sortKey = 0;
    // The distance band from the camera a game frame gives its solid entries (nearer bands draw first within a
    // sort key); 0 in every other list.
    uint16_t depthBand = 0;

    int32_t renderDataSortKey() const { return node != nullptr ? node->getRenderDataSortKey(renderData) : -1; }
    bool operator<(const SDefaultNodeEntry& other) const {
        if (sortKey != other.sortKey) {
            return sortKey > other.sortKey;
        }
        return sameKeyEntryDrawsBefore(material, node, renderData, other.material, other.node, other.renderData);
    }
};

// Transparent entries: larger sort key first; then back to front; then as sameKeyEntryDrawsBefore.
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
        return sameKeyEntryDrawsBefore(material, node, renderData, other.material, other.node, other.renderData);
    }
};

} // namespace vantor::scene
