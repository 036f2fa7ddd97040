#pragma once

#include "vantor/core/SAllocator.h"
#include "vantor/core/aabbox3d.h"
#include "vantor/memory/VantorAlloc.h"

#include <boost/pool/pool.hpp>

#include <algorithm>
#include <cstdint>
#include <queue>
#include <utility>
#include <vector>

namespace vantor::core {

// The element of the k-d tree: an id (a triangle number) and its box.
using SKdBoxElement = std::pair<unsigned int, aabbox3d<float>>;

inline vector3d<float> getKdElementCenter(const SKdBoxElement& element) {
    return (element.second.MinEdge + element.second.MaxEdge) * 0.5f;
}

// Elements are the same when the ids and all six box coordinates are.
struct SEqPredicate {
    bool operator()(const SKdBoxElement& a, const SKdBoxElement& b) const {
        return a.first == b.first && a.second == b.second;
    }
};

// A fixed-depth k-d tree of elements placed by the centre of their box. Every node splits its cell at the
// midpoint along its axis (x, y, z, x, ...) and nodes exist only where elements went; all elements live in the
// nodes at exactly the tree's depth, a centre on a split plane going to the high side. It answers the element
// farthest from the centre of its bounds and the k nearest elements to a given one; elements are claimed by
// removing them. The bounds are fixed at construction and not grown by insertions.
template <class Element = SKdBoxElement> class CKdTree {
public:
    struct SKdNode {
        std::vector<Element, SAllocator<Element>> elements; // leaves only
        float split = 0.0f;
        SKdNode* low = nullptr;  // centres below the split
        SKdNode* high = nullptr; // centres at or above the split
        int8_t axis = 0;

        bool isLeaf() const { return low == nullptr && high == nullptr; }
    };

    // A candidate of the nearest search; the queue keeps the farthest on top.
    struct SKdDistance {
        float distanceSQ;
        const Element* element;
        bool operator<(const SKdDistance& other) const { return distanceSQ < other.distanceSQ; }
    };

    CKdTree(uint32_t depth, const aabbox3d<float>& bounds)
        : m_pool(sizeof(SKdNode), kPoolChunks, 0), m_depth(depth), m_bounds(bounds) {
        m_root.split = center(bounds).X;
    }
    ~CKdTree() { destroyChildren(m_root); }
    CKdTree(const CKdTree&) = delete;
    CKdTree& operator=(const CKdTree&) = delete;

    void add(const Element& element) {
        addElemInternal(element, m_root, m_depth, m_bounds);
        ++m_count;
    }
    // Removes every stored element equal to this one; answers how many went.
    uint32_t remove(const Element& element) {
        const uint32_t removed = removeElemInternal(element, m_root);
        m_count -= removed;
        return removed;
    }
    // The element whose centre lies farthest from the centre of the bounds (the first met on ties); null when
    // the tree is empty.
    const Element* findFarthest() const {
        const Element* best = nullptr;
        float bestDistanceSQ = -1.0f;
        findFarthestElemInternal(best, bestDistanceSQ, m_root);
        return best;
    }
    // Appends up to k elements nearest to the element's centre, farthest of them first. The element
    // itself is found like any other while it is in the tree.
    void findKNearest(uint32_t k, const Element& element, std::vector<Element>& result) const {
        if (k == 0) {
            return;
        }
        std::priority_queue<SKdDistance> queue;
        float worst = 0.0f;
        uint32_t remaining = k;
        findKNearestElemsInternal(remaining, getKdElementCenter(element), queue, &m_root, worst);
        while (!queue.empty()) {
            result.push_back(*queue.top().element);
            queue.pop();
        }
    }

    uint32_t getElementCount() const { return m_count; }
    uint32_t getDepth() const { return m_depth; }
    const aabbox3d<float>& getBounds() const { return m_bounds; }
    const SKdNode& getRoot() const { return m_root; }

private:
    static constexpr std::size_t kPoolChunks = 32;

    // Node blocks come from the engine's allocation hooks.
    struct SEngineAllocator {
        using size_type = std::size_t;
        using difference_type = std::ptrdiff_t;
        static char* malloc(size_type bytes) { return static_cast<char*>(VantorAlloc(bytes, memory::EMH_DEFAULT)); }
        static void free(char* block) { VantorFree(block); }
    };

    static vector3d<float> center(const aabbox3d<float>& box) { return (box.MinEdge + box.MaxEdge) * 0.5f; }
    static float component(const vector3d<float>& v, int axis) { return axis == 0 ? v.X : axis == 1 ? v.Y : v.Z; }
    static void setComponent(vector3d<float>& v, int axis, float value) {
        (axis == 0 ? v.X : axis == 1 ? v.Y : v.Z) = value;
    }

    SKdNode* newNode(int8_t axis, float split) {
        auto* node = new (m_pool.malloc()) SKdNode;
        node->axis = axis;
        node->split = split;
        return node;
    }
    void destroyChildren(SKdNode& node) {
        for (SKdNode* child : {node.low, node.high}) {
            if (child != nullptr) {
                destroyChildren(*child);
                child->~SKdNode();
            }
        }
    }

    void addElemInternal(const Element& element, SKdNode& node, uint32_t depth, const aabbox3d<float>& box) {
        if (depth == 0) {
            node.elements.push_back(element);
            return;
        }
        const bool low = component(getKdElementCenter(element), node.axis) < node.split;
        aabbox3d<float> childBox = box;
        setComponent(low ? childBox.MaxEdge : childBox.MinEdge, node.axis, node.split);
        SKdNode*& child = low ? node.low : node.high;
        if (child == nullptr) {
            const auto axis = static_cast<int8_t>((node.axis + 1) % 3);
            child = newNode(axis, component(center(box), axis));
        }
        addElemInternal(element, *child, depth - 1, childBox);
    }

    uint32_t removeElemInternal(const Element& element, SKdNode& node) {
        const bool low = component(getKdElementCenter(element), node.axis) < node.split;
        if (SKdNode* child = low ? node.low : node.high) {
            return removeElemInternal(element, *child);
        }
        const auto kept = std::stable_partition(node.elements.begin(), node.elements.end(),
                                                [&element](const Element& e) { return !SEqPredicate()(e, element); });
        const auto removed = static_cast<uint32_t>(node.elements.end() - kept);
        node.elements.erase(kept, node.elements.end());
        return removed;
    }

    void findFarthestElemInternal(const Element*& best, float& bestDistanceSQ, const SKdNode& node) const {
        if (node.isLeaf()) {
            const vector3d<float> reference = center(m_bounds);
            for (const Element& element : node.elements) {
                const float distanceSQ = getKdElementCenter(element).getDistanceFromSQ(reference);
                if (distanceSQ > bestDistanceSQ) {
                    bestDistanceSQ = distanceSQ;
                    best = &element;
                }
            }
            return;
        }
        if (node.low != nullptr) {
            findFarthestElemInternal(best, bestDistanceSQ, *node.low);
        }
        if (node.high != nullptr) {
            findFarthestElemInternal(best, bestDistanceSQ, *node.high);
        }
    }

    void findKNearestElemsInternal(uint32_t& remaining, const vector3d<float>& query,
                                   std::priority_queue<SKdDistance>& queue, const SKdNode* node, float& worst) const {
        if (node == nullptr) {
            return;
        }
        if (node->isLeaf()) {
            for (const Element& element : node->elements) {
                const float distanceSQ = getKdElementCenter(element).getDistanceFromSQ(query);
                if (remaining == 0) {
                    if (queue.top().distanceSQ <= distanceSQ) {
                        continue;
                    }
                    queue.pop();
                    worst = queue.empty() ? 0.0f : queue.top().distanceSQ;
                    ++remaining;
                }
                queue.push({distanceSQ, &element});
                worst = std::max(worst, distanceSQ);
                --remaining;
            }
            return;
        }
        const float offset = component(query, node->axis) - node->split;
        const SKdNode* nearChild = offset < 0.0f ? node->low : node->high;
        const SKdNode* farChild = offset < 0.0f ? node->high : node->low;
        findKNearestElemsInternal(remaining, query, queue, nearChild, worst);
        if (remaining > 0 || worst > offset * offset) {
            findKNearestElemsInternal(remaining, query, queue, farChild, worst);
        }
    }

    SKdNode m_root;
    boost::pool<SEngineAllocator> m_pool;
    uint32_t m_depth;
    aabbox3d<float> m_bounds;
    uint32_t m_count = 0;
};

} // namespace vantor::core
