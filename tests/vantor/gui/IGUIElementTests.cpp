/*
 * Exercises the base IGUIElement alone, with a null environment, on small trees built by
 * makeElement. The tests change a rectangle, flag, parent or attribute and read the result back
 * through the getters, covering layout, clipping, hit tests, ownership, tab order, serialisation
 * and type names. A tree holds its children by reference count, and a test's own Ptr is a further
 * reference, so elements can outlive their parent.
 */
#include "vantor/gui/IGUIElement.h"

#include "vantor/io/CAttributes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using vantor::Ptr;
using vantor::core::rect;
using namespace vantor::gui;

// A non-null parent takes the new element into its child list, while a null one makes the root of
// a tree. The returned Ptr is a separate reference, so dropping it leaves an attached element
// alive.
Ptr<IGUIElement> makeElement(IGUIElement* parent, const rect<int32_t>& r, int32_t id = -1) {
    return new IGUIElement(EGUIET_BUTTON, nullptr, parent, id, r);
}

TEST(IGUIElement, EdgesFollowTheParentsSizeByTheirRules) {
    struct Case {
        const char* what;
        E_GUI_ALIGNMENT rule;
        rect<int32_t> parentAfter;
        rect<int32_t> expected;
    };
    // The parent starts at 200 x 100. Growing to 300 x 150 moves a lowerRight edge by the full 100
    // and 50 (50 to 150, 30 to 80) and a centred one by half (to 100 and 55). Shrinking by 3 moves
    // a centred edge by -3 / 2 = -1. Scale keeps the proportion: 50 of 200 becomes 100 of 400.
    const Case cases[] = {
        {"lowerRight", EGUIA_LOWERRIGHT, {0, 0, 300, 150}, {10, 10, 150, 80}},
        {"center", EGUIA_CENTER, {0, 0, 300, 150}, {10, 10, 100, 55}},
        {"center, shrink by 3 rounds toward zero", EGUIA_CENTER, {0, 0, 197, 97}, {10, 10, 49, 29}},
        {"upperLeft", EGUIA_UPPERLEFT, {0, 0, 300, 150}, {10, 10, 50, 30}},
        {"scale", EGUIA_SCALE, {0, 0, 400, 200}, {10, 10, 100, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Ptr<IGUIElement> parent = makeElement(nullptr, {0, 0, 200, 100});
        const Ptr<IGUIElement> child = makeElement(parent.get(), {10, 10, 50, 30});
        // The arguments are left, right, top, bottom. Left and top stay pinned, which is why every
        // expected rectangle still begins at (10, 10).
        child->setAlignment(EGUIA_UPPERLEFT, c.rule, EGUIA_UPPERLEFT, c.rule);
        // The rules take effect when the parent's size changes, so they must be set before this
        // call.
        parent->setRelativeRect(c.parentAfter);
        EXPECT_EQ(child->getRelativePosition(), c.expected);
    }
}

TEST(IGUIElement, SizeLimitsAndSwappedCorners) {
    const Ptr<IGUIElement> parent = makeElement(nullptr, {0, 0, 200, 100});
    const Ptr<IGUIElement> child = makeElement(parent.get(), {10, 10, 30, 20});
    // The maximum is tested against the width before the minimum widened it.
    child->setMaxSize({30, 0});
    // The child is 20 wide, within the maximum of 30, and is then widened to 50, so its right edge
    // becomes 10 + 50 = 60. The height of 10 stays: it exceeds the minimum of 1, and a maximum of
    // 0 sets no limit.
    child->setMinSize({50, 1});
    EXPECT_EQ(child->getRelativePosition(), rect<int32_t>(10, 10, 60, 20));

    const Ptr<IGUIElement> swapped = makeElement(parent.get(), {0, 0, 1, 1});
    // Left 40 exceeds right 20 and top 30 exceeds bottom 10; both pairs are put in order, giving
    // (20, 10, 40, 30). The parent sits at the origin, so the absolute rectangle is the same.
    swapped->setRelativeRect({40, 30, 20, 10});
    EXPECT_EQ(swapped->getRelativePosition(), rect<int32_t>(20, 10, 40, 30));
    EXPECT_EQ(swapped->getAbsolutePosition(), rect<int32_t>(20, 10, 40, 30));
}

TEST(IGUIElement, ClippingFollowsParentRootOrNothing) {
    const Ptr<IGUIElement> root = makeElement(nullptr, {0, 0, 300, 300});
    const Ptr<IGUIElement> parent = makeElement(root.get(), {100, 100, 200, 200});
    const Ptr<IGUIElement> child = makeElement(parent.get(), {50, 50, 150, 150});
    child->updateAbsoluteRect();
    EXPECT_EQ(child->getAbsolutePosition(), rect<int32_t>(150, 150, 250, 250));
    // The child reaches 250, but its parent ends at 200.
    EXPECT_EQ(child->getAbsoluteClippingRect(), rect<int32_t>(150, 150, 200, 200));
    // Without clipping to its parent the child is still cut by the root, which ends at 300 and so
    // leaves all of it here.
    child->setNotClipped(true);
    EXPECT_EQ(child->getAbsoluteClippingRect(), rect<int32_t>(150, 150, 250, 250));
    child->setRelativeRect({150, 150, 250, 250}); // beyond the root too
    // The absolute rectangle is now (250, 250, 350, 350), cut at the root's 300.
    EXPECT_EQ(child->getAbsoluteClippingRect(), rect<int32_t>(250, 250, 300, 300));
    child->setIgnoreAllClipping(true);
    EXPECT_EQ(child->getAbsoluteClippingRect(), child->getAbsolutePosition());
    // A clip rectangle wholly outside collapses onto the clip's corner, never inverted.
    child->setIgnoreAllClipping(false);
    child->setNotClipped(false);
    // The child begins at 250, past the parent's end at 200, so both corners land on (200, 200)
    // and the area is empty.
    EXPECT_EQ(child->getAbsoluteClippingRect(), rect<int32_t>(200, 200, 200, 200));
}

TEST(IGUIElement, HitTestsTakeTheTopmostVisibleChildAndIncludeTheEdge) {
    const Ptr<IGUIElement> root = makeElement(nullptr, {0, 0, 100, 100});
    const Ptr<IGUIElement> below = makeElement(root.get(), {10, 10, 50, 50});
    const Ptr<IGUIElement> above = makeElement(root.get(), {30, 30, 70, 70});
    // Added last, so it lies on top and would win each hit if it were visible. Its own child is
    // visible, which shows that hiding an element takes its whole subtree out of the search.
    const Ptr<IGUIElement> hidden = makeElement(root.get(), {0, 0, 100, 100});
    const Ptr<IGUIElement> insideHidden = makeElement(hidden.get(), {0, 0, 100, 100});
    hidden->setVisible(false);
    // (40, 40) lies in both boxes, and the one added later is on top.
    EXPECT_EQ(root->getElementAt({40, 40}), above.get());
    EXPECT_EQ(root->getElementAt({20, 20}), below.get());
    EXPECT_EQ(root->getElementAt({70, 70}), above.get()); // the lower-right edge is inside
    EXPECT_EQ(root->getElementAt({90, 5}), root.get());
    EXPECT_EQ(root->getElementAt({101, 5}), nullptr);
    EXPECT_TRUE(root->bringToFront(below));
    EXPECT_EQ(root->getElementAt({40, 40}), below.get());
    // Refused because above is a sibling, not a child, of below.
    EXPECT_FALSE(below->bringToFront(above));
}

TEST(IGUIElement, ChildrenMoveBetweenParentsAndOutliveADestroyedParent) {
    const Ptr<IGUIElement> first = makeElement(nullptr, {0, 0, 10, 10});
    Ptr<IGUIElement> second = makeElement(nullptr, {0, 0, 10, 10});
    const Ptr<IGUIElement> child = makeElement(first.get(), {0, 0, 5, 5}, 7);
    // Adding to a new parent also takes the child out of the old one's list, so it has one parent
    // at a time.
    second->addChild(child);
    EXPECT_TRUE(first->getChildren().empty());
    EXPECT_EQ(child->getParent(), second.get());
    EXPECT_EQ(second->findChildById(7, false), child);
    EXPECT_TRUE(second->isAncestorOf(child.get()));
    EXPECT_FALSE(first->isAncestorOf(child.get()));
    // Drops the last reference and destroys the parent, which must clear the child's parent
    // pointer or leave it dangling. The remaining count of 1 is the test's own Ptr.
    second = nullptr;
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(child->getReferenceCount(), 1);
    child->remove(); // nothing without a parent
}

TEST(IGUIElement, TabOrderTakesTheNextFreeNumberOfItsGroup) {
    const Ptr<IGUIElement> root = makeElement(nullptr, {0, 0, 100, 100});
    root->setTabGroup(true);
    const Ptr<IGUIElement> fresh = makeElement(root.get(), {0, 0, 1, 1});
    // -1 asks for the next free number in the enclosing tab group.
    fresh->setTabOrder(-1);
    EXPECT_EQ(fresh->getTabOrder(), 0) << "a group without tab stops";

    for (const int32_t order : {1, 4, 2}) {
        // The local Ptr ends with each pass, but the root's list keeps the stop in the tree.
        const Ptr<IGUIElement> stop = makeElement(root.get(), {0, 0, 1, 1});
        stop->setTabStop(true);
        stop->setTabOrder(order);
    }
    const Ptr<IGUIElement> next = makeElement(root.get(), {0, 0, 1, 1});
    next->setTabOrder(-1);
    // One past the highest order, 4; the gap at 3 is not filled.
    EXPECT_EQ(next->getTabOrder(), 5);
}

TEST(IGUIElement, FindNextTabStopFindsTheClosestOrWrapsToTheFirst) {
    const Ptr<IGUIElement> root = makeElement(nullptr, {0, 0, 100, 100});
    Ptr<IGUIElement> stops[3];
    // Deliberately not in child order, so a search that merely took the next child would fail:
    // stops[0] has 5, stops[1] has 1 and stops[2] has 3.
    const int32_t orders[] = {5, 1, 3};
    for (int i = 0; i < 3; ++i) {
        stops[i] = makeElement(root.get(), {0, 0, 1, 1});
        stops[i]->setTabStop(true);
        stops[i]->setTabOrder(orders[i]);
    }
    struct Case {
        int32_t start;
        bool reverse;
        // The nearest stop in the search direction, or null when there is none; first is then the
        // one to wrap to. From 3 in reverse, closest is order 1 and first is the highest, 5.
        IGUIElement* closest;
        IGUIElement* first;
    };
    const Case cases[] = {
        {2, false, stops[2].get(), stops[1].get()}, // 3 is the wanted order: found at once
        {5, false, nullptr, stops[1].get()},
        {-1, true, nullptr, stops[0].get()}, // a reverse search from -1: the highest order comes first
        {3, true, stops[1].get(), stops[0].get()},
        {1, true, nullptr, stops[0].get()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        // Both are results that the search fills in, so each case starts with empty ones.
        Ptr<IGUIElement> first;
        Ptr<IGUIElement> closest;
        root->findNextTabStop(c.start, c.reverse, false, first, closest, false);
        EXPECT_EQ(closest.get(), c.closest);
        // An exact match ends the search at once, before all stops have been compared, so first is
        // not checked for that case.
        if (c.start != 2) {
            EXPECT_EQ(first.get(), c.first);
        }
    }
}

TEST(IGUIElement, AttributesRoundTripAndRaiseAZeroMinimum) {
    const Ptr<IGUIElement> parent = makeElement(nullptr, {0, 0, 200, 100});
    const Ptr<IGUIElement> element = makeElement(parent.get(), {1, 2, 30, 40}, 9);
    element->setName("ok");
    element->setCaption(L"Go");
    element->setAlignment(EGUIA_LOWERRIGHT, EGUIA_CENTER, EGUIA_SCALE, EGUIA_UPPERLEFT);
    element->setTabStop(true);
    element->setTabOrder(3);
    const Ptr<vantor::io::CAttributes> attributes(new vantor::io::CAttributes(nullptr));
    element->serializeAttributes(attributes.get(), nullptr);
    // The right edge's rule is the second argument above, and it is stored by name.
    EXPECT_STREQ(attributes->getEnum("RightAlign"), "center");

    const Ptr<IGUIElement> copy = makeElement(parent.get(), {0, 0, 1, 1});
    // Changed between writing and reading, so the copy meets a minimum of zero, which it must
    // raise to 1 in each direction.
    attributes->setVector2DI("MinSize", {0, 0});
    copy->deserializeAttributes(attributes.get(), nullptr);
    EXPECT_EQ(copy->getId(), 9);
    EXPECT_STREQ(copy->getName(), "ok");
    EXPECT_STREQ(copy->getCaption(), L"Go");
    EXPECT_EQ(copy->getRelativePosition(), rect<int32_t>(1, 2, 30, 40));
    EXPECT_TRUE(copy->isTabStop());
    EXPECT_EQ(copy->getTabOrder(), 3);
    // The copy is written out again because the raised minimum and the alignments are checked
    // through its attributes.
    const Ptr<vantor::io::CAttributes> again(new vantor::io::CAttributes(nullptr));
    copy->serializeAttributes(again.get(), nullptr);
    EXPECT_EQ(again->getVector2DI("MinSize").X, 1);
    EXPECT_EQ(again->getVector2DI("MinSize").Y, 1);
    EXPECT_STREQ(again->getEnum("TopAlign"), "scale");
}

TEST(IGUIElement, TypeNames) {
    const struct {
        E_GUI_ELEMENT_TYPE type;
        const char* name;
    } cases[] = {{EGUIET_BUTTON, "button"},
                 {EGUIET_WINDOW, "window"},
                 {EGUIET_TOOL_BAR, "toolbar"},
                 {EGUIET_ROOT, nullptr},
                 {static_cast<E_GUI_ELEMENT_TYPE>(0x100FF), "unknown"}};
    for (const auto& c : cases) {
        const Ptr<IGUIElement> element = new IGUIElement(c.type, nullptr, nullptr, 0, {});
        if (c.name == nullptr) {
            EXPECT_EQ(element->getTypeName(), nullptr);
        } else {
            EXPECT_STREQ(element->getTypeName(), c.name);
        }
    }
    int count = 0;
    // The table ends with a null pointer, which this loop relies on. Adding or removing a type
    // name changes the count expected below.
    for (const char* const* name = GetGUIElementTypeNames(); *name != nullptr; ++name) {
        ++count;
    }
    EXPECT_EQ(count, 22);
}

} // namespace
