/*
 * Checks a kd-tree of boxes with small hand-placed sets and a seeded random set of 300. Elements
 * are filed by the centre of their box, so the tests put centres on, beside and at equal distances
 * around the split planes to pin down which child takes them and which of two ties wins. The
 * random test compares nearest searches with the sorted distances of a plain scan.
 */
#include "vantor/core/CKdTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

using vantor::core::aabbox3df;
using vantor::core::CKdTree;
using vantor::core::SKdBoxElement;
using vantor::core::vector3df;

// An element of the id whose box is the unit cube around the centre.
SKdBoxElement kdElementAt(unsigned int id, const vector3df& centre) {
    // Half a unit each way keeps the middle of the box on the given point, so distances between
    // centres can be read off the arguments.
    return {id, aabbox3df(centre - vector3df(0.5f), centre + vector3df(0.5f))};
}

// The root splits x at 5, the middle of this box. Random centres stay in here, though a box near a
// face sticks out by up to half a unit.
const aabbox3df kKdBounds(vector3df(0.0f), vector3df(10.0f));

TEST(CKdTree, ACentreOnASplitPlaneGoesHigh) {
    CKdTree<> tree(1, kKdBounds);
    tree.add(kdElementAt(1, {5, 5, 5})); // exactly on the root's x split
    tree.add(kdElementAt(2, {4.9f, 5, 5}));
    ASSERT_NE(tree.getRoot().high, nullptr);
    ASSERT_NE(tree.getRoot().low, nullptr);
    EXPECT_EQ(tree.getRoot().high->elements.size(), 1u);
    EXPECT_EQ(tree.getRoot().high->elements[0].first, 1u);
    // The children split along y at the middle of their cell.
    EXPECT_EQ(tree.getRoot().high->axis, 1);
    EXPECT_EQ(tree.getRoot().high->split, 5.0f);
    EXPECT_EQ(tree.remove(kdElementAt(1, {5, 5, 5})), 1u);
    EXPECT_EQ(tree.remove(kdElementAt(1, {5, 5, 5})), 0u); // a second removal changes nothing
    EXPECT_EQ(tree.getElementCount(), 1u);
}

TEST(CKdTree, FarthestTiesKeepTheFirstElementMet) {
    for (const uint32_t depth : {0u, 3u}) {
        // 1 and 2 both lie 4 from the middle (5, 5, 5), 3 only 1. At depth 0 they share the root
        // and 1, added first, wins; at depth 3 the x split parts them and the low side is met
        // first, so 2 wins.
        CKdTree<> tree(depth, kKdBounds);
        tree.add(kdElementAt(1, {9, 5, 5}));
        tree.add(kdElementAt(2, {1, 5, 5})); // as far as 1, but in the lower subtree
        tree.add(kdElementAt(3, {5, 6, 5}));
        const SKdBoxElement* farthest = tree.findFarthest();
        ASSERT_NE(farthest, nullptr);
        EXPECT_EQ(farthest->first, depth == 0 ? 1u : 2u) << depth;
        if (depth == 0) {
            EXPECT_EQ(tree.getRoot().elements.size(), 3u);
        }
    }
    EXPECT_EQ(CKdTree<>(2, kKdBounds).findFarthest(), nullptr);
}

TEST(CKdTree, NearestSearchMatchesABruteForceScan) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(0.0f, 10.0f);
    std::vector<SKdBoxElement> elements;
    CKdTree<> tree(5, kKdBounds);
    for (unsigned int id = 0; id < 300; ++id) {
        elements.push_back(kdElementAt(id, {coordinate(random), coordinate(random), coordinate(random)}));
        tree.add(elements.back());
    }
    for (const uint32_t k : {1u, 5u, 40u}) {
        for (int query = 0; query < 20; ++query) {
            // The last query uses element 19 * 13 = 247 of 300. The probe is itself in the tree,
            // so the nearest distance is 0.
            const SKdBoxElement& probe = elements[static_cast<size_t>(query) * 13];
            std::vector<SKdBoxElement> found;
            tree.findKNearest(k, probe, found);
            ASSERT_EQ(found.size(), k);
            std::vector<float> expected;
            for (const SKdBoxElement& element : elements) {
                expected.push_back(vantor::core::getKdElementCenter(element).getDistanceFromSQ(
                    vantor::core::getKdElementCenter(probe)));
            }
            std::sort(expected.begin(), expected.end());
            // Farthest of them first.
            for (uint32_t i = 0; i < k; ++i) {
                // Distances are compared, not ids, since ties may come in either order. With k =
                // 5, found[0] pairs with expected[4].
                const float distance = vantor::core::getKdElementCenter(found[i]).getDistanceFromSQ(
                    vantor::core::getKdElementCenter(probe));
                EXPECT_FLOAT_EQ(distance, expected[k - 1 - i]) << "k " << k << " query " << query << " rank " << i;
            }
        }
    }
}

TEST(CKdTree, NearestSearchEdgeCases) {
    CKdTree<> tree(2, kKdBounds);
    tree.add(kdElementAt(1, {1, 1, 1}));
    tree.add(kdElementAt(2, {3, 1, 1}));
    tree.add(kdElementAt(3, {5, 1, 1}));
    std::vector<SKdBoxElement> found;
    tree.findKNearest(10, kdElementAt(9, {1, 1, 1}), found);
    ASSERT_EQ(found.size(), 3u); // fewer than k: all of them, farthest first
    EXPECT_EQ(found[0].first, 3u);
    EXPECT_EQ(found[2].first, 1u);
    // From x = 4, elements 2 and 3 are equally near; the one met first stays.
    found.clear();
    tree.findKNearest(1, kdElementAt(9, {4, 1, 1}), found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].first, 2u);
    found.clear();
    tree.findKNearest(0, kdElementAt(9, {4, 1, 1}), found);
    EXPECT_TRUE(found.empty());
}

} // namespace
