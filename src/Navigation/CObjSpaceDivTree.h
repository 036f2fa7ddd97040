#pragma once

#include "vantor/core/aabbox3d.h"
#include "vantor/core/vector3d.h"

#include <cstdint>
#include <optional>
#include <vector>

class CDataStream;

// The spatial tree over the cells of a navigation mesh. The items are the cell indices 0 to itemCount - 1,
// stored so that the tree partitions the index range: a node over [first, last] hands [first, split - 1] to
// its left child and [split, last] to its right child, and a child index of kLeaf makes that range a leaf.
// Along its axis a node bounds its left range from above (leftMax) and its right range from below
// (rightMin), and knows the sections of the cells below it.
//
// A query reports leaf ranges to a visitor instead of filling a shared list: it allocates nothing, and any
// number of queries may run at once. The forms that append items serve callers who keep the items.
class CObjSpaceDivTree {
public:
    static constexpr uint16_t kLeaf = 0xFFFF;
    // The deepest tree accepted from a file; the queries descend by calls, one a level. A median split of
    // the largest mesh a record can hold is 16 levels deep.
    static constexpr int kMaxDepth = 64;

    struct Node {
        // First item of the right range
        uint16_t split = 0;
        // 0 x, 1 y, 2 z
        uint16_t axis = 0;
        float leftMax = 0.0f;
        float rightMin = 0.0f;
        // Bit s set when a cell of section s lies below the node
        int32_t sectionMask = 0;
        uint16_t left = kLeaf;
        uint16_t right = kLeaf;
    };

    // Items first to last; empty when first > last.
    struct SRange {
        int32_t first = 0;
        int32_t last = -1;
    };
    using LeafVisitor = void (*)(void* context, int32_t first, int32_t last);

    // Bytes of a stored tree before its nodes: the bounds, the item count, the root and the node count.
    static constexpr int kBlockHeaderBytes = 30;
    // Bytes of a stored node.
    static constexpr int kNodeBytes = 20;

    // Empty: an inverted box, no items, no nodes.
    CObjSpaceDivTree();
    void Init(const vantor::core::aabbox3df& bounds, uint16_t itemCount, uint16_t root, const std::vector<Node>& nodes);
    void Clear();

    // Why a tree read from a file cannot be walked safely, or null: a root or child past the node list, an
    // axis other than 0 to 2, a split outside its node's range, a node reached twice, or more than kMaxDepth
    // levels.
    static const char* Check(uint16_t itemCount, uint16_t root, const std::vector<Node>& nodes);
    // Reads a stored tree from the stream (big-endian: bounds minimum and maximum, item count, root, node
    // count, then the 20-byte nodes) and takes it when it is sound. A node count that does not fit the
    // stream's data, a block cut short or a tree that fails Check is refused: false with the reason, and the
    // tree is left empty.
    bool Read(CDataStream& stream, const char*& reason);

    // Every leaf that the box reaches: a node's left child when the box's minimum on its axis is not above
    // leftMax, its right child when the box's maximum is not below rightMin. The tree's own bounds are not
    // tested. With a section mask, only nodes whose mask meets it are entered (leaves are not filtered).
    void CollectBox(const vantor::core::aabbox3df& box, std::vector<uint16_t>& out) const;
    void CollectBoxMasked(const vantor::core::aabbox3df& box, int32_t sectionMask, std::vector<uint16_t>& out) const;
    // The items of the leaf whose box (the bounds clipped by the planes on its way) lies nearest to the point;
    // between two sides equally near the right one wins. A right side of one item is searched like any other.
    void CollectNearest(const vantor::core::vector3df& p, std::vector<uint16_t>& out) const;
    void CollectNearestMasked(const vantor::core::vector3df& p, int32_t sectionMask, std::vector<uint16_t>& out) const;
    // Every leaf that the segment reaches, clipped at each node's planes; planes on the vertical axis are
    // widened by the margin.
    void CollectSegment(const vantor::core::vector3df& from, const vantor::core::vector3df& to, float heightMargin,
                        std::vector<uint16_t>& out) const;

    // The range forms of the queries. The visitors see the leaves in the order the forms above append them,
    // or backwards (the last leaf first); a leaf's items are the caller's to walk in either direction.
    bool FindNearestLeaf(const vantor::core::vector3df& p, std::optional<int32_t> sectionMask, SRange& out) const;
    void VisitBox(const vantor::core::aabbox3df& box, std::optional<int32_t> sectionMask, bool backwards,
                  LeafVisitor visit, void* context) const;
    void VisitSegment(const vantor::core::vector3df& from, const vantor::core::vector3df& to, float heightMargin,
                      bool backwards, LeafVisitor visit, void* context) const;
    template <class F>
    void VisitBox(const vantor::core::aabbox3df& box, std::optional<int32_t> sectionMask, bool backwards,
                  F& visit) const {
        VisitBox(box, sectionMask, backwards, &CallVisitor<F>, &visit);
    }
    template <class F>
    void VisitSegment(const vantor::core::vector3df& from, const vantor::core::vector3df& to, float heightMargin,
                      bool backwards, F& visit) const {
        VisitSegment(from, to, heightMargin, backwards, &CallVisitor<F>, &visit);
    }

    const vantor::core::aabbox3df& GetBounds() const { return m_bounds; }
    uint16_t GetItemCount() const { return m_itemCount; }
    uint16_t GetRoot() const { return m_root; }
    const std::vector<Node>& GetNodes() const { return m_nodes; }

private:
    struct SLeafHit {
        float distanceSq = 0.0f;
        SRange range;
        bool found = false;
    };
    struct SWalk;

    template <class F> static void CallVisitor(void* context, int32_t first, int32_t last) {
        (*static_cast<F*>(context))(first, last);
    }
    void WalkBox(const SWalk& walk, uint16_t node, int32_t first, int32_t last) const;
    void WalkSegment(const SWalk& walk, uint16_t node, int32_t first, int32_t last, float t0, float t1) const;
    void FindNearest(const SWalk& walk, uint16_t node, int32_t first, int32_t last, const vantor::core::aabbox3df& box,
                     SLeafHit& out) const;
    bool Enters(const SWalk& walk, const Node& node) const;

    vantor::core::aabbox3df m_bounds;
    uint16_t m_itemCount = 0;
    // kLeaf: the whole item range is one leaf
    uint16_t m_root = kLeaf;
    std::vector<Node> m_nodes;
};
