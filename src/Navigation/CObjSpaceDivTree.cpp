/*
 * Answers box, segment and nearest-leaf queries over a binary tree whose nodes split a range of
 * item indices. A query packs its parameters into an SWalk and descends from m_root with the range
 * 0 to m_itemCount - 1; a node stores no range of its own, so each step derives the children's
 * ranges from split. Leaf ranges go to a visitor or, for the nearest search, come back as one hit,
 * and the Collect forms turn them into item lists. The walks index m_nodes without testing, so
 * they rely on a tree that Check accepts; Read runs Check before it calls Init.
 */
#include "Navigation/CObjSpaceDivTree.h"

#include "Data/CDataStream.h"

#include <algorithm>

using vantor::core::aabbox3df;
using vantor::core::vector3df;

namespace {

float AxisOf(const vector3df& v, int axis) {
    return axis == 0 ? v.X : axis == 1 ? v.Y : v.Z;
}

// The conditional picks one of three members of the same type, so it yields the member itself and
// the assignment writes into v.
void SetAxis(vector3df& v, int axis, float value) {
    (axis == 0 ? v.X : axis == 1 ? v.Y : v.Z) = value;
}

// Squared distance from the point to the box, 0 inside.
float DistanceSqToBox(const vector3df& p, const aabbox3df& box) {
    float sum = 0.0f;
    for (int axis = 0; axis < 3; ++axis) {
        const float value = AxisOf(p, axis);
        const float lo = AxisOf(box.MinEdge, axis);
        const float hi = AxisOf(box.MaxEdge, axis);
        // At most one side can be exceeded per axis. For a box from 2 to 5, a value of 7 gives 2
        // and adds 4 to the sum; a value of 3 adds nothing.
        const float outside = value < lo ? lo - value : value > hi ? value - hi : 0.0f;
        sum += outside * outside;
    }
    return sum;
}

// Narrows [t0, t1] to the part of the segment whose coordinate start + t * delta is not above (below false:
// not below) the plane; false when nothing is left.
bool ClipToPlane(float start, float delta, float plane, bool below, float& t0, float& t1) {
    // A segment that does not move along this axis lies wholly on one side, so the interval is
    // kept or dropped as it stands, and the division below never sees a zero.
    if (delta == 0.0f) {
        return below ? start <= plane : start >= plane;
    }
    // With start 0, delta 10 and plane 4, t is 0.4: the part below is [0, 0.4] and the part above
    // is [0.4, 1]. A negative delta swaps which end is cut.
    const float t = (plane - start) / delta;
    // Moving up, the part below the plane comes first.
    if ((delta > 0.0f) == below) {
        t1 = std::min(t1, t);
    } else {
        t0 = std::max(t0, t);
    }
    // A single remaining point, t0 equal to t1, still counts, so a segment that only touches the
    // plane reaches that side.
    return t0 <= t1;
}

} // namespace

// The parameters that stay the same through one query, passed by reference so that the recursion
// hands down only the node, its range and the clipped interval or box. Each query fills just the
// fields its walk reads: the nearest search leaves visit null because it never calls it.
struct CObjSpaceDivTree::SWalk {
    aabbox3df box;
    vector3df from;
    vector3df delta;
    float heightMargin = 0.0f;
    std::optional<int32_t> sectionMask;
    bool backwards = false;
    LeafVisitor visit = nullptr;
    void* context = nullptr;
};

CObjSpaceDivTree::CObjSpaceDivTree() : m_bounds(aabbox3df::empty()) {}

// Replaces the whole tree and copies the nodes, testing nothing. The arguments must already
// satisfy Check. A root of kLeaf with a nonzero item count is valid and makes all items one leaf.
void CObjSpaceDivTree::Init(const aabbox3df& bounds, uint16_t itemCount, uint16_t root,
                            const std::vector<Node>& nodes) {
    m_bounds = bounds;
    m_itemCount = itemCount;
    m_root = root;
    m_nodes = nodes;
}

// With root kLeaf and no items, a walk starts at a leaf with the range 0 to -1 and ends there
// without reporting anything.
void CObjSpaceDivTree::Clear() {
    m_bounds = aabbox3df::empty();
    m_itemCount = 0;
    m_root = kLeaf;
    m_nodes.clear();
}

