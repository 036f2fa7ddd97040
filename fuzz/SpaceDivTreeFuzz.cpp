// A space-division tree block from arbitrary bytes. A refused block leaves the tree empty; one that loads has
// consumed exactly the bytes its node count says, and its queries, from points in and around its bounds,
// collect only its items.
#include "Data/CDataStream.h"
#include "FuzzProperty.h"
#include "Navigation/CObjSpaceDivTree.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Reads a tree from the input, then either confirms that the refusal left nothing behind or runs
// the box, nearest and segment queries on it. Queries gather item numbers into one shared list,
// which is checked here against the tree's item count: with 6 items, 0 to 5 pass. An empty list
// passes, so finding nothing is a valid answer.
void RequireItems(const CObjSpaceDivTree& tree, const std::vector<uint16_t>& items) {
    for (const uint16_t item : items) {
        RequireProperty(item < tree.GetItemCount(), "a query collects only the tree's items");
    }
}

} // namespace

int FuzzSpaceDivTree(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    using vantor::core::aabbox3df;
    using vantor::core::vector3df;
    // The input is const, so the stream is given a char copy, which has to live as long as the
    // stream reads from it.
    std::vector<char> bytes(data, data + size);
    CDataStream stream(bytes.data(), static_cast<int>(bytes.size()), false);
    CObjSpaceDivTree tree;
    const char* reason = nullptr;
    if (!tree.Read(stream, reason)) {
        RequireProperty(reason != nullptr, "a refused tree says why");
        // A root equal to kLeaf means the tree has no node to descend into.
        RequireProperty(tree.GetItemCount() == 0 && tree.GetNodes().empty() && tree.GetRoot() == CObjSpaceDivTree::kLeaf,
                        "a refused tree leaves the tree empty");
        return 0;
    }
    // For three nodes this is the header plus three times kNodeBytes. It is compared with the
    // stream position, not the input size, so bytes after the block are allowed.
    const int64_t expected = CObjSpaceDivTree::kBlockHeaderBytes +
                             CObjSpaceDivTree::kNodeBytes * static_cast<int64_t>(tree.GetNodes().size());
    RequireProperty(stream.GetPosition() == expected, "a loaded tree is as long as its node count says");

    const aabbox3df& bounds = tree.GetBounds();
    const vector3df middle = (bounds.MinEdge + bounds.MaxEdge) * 0.5f;
    const vector3df probes[] = {bounds.MinEdge, bounds.MaxEdge, middle, {0, 0, 0}, {1e4f, -1e4f, 50}};
    std::vector<uint16_t> items;
    for (const vector3df& p : probes) {
        // The masks cover all bits, none, the lowest bit and bit 30.
        for (const int32_t mask : {-1, 0, 1, 0x40000000}) {
            items.clear();
            tree.CollectBoxMasked(aabbox3df(p - vector3df(3), p + vector3df(3)), mask, items);
            tree.CollectNearestMasked(p, mask, items);
            RequireItems(tree, items);
        }
        items.clear();
        tree.CollectBox(aabbox3df(p - vector3df(3), p + vector3df(3)), items);
        tree.CollectNearest(p, items);
        tree.CollectSegment(p, middle + vector3df(7, -3, 2), 0.5f, items);
        // Start and end are the same point, so the segment has neither length nor direction.
        tree.CollectSegment(p, p, 0.0f, items);
        RequireItems(tree, items);
    }
    return 0;
}
