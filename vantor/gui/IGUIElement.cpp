/*
 * Implements the tree of GUI elements: ownership, layout, drawing, hit testing, tab order and
 * stored attributes. A parent holds references to its children and each child links back, so
 * addChild and removeChild change both sides together. Layout starts from DesiredRect:
 * updateAbsoluteRect applies the alignment rules and size limits, derives AbsoluteRect and
 * ClipRect, then goes down to the children. Drawing and hit testing share the order of the child
 * list, in which the last child is on top.
 */
#include "vantor/gui/IGUIElement.h"

#include "vantor/io/IAttributes.h"

#include <algorithm>
#include <utility>

namespace vantor::gui {

namespace {

// Cuts the rectangle to the clip, its upper-left never passing its lower-right.
void clipTo(core::rect<int32_t>& r, const core::rect<int32_t>& clip) {
    // The lower-right corner is settled first because the last two lines pull the upper-left back
    // to it. An X range of 0 to 10 against a clip of 20 to 30 becomes 20 to 10, then 10 to 10:
    // empty, not inverted.
    r.LowerRightCorner.X = std::min(r.LowerRightCorner.X, clip.LowerRightCorner.X);
    r.LowerRightCorner.Y = std::min(r.LowerRightCorner.Y, clip.LowerRightCorner.Y);
    r.UpperLeftCorner.X = std::max(r.UpperLeftCorner.X, clip.UpperLeftCorner.X);
    r.UpperLeftCorner.Y = std::max(r.UpperLeftCorner.Y, clip.UpperLeftCorner.Y);
    r.UpperLeftCorner.Y = std::min(r.UpperLeftCorner.Y, r.LowerRightCorner.Y);
    r.UpperLeftCorner.X = std::min(r.UpperLeftCorner.X, r.LowerRightCorner.X);
}

core::rect<int32_t> movedBy(const core::rect<int32_t>& r, const core::vector2d<int32_t>& by) {
    return {r.UpperLeftCorner.X + by.X, r.UpperLeftCorner.Y + by.Y, r.LowerRightCorner.X + by.X,
            r.LowerRightCorner.Y + by.Y};
}

// One edge by its rule: diff is the parent's size change, extent its size when some edge of the axis scales.
int32_t alignEdge(E_GUI_ALIGNMENT rule, int32_t edge, int32_t diff, float scale, float extent) {
    switch (rule) {
    case EGUIA_LOWERRIGHT:
        return edge + diff;
    case EGUIA_CENTER:
        // The half is cut towards zero, so a parent 5 pixels wider moves the edge by 2.
        return edge + diff / 2;
    case EGUIA_SCALE:
        return static_cast<int32_t>(scale * extent);
    default:
        return edge;
    }
}

} // namespace

IGUIElement::IGUIElement(E_GUI_ELEMENT_TYPE type, IGUIEnvironment* environment, IGUIElement* parent, int32_t id,
                         const core::rect<int32_t>& rectangle)
    : RelativeRect(rectangle), AbsoluteRect(rectangle), ClipRect(rectangle), DesiredRect(rectangle), Id(id),
      Environment(environment), Type(type) {
    SetEnabled(true);
    if (parent != nullptr) {
        parent->addChild(this);
        // Starting from the parent's present size makes the first updateAbsoluteRect see no size
        // change, so the given edges do not shift.
        LastParentRect = parent->getAbsolutePosition();
        AbsoluteRect = movedBy(rectangle, LastParentRect.UpperLeftCorner);
        ClipRect = AbsoluteRect;
        clipTo(ClipRect, parent->getAbsoluteClippingRect());
    }
}

// Children may outlive this element through references held elsewhere, so their parent links have
// to be cleared.
IGUIElement::~IGUIElement() {
    removeAllChildren();
}

// By default an event climbs from parent to parent until an override takes it; at the root it
// comes back as not consumed.
bool IGUIElement::OnEvent(bkf::CoreEvent::DataType& event) {
    return Parent != nullptr && Parent->OnEvent(event);
}

const IGUIElement* IGUIElement::getTopmostAncestor() const {
    const IGUIElement* root = this;
    while (root->Parent != nullptr) {
        root = root->Parent;
    }
    return root;
}

void IGUIElement::updateAbsoluteRect() {
    core::rect<int32_t> parentAbs;
    core::rect<int32_t> parentClip;
    if (Parent != nullptr) {
        parentAbs = Parent->AbsoluteRect;
        // With NoClip the element may reach outside its parent but is still cut to the root's
        // clip; IgnoreAllClipping below lifts that limit too.
        parentClip = NoClip ? getTopmostAncestor()->ClipRect : Parent->ClipRect;
    }

    // The change is counted from the parent's rectangle at the last update, so a repeated call
    // with an unchanged parent gives 0 and leaves the edges alone. A parent grown from 200 to 260
    // gives 60: a lowerRight edge at 190 goes to 250, a center edge at 100 to 130.
    const int32_t diffX = parentAbs.getWidth() - LastParentRect.getWidth();
    const int32_t diffY = parentAbs.getHeight() - LastParentRect.getHeight();
    const float fw =
        LeftAlign == EGUIA_SCALE || RightAlign == EGUIA_SCALE ? static_cast<float>(parentAbs.getWidth()) : 0.0f;
    const float fh =
        TopAlign == EGUIA_SCALE || BottomAlign == EGUIA_SCALE ? static_cast<float>(parentAbs.getHeight()) : 0.0f;

    DesiredRect.UpperLeftCorner.X =
        alignEdge(LeftAlign, DesiredRect.UpperLeftCorner.X, diffX, ScaleRect.UpperLeftCorner.X, fw);
    DesiredRect.LowerRightCorner.X =
        alignEdge(RightAlign, DesiredRect.LowerRightCorner.X, diffX, ScaleRect.LowerRightCorner.X, fw);
    DesiredRect.UpperLeftCorner.Y =
        alignEdge(TopAlign, DesiredRect.UpperLeftCorner.Y, diffY, ScaleRect.UpperLeftCorner.Y, fh);
    DesiredRect.LowerRightCorner.Y =
        alignEdge(BottomAlign, DesiredRect.LowerRightCorner.Y, diffY, ScaleRect.LowerRightCorner.Y, fh);

    // Limits work on this copy. DesiredRect keeps the unlimited edges, so an element held at its
    // minimum while the parent shrinks finds its proper size again when the parent grows.
    RelativeRect = DesiredRect;
    // Both limits are tested against the size before either was applied, so the minimum wins a conflict. The
    // sizes compare as unsigned: an inverted rectangle (negative size) is left to the swap below.
    const auto w = static_cast<uint32_t>(RelativeRect.getWidth());
    const auto h = static_cast<uint32_t>(RelativeRect.getHeight());
    if (MinSize.Width > w) {
        RelativeRect.LowerRightCorner.X = RelativeRect.UpperLeftCorner.X + static_cast<int32_t>(MinSize.Width);
    }
    if (MinSize.Height > h) {
        RelativeRect.LowerRightCorner.Y = RelativeRect.UpperLeftCorner.Y + static_cast<int32_t>(MinSize.Height);
    }
    // A maximum of 0 means no limit on that axis.
    if (MaxSize.Width != 0 && MaxSize.Width < w) {
        RelativeRect.LowerRightCorner.X = RelativeRect.UpperLeftCorner.X + static_cast<int32_t>(MaxSize.Width);
    }
    if (MaxSize.Height != 0 && MaxSize.Height < h) {
        RelativeRect.LowerRightCorner.Y = RelativeRect.UpperLeftCorner.Y + static_cast<int32_t>(MaxSize.Height);
    }
    if (RelativeRect.LowerRightCorner.X < RelativeRect.UpperLeftCorner.X) {
        std::swap(RelativeRect.LowerRightCorner.X, RelativeRect.UpperLeftCorner.X);
    }
    if (RelativeRect.LowerRightCorner.Y < RelativeRect.UpperLeftCorner.Y) {
        std::swap(RelativeRect.LowerRightCorner.Y, RelativeRect.UpperLeftCorner.Y);
    }
    AbsoluteRect = movedBy(RelativeRect, parentAbs.UpperLeftCorner);
    // An element without a parent is clipped by its own rectangle only.
    if (Parent == nullptr) {
        parentClip = AbsoluteRect;
    }

    ClipRect = AbsoluteRect;
    if (!IgnoreAllClipping) {
        clipTo(ClipRect, parentClip);
    }
    LastParentRect = parentAbs;

    // Children come last because they read the AbsoluteRect and ClipRect just computed.
    for (const Ptr<IGUIElement>& child : Children) {
        child->updateAbsoluteRect();
    }
}

// All four edges count as inside, so neighbours spanning 0 to 10 and 10 to 20 both contain X = 10;
// getElementAt then picks the one later in the list.
bool IGUIElement::containsPoint(const core::vector2d<int32_t>& point) const {
    return point.X >= ClipRect.UpperLeftCorner.X && point.X <= ClipRect.LowerRightCorner.X &&
           point.Y >= ClipRect.UpperLeftCorner.Y && point.Y <= ClipRect.LowerRightCorner.Y;
}

// The new child goes to the end of the list, on top of its siblings, and adding an existing child
// again moves it there. Its absolute rectangles stay as they were until the next
// updateAbsoluteRect.
void IGUIElement::addChild(const Ptr<IGUIElement>& child) {
    if (child == nullptr) {
        return;
    }
    const Ptr<IGUIElement> held = child; // the old parent may hold the last reference
    held->remove();
    held->LastParentRect = AbsoluteRect;
    held->Parent = this;
    Children.push_back(held);
}

// Looks among direct children only; any other element is left untouched.
void IGUIElement::removeChild(const Ptr<IGUIElement>& child) {
    const auto found = std::find(Children.begin(), Children.end(), child);
    if (found == Children.end()) {
        return;
    }
    // The list's reference may be the last one: clear the parent before it goes.
    const Ptr<IGUIElement> held = std::move(*found);
    Children.erase(found);
    held->Parent = nullptr;
}

// Does nothing without a parent, which lets addChild call it on new elements. The parent's
// reference may be the last one, so a caller that goes on using the element needs its own.
void IGUIElement::remove() {
    if (Parent != nullptr) {
        Parent->removeChild(this);
    }
}

void IGUIElement::draw() {
    // Hiding an element hides everything below it, whatever the children's own flags say.
    if (!Visible) {
        return;
    }
    // A child may remove itself while drawing: walk a copy of the list.
    const ChildList children = Children;
    for (const Ptr<IGUIElement>& child : children) {
        child->draw();
    }
}

void IGUIElement::postRender(uint32_t timeMs) {
    if (!Visible) {
        return;
    }
    // The copy keeps the loop valid when a child changes the list, and its references keep each
    // child alive until the loop ends.
    const ChildList children = Children;
    for (const Ptr<IGUIElement>& child : children) {
        child->postRender(timeMs);
    }
}

// Shifts DesiredRect rather than the limited RelativeRect, so a width raised by the minimum size
// is not stored as the wanted one.
void IGUIElement::moveBy(const core::vector2d<int32_t>& delta) {
    setRelativeRect(movedBy(DesiredRect, delta));
}

bool IGUIElement::bringToFront(const Ptr<IGUIElement>& child) {
    const auto found = std::find(Children.begin(), Children.end(), child);
    if (found == Children.end()) {
        return false;
    }
    // Relinks the list node at the end, where it is drawn last and hit first; parent link and
    // layout stay the same.
    Children.splice(Children.end(), Children, found);
    return true;
}

// Each child's subtree is searched before its next sibling, so among duplicate ids the first in
// that order wins. The element itself is not tested.
Ptr<IGUIElement> IGUIElement::findChildById(int32_t id, bool searchChildren) const {
    for (const Ptr<IGUIElement>& child : Children) {
        if (child->getId() == id) {
            return child;
        }
        if (searchChildren) {
            if (Ptr<IGUIElement> found = child->findChildById(id, true)) {
                return found;
            }
        }
    }
    return nullptr;
}

const char* IGUIElement::getTypeName() const {
    if ((Type & 0xFFFFu) == EGUIET_UNKNOWN) {
        return "unknown";
    }
    // The root type, 23, lies past the table and gives null, so callers must be ready for that.
    return Type < EGUIET_COUNT ? GetGUIElementTypeNames()[Type] : nullptr;
}

// Stores the scaled edges as fractions of the parent's size: a left edge at 50 in a parent 200
// wide is kept as 0.25, and alignEdge places it at 100 once the parent is 400 wide. Edges under
// other rules are skipped.
void IGUIElement::updateScaleRect(const core::rect<int32_t>& r) {
    if (Parent == nullptr) {
        return;
    }
    const float width = static_cast<float>(Parent->AbsoluteRect.getWidth());
    const float height = static_cast<float>(Parent->AbsoluteRect.getHeight());
    if (LeftAlign == EGUIA_SCALE) {
        ScaleRect.UpperLeftCorner.X = static_cast<float>(r.UpperLeftCorner.X) / width;
    }
    if (RightAlign == EGUIA_SCALE) {
        ScaleRect.LowerRightCorner.X = static_cast<float>(r.LowerRightCorner.X) / width;
    }
    if (TopAlign == EGUIA_SCALE) {
        ScaleRect.UpperLeftCorner.Y = static_cast<float>(r.UpperLeftCorner.Y) / height;
    }
    if (BottomAlign == EGUIA_SCALE) {
        ScaleRect.LowerRightCorner.Y = static_cast<float>(r.LowerRightCorner.Y) / height;
    }
}

void IGUIElement::setRelativeRect(const core::rect<int32_t>& r) {
    // The fractions must be renewed first: updateAbsoluteRect recomputes scaled edges from them
    // and would otherwise overwrite the new rectangle with the old position.
    updateScaleRect(r);
    DesiredRect = r;
    updateAbsoluteRect();
}

void IGUIElement::setAlignment(E_GUI_ALIGNMENT left, E_GUI_ALIGNMENT right, E_GUI_ALIGNMENT top,
                               E_GUI_ALIGNMENT bottom) {
    LeftAlign = left;
    RightAlign = right;
    TopAlign = top;
    BottomAlign = bottom;
    // Reads the rules just stored, so it has to follow them. The layout itself changes only at the
    // next updateAbsoluteRect.
    updateScaleRect(DesiredRect);
}

void IGUIElement::setMinSize(core::dimension2d<uint32_t> size) {
    // At least 1 on each axis, so an element of width 0 is laid out 1 pixel wide.
    MinSize.Width = std::max<uint32_t>(size.Width, 1);
    MinSize.Height = std::max<uint32_t>(size.Height, 1);
    updateAbsoluteRect();
}

// The search begins with the element itself, so a tab group returns itself; null means no group
// encloses it.
IGUIElement* IGUIElement::getTabGroup() {
    IGUIElement* element = this;
    while (element != nullptr && !element->TabGroup) {
        element = element->Parent;
    }
    return element;
}

// A negative index asks for the next free order: one above the highest found. A plain element is
// numbered within its tab group, a tab group among the groups of the whole tree.
void IGUIElement::setTabOrder(int32_t index) {
    if (index >= 0) {
        TabOrder = index;
        return;
    }
    // The search can meet this element too, and its old order would otherwise count towards the
    // highest.
    TabOrder = 0;
    const IGUIElement* group = getTabGroup();
    if (TabGroup && group != nullptr) {
        group = group->getTopmostAncestor();
    }
    if (group != nullptr) {
        Ptr<IGUIElement> first;
        Ptr<IGUIElement> closest;
        // A reverse search keeps the highest order in first: stops numbered 1, 4 and 2 leave 4,
        // and this element gets 5.
        group->findNextTabStop(-1, true, TabGroup, first, closest, true);
        if (first != nullptr) {
            TabOrder = first->TabOrder + 1;
        }
    }
}

// Returns true only when the exact neighbour of start is found. On false, closest is the nearest
// stop beyond start and first the lowest, or in reverse the highest, to wrap around to. With
// orders 2, 5 and 9, going forward from 2 gives closest 5 and first 2; from 9 closest stays null.
// Both must be null at the outset, as the recursion carries them from child to child.
bool IGUIElement::findNextTabStop(int32_t start, bool reverse, bool group, Ptr<IGUIElement>& first,
                                  Ptr<IGUIElement>& closest, bool includeInvisible) const {
    int32_t wanted = reverse ? start - 1 : start + 1;
    if (wanted == -2) {
        wanted = 0x40000000; // a reverse search from -1 starts above every order
    }
    for (const Ptr<IGUIElement>& child : Children) {
        // Passing over a child passes over its subtree as well, so the stops of a nested tab group
        // do not mix with those of the outer one.
        if ((!child->isVisible() && !includeInvisible) || (!group && child->TabGroup)) {
            continue;
        }
        if (child->TabStop && child->TabGroup == group) {
            const int32_t order = child->TabOrder;
            if (order == wanted) {
                closest = child;
                // Ends the search early, so first may not have seen every stop; only closest
                // counts here.
                return true;
            }
            if (closest != nullptr) {
                const int32_t best = closest->TabOrder;
                if ((reverse && order > best && order < start) || (!reverse && order < best && order > start)) {
                    closest = child;
                }
            } else if ((reverse && order < start) || (!reverse && order > start)) {
                closest = child;
            }
            if (first == nullptr) {
                first = child;
            } else if ((reverse && first->TabOrder < order) || (!reverse && first->TabOrder > order)) {
                first = child;
            }
        }
        if (child->findNextTabStop(start, reverse, group, first, closest, false)) {
            return true;
        }
    }
    return false;
}

IGUIElement* IGUIElement::getElementAt(const core::vector2d<int32_t>& point) {
    if (!Visible) {
        return nullptr;
    }
    // Goes backwards so that the topmost child wins. Children are asked before this element's own
    // clip is tested, which lets a NoClip child outside its parent be hit.
    for (auto child = Children.rbegin(); child != Children.rend(); ++child) {
        if (IGUIElement* found = (*child)->getElementAt(point)) {
            return found;
        }
    }
    return containsPoint(point) ? this : nullptr;
}

// An element counts as its own ancestor; null gives false.
bool IGUIElement::isAncestorOf(const IGUIElement* element) const {
    for (const IGUIElement* walk = element; walk != nullptr; walk = walk->Parent) {
        if (walk == this) {
            return true;
        }
    }
    return false;
}

void IGUIElement::removeAllChildren() {
    for (const Ptr<IGUIElement>& child : Children) {
        child->Parent = nullptr;
    }
    // The references are released from a local list, so Children is already empty when a child is
    // destroyed.
    ChildList children;
    children.swap(Children);
}

void IGUIElement::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* /*options*/) const {
    out->addInt("Id", Id);
    out->addString("Name", Name.c_str());
    out->addStringW("Caption", Caption.c_str());
    // The wanted rectangle is written, not the limited one, so reading it back does not turn a
    // size limit into the element's own size.
    out->addRect("Rect", DesiredRect);
    out->addVector2DI("MinSize", {static_cast<int32_t>(MinSize.Width), static_cast<int32_t>(MinSize.Height)});
    out->addVector2DI("MaxSize", {static_cast<int32_t>(MaxSize.Width), static_cast<int32_t>(MaxSize.Height)});
    out->addBool("NoClip", NoClip);
    out->addBool("IgnoreAllClipping", IgnoreAllClipping);
    out->addEnumByIndex("LeftAlign", LeftAlign, GetGUIAlignmentNames());
    out->addEnumByIndex("RightAlign", RightAlign, GetGUIAlignmentNames());
    out->addEnumByIndex("TopAlign", TopAlign, GetGUIAlignmentNames());
    out->addEnumByIndex("BottomAlign", BottomAlign, GetGUIAlignmentNames());
    out->addBool("Visible", Visible);
    out->addBool("Enabled", Enabled);
    out->addBool("TabStop", TabStop);
    out->addBool("TabGroup", TabGroup);
    out->addInt("TabOrder", TabOrder);
}