// Descends with a stack of its own instead of recursion, deriving each node's range just as the
// queries do, and returns the first fault met. Nodes that cannot be reached from the root are not
// examined.
const char* CObjSpaceDivTree::Check(uint16_t itemCount, uint16_t root, const std::vector<Node>& nodes) {
    if (root == kLeaf) {
        return nullptr;
    }
    if (root >= nodes.size()) {
        return "the tree's root is past its nodes";
    }
    struct SPending {
        uint16_t node;
        int32_t first;
        int32_t last;
        int depth;
    };
    // Refusing a second visit rules out cycles and shared children, and it also bounds the loop,
    // since each node is expanded at most once.
    std::vector<bool> reached(nodes.size(), false);
    // An item count of 0 gives the root the range 0 to -1, for which only a split of 0 passes.
    std::vector<SPending> pending{{root, 0, static_cast<int32_t>(itemCount) - 1, 1}};
    while (!pending.empty()) {
        const SPending at = pending.back();
        pending.pop_back();
        if (reached[at.node]) {
            return "a tree node is reached twice";
        }
        reached[at.node] = true;
        if (at.depth > kMaxDepth) {
            return "the tree is too deep";
        }
        const Node& node = nodes[at.node];
        if (node.axis > 2) {
            return "a tree node's axis is not x, y or z";
        }
        // Either side may be empty: for items 0 to 9, splits 0 to 10 pass, 0 leaving the left side
        // empty and 10 the right. A split of 4 gives 0 to 3 and 4 to 9.
        if (node.split < at.first || node.split > at.last + 1) {
            return "a tree node splits outside its range";
        }
        // Children are tested before they are pushed, because a popped index is used on reached
        // and nodes straight away.
        for (const uint16_t child : {node.left, node.right}) {
            if (child != kLeaf && child >= nodes.size()) {
                return "a tree node's child is past the nodes";
            }
        }
        if (node.left != kLeaf) {
            pending.push_back({node.left, at.first, node.split - 1, at.depth + 1});
        }
        if (node.right != kLeaf) {
            pending.push_back({node.right, node.split, at.last, at.depth + 1});
        }
    }
    return nullptr;
}

bool CObjSpaceDivTree::Read(CDataStream& stream, const char*& reason) {
    // Clearing first means each early return below leaves an empty tree instead of the previous
    // one.
    Clear();
    aabbox3df bounds;
    uint16_t itemCount = 0;
    uint16_t root = 0;
    uint16_t nodeCount = 0;
    stream.ReadFields(bounds.MinEdge.X, bounds.MinEdge.Y, bounds.MinEdge.Z, bounds.MaxEdge.X, bounds.MaxEdge.Y,
                      bounds.MaxEdge.Z, itemCount, root, nodeCount);
    if (stream.HasOverrun()) {
        reason = "the tree is cut short";
        return false;
    }
    const int64_t left = std::max(stream.GetDataEnd() - stream.GetPosition(), 0);
    // Tested before the node list is allocated, so its size is backed by data in the stream. Three
    // nodes need 60 bytes and are refused when 59 are left.
    if (static_cast<int64_t>(nodeCount) * kNodeBytes > left) {
        reason = "the tree's node count does not fit the record";
        return false;
    }
    std::vector<Node> nodes(nodeCount);
    for (Node& node : nodes) {
        stream.ReadFields(node.split, node.axis, node.leftMax, node.rightMin, node.sectionMask, node.left, node.right);
    }
    if (stream.HasOverrun()) {
        reason = "the tree is cut short";
        return false;
    }
    // The check works on local values, so the members never hold a tree that was refused.
    if (const char* fault = Check(itemCount, root, nodes)) {
        reason = fault;
        return false;
    }
    Init(bounds, itemCount, root, nodes);
    return true;
}

// One shared bit is enough: a node mask of 6 meets a query mask of 4. A query mask of 0 meets no
// node, yet a root of kLeaf still reports its range, as leaves do not come through here.
bool CObjSpaceDivTree::Enters(const SWalk& walk, const Node& node) const {
    return !walk.sectionMask || (node.sectionMask & *walk.sectionMask) != 0;
}

// --- Box -------------------------------------------------------------------------------------------------

void CObjSpaceDivTree::WalkBox(const SWalk& walk, uint16_t node, int32_t first, int32_t last) const {
    // This test must come before m_nodes is indexed, since kLeaf is a marker and not a position in
    // the list.
    if (node == kLeaf) {
        if (first <= last) {
            walk.visit(walk.context, first, last);
        }
        return;
    }
    const Node& at = m_nodes[node];
    if (!Enters(walk, at)) {
        return;
    }
    // Both sides can be entered when their extents overlap, and neither when the box falls in the
    // gap: with leftMax 4 and rightMin 6, a box from 4.5 to 5.5 ends the walk here.
    const bool left = AxisOf(walk.box.MinEdge, at.axis) <= at.leftMax;
    const bool right = AxisOf(walk.box.MaxEdge, at.axis) >= at.rightMin;
    const int32_t leftLast = std::min<int32_t>(last, at.split - 1);
    const int32_t rightFirst = std::max<int32_t>(first, at.split);
    // Indices on the left are lower than those on the right, so taking the right side first at
    // each level reverses the order of the leaves.
    if (walk.backwards) {
        if (right) {
            WalkBox(walk, at.right, rightFirst, last);
        }
        if (left) {
            WalkBox(walk, at.left, first, leftLast);
        }
    } else {
        if (left) {
            WalkBox(walk, at.left, first, leftLast);
        }
        if (right) {
            WalkBox(walk, at.right, rightFirst, last);
        }
    }
}

