/*
 * Builds a space-division tree over boxed items and writes or reloads it as a stored block.
 * BuildSpaceDivTree lets TreeSplitter halve the item list recursively, which yields the nodes and
 * a new item order together; the nodes refer to positions in that order, so the caller must store
 * its items in it. The writer then puts out bounds, counts and nodes, and Load feeds those bytes
 * to the tree's own reader.
 */
#include "tools/navigation/CObjSpaceDivTreeWriter.h"

#include "Data/CDataStream.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace {

using vantor::core::vector3df;

float TreeAxisOf(const vector3df& v, int axis) {
    return axis == 0 ? v.X : axis == 1 ? v.Y : v.Z;
}

// Orders the items for a median-split tree and records its nodes; answers the node's index or kLeaf.
class TreeSplitter {
public:
    // The items are held by reference and must outlive the splitter. A leaf size below 1 is raised
    // to 1, since a single item would otherwise be split into nothing and itself without end.
    TreeSplitter(const std::vector<STreeItem>& items, int leafSize)
        : m_items(items), m_leafSize(std::max(leafSize, 1)) {}

    // Files a range depth first, left side before right, so the items of a subtree end up next to
    // each other in order. Five items with leaf size 2 give node 0 with split 2, whose right side
    // is node 1 with split 3.
    uint16_t Split(std::vector<int> items) {
        if (static_cast<int>(items.size()) <= m_leafSize) {
            order.insert(order.end(), items.begin(), items.end());
            return CObjSpaceDivTree::kLeaf;
        }
        vantor::core::aabbox3df centres = vantor::core::aabbox3df::empty();
        for (const int item : items) {
            centres.addInternalPoint(Item(item).centre);
        }
        const vector3df extent = centres.MaxEdge - centres.MinEdge;
        const int axis = extent.X >= extent.Y && extent.X >= extent.Z ? 0 : extent.Y >= extent.Z ? 1 : 2;
        // Stable, so items with equal centres keep their relative order and the same input gives
        // the same tree.
        std::stable_sort(items.begin(), items.end(), [this, axis](int a, int b) {
            return TreeAxisOf(Item(a).centre, axis) < TreeAxisOf(Item(b).centre, axis);
        });
        const auto middle = items.begin() + static_cast<std::ptrdiff_t>(items.size() / 2);
        const std::vector<int> left(items.begin(), middle);
        const std::vector<int> right(middle, items.end());

        // The slot is taken before the recursion, which gives a parent a lower index than its
        // children and makes a root that is no leaf node 0.
        const auto index = static_cast<uint16_t>(nodes.size());
        nodes.emplace_back();
        CObjSpaceDivTree::Node node;
        node.axis = static_cast<uint16_t>(axis);
        node.leftMax = -std::numeric_limits<float>::max();
        node.rightMin = std::numeric_limits<float>::max();
        for (const int item : left) {
            // The sort goes by centres but the planes by boxes, so leftMax can lie beyond rightMin
            // where boxes straddle the middle.
            node.leftMax = std::max(node.leftMax, TreeAxisOf(Item(item).box.MaxEdge, axis));
            node.sectionMask |= static_cast<int32_t>(1u << Item(item).section);
        }
        for (const int item : right) {
            node.rightMin = std::min(node.rightMin, TreeAxisOf(Item(item).box.MinEdge, axis));
            node.sectionMask |= static_cast<int32_t>(1u << Item(item).section);
        }
        node.left = Split(left);
        // Must be read between the two recursive calls: by now order holds the left side, so its
        // size is the position of the first item on the right.
        node.split = static_cast<uint16_t>(order.size());
        node.right = Split(right);
        // Stored by index at the end, because the recursion appends to nodes and may move its
        // elements.
        nodes[index] = node;
        return index;
    }

    std::vector<int> order;
    std::vector<CObjSpaceDivTree::Node> nodes;

private:
    const STreeItem& Item(int item) const { return m_items[static_cast<size_t>(item)]; }

    const std::vector<STreeItem>& m_items;
    int m_leafSize;
};

} // namespace

STreeBlock BuildSpaceDivTree(const std::vector<STreeItem>& items, int leafSize, std::vector<int>& order) {
    TreeSplitter splitter(items, leafSize);
    std::vector<int> all(items.size());
    std::iota(all.begin(), all.end(), 0);
    STreeBlock block;
    block.root = splitter.Split(all);
    block.itemCount = static_cast<uint16_t>(items.size());
    block.nodes = std::move(splitter.nodes);
    for (const STreeItem& item : items) {
        block.bounds.extendByBox(item.box);
    }
    order = std::move(splitter.order);
    return block;
}

void CObjSpaceDivTreeWriter::Write(CDataStream& stream, const STreeBlock& block) {
    stream.WriteVector3(block.bounds.MinEdge.X, block.bounds.MinEdge.Y, block.bounds.MinEdge.Z);
    stream.WriteVector3(block.bounds.MaxEdge.X, block.bounds.MaxEdge.Y, block.bounds.MaxEdge.Z);
    stream.WriteUShort(block.itemCount);
    stream.WriteUShort(block.root);
    stream.WriteUShort(static_cast<unsigned short>(block.nodeCount.value_or(static_cast<int>(block.nodes.size()))));
    for (const CObjSpaceDivTree::Node& node : block.nodes) {
        stream.WriteUShort(node.split);
        stream.WriteUShort(node.axis);
        stream.WriteFloat(node.leftMax);
        stream.WriteFloat(node.rightMin);
        stream.WriteInt(node.sectionMask);
        stream.WriteUShort(node.left);
        stream.WriteUShort(node.right);
    }
}

std::string CObjSpaceDivTreeWriter::WriteBytes(const STreeBlock& block) {
    CDataStream stream(64);
    Write(stream, block);
    return std::string(stream.GetData(), static_cast<size_t>(stream.GetSize()));
}

bool CObjSpaceDivTreeWriter::Load(const STreeBlock& block, CObjSpaceDivTree& tree, const char** reason) {
    std::string bytes = WriteBytes(block);
    CDataStream stream(bytes.data(), static_cast<int>(bytes.size()), false);
    const char* fault = nullptr;
    const bool loaded = tree.Read(stream, fault);
    if (reason != nullptr) {
        *reason = fault;
    }
    return loaded;
}