void IGUIElement::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* /*options*/) {
    setId(in->getInt("Id"));
    setName(in->getString("Name").c_str());
    setCaption(in->getStringW("Caption").c_str());
    setVisible(in->getBool("Visible"));
    setEnabled(in->getBool("Enabled"));
    TabStop = in->getBool("TabStop");
    TabGroup = in->getBool("TabGroup");
    // Set directly, because setTabOrder would replace a negative value by an automatic one.
    TabOrder = in->getInt("TabOrder");

    // Negative sizes become 0; a plain cast would turn -1 into 4294967295.
    const auto size = [](const core::vector2di& v) {
        return core::dimension2d<uint32_t>(static_cast<uint32_t>(std::max(v.X, 0)),
                                           static_cast<uint32_t>(std::max(v.Y, 0)));
    };
    setMaxSize(size(in->getVector2DI("MaxSize")));
    setMinSize(size(in->getVector2DI("MinSize")));
    NoClip = in->getBool("NoClip");
    IgnoreAllClipping = in->getBool("IgnoreAllClipping");

    // A name missing or not in the table reads as the first rule.
    const auto rule = [in](const char* name) {
        return static_cast<E_GUI_ALIGNMENT>(std::max(in->getEnumIndex(name, GetGUIAlignmentNames()), 0));
    };
    setAlignment(rule("LeftAlign"), rule("RightAlign"), rule("TopAlign"), rule("BottomAlign"));
    // Comes after the limits, clip flags and rules because the layout it triggers uses them all,
    // and the fractions of scaled edges are taken from this rectangle.
    setRelativeRect(in->getRect("Rect"));
}

} // namespace vantor::gui