void CObjSpaceDivTree::VisitBox(const aabbox3df& box, std::optional<int32_t> sectionMask, bool backwards,
                                LeafVisitor visit, void* context) const {
    SWalk walk;
    walk.box = box;
    walk.sectionMask = sectionMask;
    walk.backwards = backwards;
    walk.visit = visit;
    walk.context = context;
    WalkBox(walk, m_root, 0, static_cast<int32_t>(m_itemCount) - 1);
}

// --- Segment ---------------------------------------------------------------------------------------------

void CObjSpaceDivTree::WalkSegment(const SWalk& walk, uint16_t node, int32_t first, int32_t last, float t0,
                                   float t1) const {
    if (node == kLeaf) {
        if (first <= last) {
            walk.visit(walk.context, first, last);
        }
        return;
    }
    const Node& at = m_nodes[node];
    const float margin = at.axis == 2 ? walk.heightMargin : 0.0f;
    const float start = AxisOf(walk.from, at.axis);
    const float delta = AxisOf(walk.delta, at.axis);
    // ClipToPlane narrows its interval in place, so each side starts from its own copy of the
    // parent's interval.
    float leftT0 = t0;
    float leftT1 = t1;
    float rightT0 = t0;
    float rightT1 = t1;
    // With start 0, delta 10, leftMax 4 and rightMin 3, the left side gets [0, 0.4] and the right
    // [0.3, 1]. On z, a margin of 1 moves the planes to 5 and 2 and widens these to [0, 0.5] and
    // [0.2, 1].
    const bool left = ClipToPlane(start, delta, at.leftMax + margin, true, leftT0, leftT1);
    const bool right = ClipToPlane(start, delta, at.rightMin - margin, false, rightT0, rightT1);
    const int32_t leftLast = std::min<int32_t>(last, at.split - 1);
    const int32_t rightFirst = std::max<int32_t>(first, at.split);
    // The order follows the item indices and not the direction of travel, so the first leaf
    // reported need not be the one nearest to the start.
    if (walk.backwards) {
        if (right) {
            WalkSegment(walk, at.right, rightFirst, last, rightT0, rightT1);
        }
        if (left) {
            WalkSegment(walk, at.left, first, leftLast, leftT0, leftT1);
        }
    } else {
        if (left) {
            WalkSegment(walk, at.left, first, leftLast, leftT0, leftT1);
        }
        if (right) {
            WalkSegment(walk, at.right, rightFirst, last, rightT0, rightT1);
        }
    }
}

void CObjSpaceDivTree::VisitSegment(const vector3df& from, const vector3df& to, float heightMargin, bool backwards,
                                    LeafVisitor visit, void* context) const {
    SWalk walk;
    walk.from = from;
    // The unnormalized difference makes t run from 0 at from to 1 at to, which is the interval the
    // walk starts with. When both points coincide, delta is 0 and each plane simply tests the
    // point.
    walk.delta = to - from;
    walk.heightMargin = heightMargin;
    walk.backwards = backwards;
    walk.visit = visit;
    walk.context = context;
    WalkSegment(walk, m_root, 0, static_cast<int32_t>(m_itemCount) - 1, 0.0f, 1.0f);
}

// --- Nearest leaf ----------------------------------------------------------------------------------------

