#pragma once

#include "bkf/EventReceiver.h"
#include "vantor/core/dimension2d.h"
#include "vantor/core/rect.h"
#include "vantor/core/stringc.h"
#include "vantor/core/vector2d.h"
#include "vantor/gui/EGUIElementTypes.h"
#include "vantor/io/IAttributeExchangingObject.h"

#include <list>

namespace vantor::gui {

class IGUIEnvironment;

// Base of every element of the retained GUI and of the environment's root. Elements form a tree: each holds
// counted references to its children (the last child is drawn last, on top) and a plain pointer to its
// parent. Each keeps its rectangle in parent and in screen coordinates, follows its parent's size changes
// by one alignment rule per edge, and clips its drawing to its parent. Events an element does not handle
// climb to its parent; the root hands them to the environment.
//
// The framework receiver and the reference count are virtual bases, so that the environment, which is
// both the root element and the GUI's receiver, has one of each.
class IGUIElement : public virtual bkf::EventReceiver, public virtual io::IAttributeExchangingObject {
public:
    using ChildList = std::list<Ptr<IGUIElement>>;

    // Joins the parent's children when a parent is given and takes its rectangles from it.
    IGUIElement(E_GUI_ELEMENT_TYPE type, IGUIEnvironment* environment, IGUIElement* parent, int32_t id,
                const core::rect<int32_t>& rectangle);
    // Detaches every child; children still referenced elsewhere live on without a parent.
    ~IGUIElement() override;

    // Hands the event to the parent; false without one.
    bool OnEvent(bkf::CoreEvent::DataType& event) override;
    // Recomputes RelativeRect, AbsoluteRect and ClipRect from the alignment rules and size limits, then
    // every child's.
    virtual void updateAbsoluteRect();
    // Inside ClipRect, both ends included.
    virtual bool containsPoint(const core::vector2d<int32_t>& point) const;
    virtual void addChild(const Ptr<IGUIElement>& child);
    virtual void removeChild(const Ptr<IGUIElement>& child);
    // Leaves the parent; nothing without one.
    virtual void remove();
    virtual void draw();
    virtual void postRender(uint32_t timeMs);
    virtual void moveBy(const core::vector2d<int32_t>& delta);
    virtual bool isVisible() const { return Visible; }
    virtual void setVisible(bool visible) { Visible = visible; }
    virtual bool isSubElement() const { return SubElement; }
    virtual void setSubElement(bool subElement) { SubElement = subElement; }
    // The element's own flag; the parent is not consulted.
    virtual bool isEnabled() const { return Enabled; }
    virtual void setEnabled(bool enabled) { Enabled = enabled; }
    virtual void setCaption(const wchar_t* text) { Caption = text != nullptr ? text : L""; }
    virtual const wchar_t* getCaption() const { return Caption.c_str(); }
    virtual void setToolTip(const wchar_t* text) { ToolTip = text != nullptr ? text : L""; }
    virtual const core::stringw& getToolTip() const { return ToolTip; }
    virtual int32_t getId() const { return Id; }
    virtual void setId(int32_t id) { Id = id; }
    virtual const char* getName() const { return Name.c_str(); }
    virtual void setName(const char* name) { Name = name != nullptr ? name : ""; }
    // Moves a child to the end of the list (drawn last, hit first); false for a non-child.
    virtual bool bringToFront(const Ptr<IGUIElement>& child);
    virtual const ChildList& getChildren() const { return Children; }
    virtual Ptr<IGUIElement> findChildById(int32_t id, bool searchChildren) const;
    // The type's name; "unknown" for a type whose low 16 bits are 255; null for the root's type.
    virtual const char* getTypeName() const;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;

    // DesiredRect = r (recording the fractions of "scale" edges), then updateAbsoluteRect.
    void setRelativeRect(const core::rect<int32_t>& r);
    // Stores the four rules; applied at the next updateAbsoluteRect.
    void setAlignment(E_GUI_ALIGNMENT left, E_GUI_ALIGNMENT right, E_GUI_ALIGNMENT top, E_GUI_ALIGNMENT bottom);
    // The nearest element, this one first, that starts a tab group; null when none does.
    IGUIElement* getTabGroup();
    // i >= 0 sets it; a negative i takes the next free number of the tab group.
    void setTabOrder(int32_t index);
    int32_t getTabOrder() const { return TabOrder; }
    // Searches the subtree for the tab stop after (or before) start in the group; closest is the nearest
    // one, first the lowest (highest when reversed). True when the exact next order was found.
    bool findNextTabStop(int32_t start, bool reverse, bool group, Ptr<IGUIElement>& first, Ptr<IGUIElement>& closest,
                         bool includeInvisible) const;
    // The topmost visible element under the point; null when the point is outside or this is invisible.
    IGUIElement* getElementAt(const core::vector2d<int32_t>& point);
    bool isAncestorOf(const IGUIElement* element) const;
    void removeAllChildren();

    IGUIElement* getParent() const { return Parent; }
    IGUIEnvironment* getEnvironment() const { return Environment; }
    E_GUI_ELEMENT_TYPE getType() const { return Type; }
    const core::rect<int32_t>& getRelativePosition() const { return RelativeRect; }
    const core::rect<int32_t>& getAbsolutePosition() const { return AbsoluteRect; }
    const core::rect<int32_t>& getAbsoluteClippingRect() const { return ClipRect; }
    void setMaxSize(core::dimension2d<uint32_t> size) {
        MaxSize = size;
        updateAbsoluteRect();
    }
    void setMinSize(core::dimension2d<uint32_t> size);
    void setNotClipped(bool noClip) {
        NoClip = noClip;
        updateAbsoluteRect();
    }
    void setIgnoreAllClipping(bool ignore) {
        IgnoreAllClipping = ignore;
        updateAbsoluteRect();
    }
    bool isTabStop() const { return TabStop; }
    void setTabStop(bool tabStop) { TabStop = tabStop; }
    bool isTabGroup() const { return TabGroup; }
    void setTabGroup(bool tabGroup) { TabGroup = tabGroup; }

protected:
    // The topmost ancestor, this element when it has no parent.
    const IGUIElement* getTopmostAncestor() const;
    // Records the fraction of the parent's size at which each "scale" edge of r lies.
    void updateScaleRect(const core::rect<int32_t>& r);

    ChildList Children;
    core::stringc Name;
    IGUIElement* Parent = nullptr;
    core::rect<int32_t> RelativeRect;
    core::rect<int32_t> AbsoluteRect;
    core::rect<int32_t> ClipRect;
    core::rect<int32_t> DesiredRect;
    core::rect<int32_t> LastParentRect;
    core::rect<float> ScaleRect;
    core::dimension2d<uint32_t> MaxSize{0, 0};
    core::dimension2d<uint32_t> MinSize{1, 1};
    bool Visible = true;
    bool Enabled = true;
    bool SubElement = false;
    bool NoClip = false;
    bool IgnoreAllClipping = false;
    core::stringw Caption;
    core::stringw ToolTip;
    int32_t Id;
    bool TabStop = false;
    int32_t TabOrder = -1;
    bool TabGroup = false;
    E_GUI_ALIGNMENT LeftAlign = EGUIA_UPPERLEFT;
    E_GUI_ALIGNMENT RightAlign = EGUIA_UPPERLEFT;
    E_GUI_ALIGNMENT TopAlign = EGUIA_UPPERLEFT;
    E_GUI_ALIGNMENT BottomAlign = EGUIA_UPPERLEFT;
    IGUIEnvironment* Environment;
    E_GUI_ELEMENT_TYPE Type;
};

} // namespace vantor::gui
