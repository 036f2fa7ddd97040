#pragma once

#include "Navigation/CObjSpaceDivTree.h"

#include "vantor/core/aabbox3d.h"
#include "vantor/core/vector3d.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CDataStream;

// What a stored space-division tree holds, field by field, so that tests can damage any of it. The node
// count written is the list's size unless the override says otherwise.
struct STreeBlock {
    vantor::core::aabbox3df bounds = vantor::core::aabbox3df::empty();
    uint16_t itemCount = 0;
    uint16_t root = CObjSpaceDivTree::kLeaf;
    std::vector<CObjSpaceDivTree::Node> nodes;
    std::optional<int> nodeCount;
};

// One item to file in a tree: the point it is sorted by, its box and its section (0 to 31).
struct STreeItem {
    vantor::core::vector3df centre;
    vantor::core::aabbox3df box;
    uint8_t section = 0;
};

// A median-split tree over the items as the level tools build it: a range of more than leafSize items is
// sorted by its centres along the axis where they spread most and split in the middle; the sides' planes are
// the extremes of their boxes. The items' tree order (item i of the tree is items[order[i]]) goes to order;
// the block's bounds enclose every box.
STreeBlock BuildSpaceDivTree(const std::vector<STreeItem>& items, int leafSize, std::vector<int>& order);

// Writes tree blocks byte for byte as the level file stores them (big-endian): 30 + 20 N bytes.
class CObjSpaceDivTreeWriter {
public:
    static void Write(CDataStream& stream, const STreeBlock& block);
    static std::string WriteBytes(const STreeBlock& block);
    // The tree the reader makes of the written block; false with the reader's reason when it refuses it.
    static bool Load(const STreeBlock& block, CObjSpaceDivTree& tree, const char** reason = nullptr);
};