// Both sides of a node are searched, the one whose box is nearer first; the other is passed over when its
// box alone is too far to win (a leaf lies no nearer than the boxes around it), so the result is the full
// search's, ties included.
void CObjSpaceDivTree::FindNearest(const SWalk& walk, uint16_t node, int32_t first, int32_t last, const aabbox3df& box,
                                   SLeafHit& out) const {
    // Reset first, so that an empty leaf or a node refused by the section mask returns as not
    // found.
    out = SLeafHit{};
    if (node == kLeaf) {
        if (first <= last) {
            out = {DistanceSqToBox(walk.from, box), {first, last}, true};
        }
        return;
    }
    const Node& at = m_nodes[node];
    if (!Enters(walk, at)) {
        return;
    }
    aabbox3df leftBox = box;
    aabbox3df rightBox = box;
    // The child boxes only ever shrink: a box from 0 to 10 with leftMax 4 and rightMin 6 becomes 0
    // to 4 and 6 to 10. That keeps a box's distance a lower bound for the leaves under it.
    SetAxis(leftBox.MaxEdge, at.axis, std::min(AxisOf(box.MaxEdge, at.axis), at.leftMax));
    SetAxis(rightBox.MinEdge, at.axis, std::max(AxisOf(box.MinEdge, at.axis), at.rightMin));
    const int32_t leftLast = std::min<int32_t>(last, at.split - 1);
    const int32_t rightFirst = std::max<int32_t>(first, at.split);
    // An empty side has no items to offer, so the search follows the other side alone.
    if (at.split <= first) {
        FindNearest(walk, at.right, rightFirst, last, rightBox, out);
        return;
    }
    if (at.split > last) {
        FindNearest(walk, at.left, first, leftLast, leftBox, out);
        return;
    }
    const float leftBound = DistanceSqToBox(walk.from, leftBox);
    const float rightBound = DistanceSqToBox(walk.from, rightBox);
    SLeafHit leftHit;
    SLeafHit rightHit;
    if (rightBound <= leftBound) {
        FindNearest(walk, at.right, rightFirst, last, rightBox, rightHit);
        // The left side wins only when strictly nearer.
        if (!rightHit.found || leftBound < rightHit.distanceSq) {
            FindNearest(walk, at.left, first, leftLast, leftBox, leftHit);
        }
    } else {
        FindNearest(walk, at.left, first, leftLast, leftBox, leftHit);
        // Equality still searches the right side, because it wins ties: after a left hit at 9, a
        // right bound of 9 could yield an equal hit that must replace it. The search also goes on
        // when the left side found nothing, which a section mask can cause.
        if (!leftHit.found || rightBound <= leftHit.distanceSq) {
            FindNearest(walk, at.right, rightFirst, last, rightBox, rightHit);
        }
    }
    // A side that was passed over has found false and cannot win. When neither side found
    // anything, rightHit carries that result up.
    out = leftHit.found && (!rightHit.found || leftHit.distanceSq < rightHit.distanceSq) ? leftHit : rightHit;
}

bool CObjSpaceDivTree::FindNearestLeaf(const vector3df& p, std::optional<int32_t> sectionMask, SRange& out) const {
    SWalk walk;
    walk.from = p;
    walk.sectionMask = sectionMask;
    SLeafHit hit;
    FindNearest(walk, m_root, 0, static_cast<int32_t>(m_itemCount) - 1, m_bounds, hit);
    // Written on failure too, where it is the default empty range 0 to -1.
    out = hit.range;
    return hit.found;
}

// --- Appending forms -------------------------------------------------------------------------------------

namespace {

// Appends in rising order behind whatever out already holds. The cast loses nothing, as the item
// count itself is 16 bits wide.
void AppendTreeRange(std::vector<uint16_t>& out, int32_t first, int32_t last) {
    for (int32_t item = first; item <= last; ++item) {
        out.push_back(static_cast<uint16_t>(item));
    }
}

} // namespace

void CObjSpaceDivTree::CollectBox(const aabbox3df& box, std::vector<uint16_t>& out) const {
    // The visitor is a named object because VisitBox takes it by reference and passes its address
    // down as the context; it has to live until the walk returns.
    auto append = [&out](int32_t first, int32_t last) { AppendTreeRange(out, first, last); };
    VisitBox(box, std::nullopt, false, append);
}

void CObjSpaceDivTree::CollectBoxMasked(const aabbox3df& box, int32_t sectionMask, std::vector<uint16_t>& out) const {
    auto append = [&out](int32_t first, int32_t last) { AppendTreeRange(out, first, last); };
    VisitBox(box, sectionMask, false, append);
}

// When no leaf is found, out is left as it was.
void CObjSpaceDivTree::CollectNearest(const vector3df& p, std::vector<uint16_t>& out) const {
    SRange range;
    if (FindNearestLeaf(p, std::nullopt, range)) {
        AppendTreeRange(out, range.first, range.last);
    }
}

void CObjSpaceDivTree::CollectNearestMasked(const vector3df& p, int32_t sectionMask,
                                            std::vector<uint16_t>& out) const {
    SRange range;
    if (FindNearestLeaf(p, sectionMask, range)) {
        AppendTreeRange(out, range.first, range.last);
    }
}

void CObjSpaceDivTree::CollectSegment(const vector3df& from, const vector3df& to, float heightMargin,
                                      std::vector<uint16_t>& out) const {
    auto append = [&out](int32_t first, int32_t last) { AppendTreeRange(out, first, last); };
    VisitSegment(from, to, heightMargin, false, append);
}
