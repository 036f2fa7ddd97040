// The space-division tree read from blocks the navigation tools write: its queries on small trees whose
// answers are worked out by hand, and the damaged trees its reader refuses.
#include "Data/CDataStream.h"
#include "Navigation/CObjSpaceDivTree.h"
#include "tools/navigation/CObjSpaceDivTreeWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vantor::core::aabbox3df;
using vantor::core::vector3df;
using Items = std::vector<uint16_t>;
// Stored as 0xFFFF. As a child index it ends the descent; as the root it means that the tree has
// no nodes and its whole item range is one leaf.
constexpr uint16_t kLeaf = CObjSpaceDivTree::kLeaf;

// The bounds are the same cube for every tree here. The queries do not reject by them: a box at 50
// to 60 still collects the items of a tree that is a single leaf.
STreeBlock Block(uint16_t items, uint16_t root, std::vector<CObjSpaceDivTree::Node> nodes) {
    STreeBlock block;
    block.bounds = aabbox3df({0, 0, 0}, {10, 10, 10});
    block.itemCount = items;
    block.root = root;
    block.nodes = std::move(nodes);
    return block;
}

// The tree goes through the written bytes, so the query tests exercise the reader as well. EXPECT
// is used because a gtest ASSERT can't stand in a function that returns a value.
CObjSpaceDivTree Loaded(const STreeBlock& block) {
    CObjSpaceDivTree tree;
    const char* reason = nullptr;
    EXPECT_TRUE(CObjSpaceDivTreeWriter::Load(block, tree, &reason)) << reason;
    return tree;
}

// Three items in one leaf.
STreeBlock OneLeaf() {
    return Block(3, kLeaf, {});
}
// Items 0 and 1 at x <= 4, items 2 and 3 at x >= 6; sections 1 and 2 below.
STreeBlock XSplit() {
    // A node's split is the first item of its right range, so 2 divides items 0 to 3 into [0, 1]
    // and [2, 3]. Then come the axis, the left side's maximum, the right side's minimum, the
    // section mask and the two children. 0b110 has the bits of sections 1 and 2.
    return Block(4, 0, {{2, 0, 4.0f, 6.0f, 0b110, kLeaf, kLeaf}});
}
// Split at x = 5, each side split again at y = 5: items 0 (x, y low), 1 (x low, y high), 2 (x high, y low),
// 3 (both high).
STreeBlock Quadrants() {
    // The root sends [0, 1] to node 1 and [2, 3] to node 2. Splits are item numbers of the whole
    // tree, not offsets into the node's range, so node 2 splits at 3.
    return Block(4, 0,
                 {{2, 0, 5.0f, 5.0f, 1, 1, 2}, {1, 1, 5.0f, 5.0f, 1, kLeaf, kLeaf},
                  {3, 1, 5.0f, 5.0f, 1, kLeaf, kLeaf}});
}
// Item 0 at z <= 5, item 1 at z >= 5.
STreeBlock ZSplit() {
    return Block(2, 0, {{1, 2, 5.0f, 5.0f, 1, kLeaf, kLeaf}});
}
// Items 0 and 1 left of x = 4, the one item 2 right of x = 6.
STreeBlock OneItemRight() {
    return Block(3, 0, {{2, 0, 4.0f, 6.0f, 1, kLeaf, kLeaf}});
}

TEST(CObjSpaceDivTree, TheToolWritesTheStoredLayout) {
    const std::string bytes = CObjSpaceDivTreeWriter::WriteBytes(XSplit());
    // Numbers are stored high byte first. The length is passed explicitly because the text begins
    // with zero bytes, at which a plain C string would end: 30 bytes of header and 20 for the one
    // node make 50.
    const std::string expected = std::string("\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"     // minimum
                                             "\x41\x20\x00\x00\x41\x20\x00\x00\x41\x20\x00\x00"     // maximum 10
                                             "\x00\x04\x00\x00\x00\x01"                             // items, root, nodes
                                             "\x00\x02\x00\x00\x40\x80\x00\x00\x40\xC0\x00\x00"     // split, axis, 4, 6
                                             "\x00\x00\x00\x06\xFF\xFF\xFF\xFF",                    // mask, children
                                             50);
    EXPECT_EQ(bytes, expected);
}

TEST(CObjSpaceDivTree, QueriesCollectTheLeavesTheyReach) {
    enum EQuery { kBox, kBoxMasked, kSegment, kNearest, kNearestMasked };
    struct Case {
        const char* name;
        STreeBlock block;
        EQuery query;
        vector3df a;
        vector3df b;
        float tolerance;
        int32_t mask;
        Items expected;
    };
    // Touching a plane counts as reaching that side. The segment from (2, 1) to (8, 7) crosses x =
    // 5 at y = 4: its left piece covers y 1 to 4 and meets item 0, its right piece covers y 4 to 7
    // and meets items 2 and 3. At z = 5.3 a tolerance of 0.5 reaches down to 4.8 and so both
    // sides; at 5.6 it stops at 5.1. Masks are tested at nodes, so mask 0 finds nothing in a split
    // tree but everything in a single leaf.
    const Case cases[] = {
        {"one leaf: a box far off", OneLeaf(), kBox, {50, 50, 50}, {60, 60, 60}, 0, 0, {0, 1, 2}},
        {"one leaf: a masked box, mask 0", OneLeaf(), kBoxMasked, {1, 1, 1}, {2, 2, 2}, 0, 0, {0, 1, 2}},
        {"one leaf: a segment", OneLeaf(), kSegment, {-5, -5, -5}, {-4, -4, -4}, 0, 0, {0, 1, 2}},
        {"one leaf: the nearest, mask 0", OneLeaf(), kNearestMasked, {99, 0, 0}, {}, 0, 0, {0, 1, 2}},
        {"a box whose maximum is rightMin", XSplit(), kBox, {5, 0, 0}, {6, 1, 1}, 0, 0, {2, 3}},
        {"a box whose minimum is leftMax", XSplit(), kBox, {4, 0, 0}, {5, 1, 1}, 0, 0, {0, 1}},
        {"a box between the planes", XSplit(), kBox, {4.5f, 0, 0}, {5.5f, 1, 1}, 0, 0, {}},
        {"a masked box meeting a section", XSplit(), kBoxMasked, {0, 0, 0}, {10, 1, 1}, 0, 0b100, {0, 1, 2, 3}},
        {"a masked box, mask 0", XSplit(), kBoxMasked, {0, 0, 0}, {10, 10, 10}, 0, 0, {}},
        {"the nearest, mask 0", XSplit(), kNearestMasked, {1, 1, 1}, {}, 0, 0, {}},
        {"the nearest on the left", XSplit(), kNearest, {1, 1, 1}, {}, 0, 0, {0, 1}},
        // Each side sees its own piece: the left piece stays below y = 5, so item 1 is not reached.
        {"a segment across a split", Quadrants(), kSegment, {2, 1, 5}, {8, 7, 5}, 0, 0, {0, 2, 3}},
        {"a segment on the left only", Quadrants(), kSegment, {1, 1, 5}, {4, 9, 5}, 0, 0, {0, 1}},
        {"a z split at 5.3, tolerance 0.5", ZSplit(), kSegment, {0, 0, 5.3f}, {9, 9, 5.3f}, 0.5f, 0, {0, 1}},
        {"a z split at 4.7, tolerance 0.5", ZSplit(), kSegment, {0, 0, 4.7f}, {9, 9, 4.7f}, 0.5f, 0, {0, 1}},
        {"a z split at 5.3, no tolerance", ZSplit(), kSegment, {0, 0, 5.3f}, {9, 9, 5.3f}, 0, 0, {1}},
        {"a z split at 5.6, tolerance 0.5", ZSplit(), kSegment, {0, 0, 5.6f}, {9, 9, 5.6f}, 0.5f, 0, {1}},
        {"the nearest to a one-item right range", OneItemRight(), kNearest, {9, 5, 5}, {}, 0, 0, {2}},
        {"the nearest, one-item right range, masked", OneItemRight(), kNearestMasked, {9, 5, 5}, {}, 0, 1, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CObjSpaceDivTree tree = Loaded(c.block);
        // The 77 stands for results of an earlier query and must still be in front afterwards.
        Items out{77}; // the queries append
        switch (c.query) {
        case kBox:
            tree.CollectBox(aabbox3df(c.a, c.b), out);
            break;
        case kBoxMasked:
            tree.CollectBoxMasked(aabbox3df(c.a, c.b), c.mask, out);
            break;
        case kSegment:
            tree.CollectSegment(c.a, c.b, c.tolerance, out);
            break;
        case kNearest:
            tree.CollectNearest(c.a, out);
            break;
        case kNearestMasked:
            tree.CollectNearestMasked(c.a, c.mask, out);
            break;
        }
        Items expected{77};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        // Order counts as well: the left side's items come before the right side's.
        EXPECT_EQ(out, expected);
    }
}

TEST(CObjSpaceDivTree, DamagedTreesAreRefusedAndLeaveNoTree) {
    struct Case {
        const char* name;
        STreeBlock block;
        size_t cut; // bytes dropped from the end
    };
    STreeBlock childPast = Quadrants();
    // Quadrants has nodes 0 to 2, so 3 is the first index past them and is not kLeaf either.
    childPast.nodes[0].right = 3;
    STreeBlock axis3 = XSplit();
    axis3.nodes[0].axis = 3;
    STreeBlock cycle = Quadrants();
    // Node 2 points back at the root. A query following that child would never reach a leaf, so
    // the reader has to find cycles before the tree is used.
    cycle.nodes[2].left = 0;
    STreeBlock selfChild = XSplit();
    selfChild.nodes[0].left = 0;
    STreeBlock rootPast = XSplit();
    // The one node has index 0.
    rootPast.root = 1;
    STreeBlock splitOutside = Quadrants();
    // Item 3 belongs to the root's right side, so this split would give the left side items that
    // are not its own.
    splitOutside.nodes[1].split = 3; // the left range is [0, 1]
    STreeBlock tooMany = XSplit();
    // The header announces two nodes while the bytes of one follow.
    tooMany.nodeCount = 2;
    const Case cases[] = {
        {"a child past the nodes", childPast, 0},   {"axis 3", axis3, 0},
        {"a cycle", cycle, 0},                      {"a node its own child", selfChild, 0},
        {"a root past the nodes", rootPast, 0},     {"a split outside its range", splitOutside, 0},
        {"a node count past the bytes", tooMany, 0}, {"a node cut short", XSplit(), 1},
        {"the header cut short", OneLeaf(), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = CObjSpaceDivTreeWriter::WriteBytes(c.block);
        // Dropping one byte hits the last child index of XSplit. OneLeaf has no nodes, so there
        // the cut falls in the node count at the end of the header.
        bytes.resize(bytes.size() - c.cut);
        CDataStream stream(bytes.data(), static_cast<int>(bytes.size()), false);
        CObjSpaceDivTree tree;
        // Without a tree already loaded, the checks for emptiness below would pass even if a
        // refused read changed nothing.
        ASSERT_TRUE(CObjSpaceDivTreeWriter::Load(Quadrants(), tree)); // a tree held before
        const char* reason = nullptr;
        EXPECT_FALSE(tree.Read(stream, reason));
        EXPECT_NE(reason, nullptr);
        EXPECT_EQ(tree.GetItemCount(), 0);
        EXPECT_EQ(tree.GetRoot(), kLeaf);
        EXPECT_TRUE(tree.GetNodes().empty());
        Items out;
        // The root is now kLeaf, which would normally hand out the whole range, so it is the item
        // count of 0 that keeps this huge box from collecting anything.
        tree.CollectBox(aabbox3df({-1e6f, -1e6f, -1e6f}, {1e6f, 1e6f, 1e6f}), out);
        EXPECT_TRUE(out.empty());
    }
}

} // namespace
