#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/gui/EGUIElementTypes.h"

#include <cstdint>

namespace vantor::gui {

class IGUIElement;

// Makes GUI elements by type or type name; the environment asks its factories in order when it builds an
// element by name (layout files). A null parent puts the element under the environment's root.
class IGUIElementFactory : public virtual IReferenceCounted {
public:
    virtual Ptr<IGUIElement> createElement(E_GUI_ELEMENT_TYPE type, const Ptr<IGUIElement>& parent) = 0;
    virtual Ptr<IGUIElement> createElement(const char* typeName, const Ptr<IGUIElement>& parent) = 0;
    virtual int32_t getCreatableTypeCount() const = 0;
    virtual E_GUI_ELEMENT_TYPE getCreatableType(uint32_t index) const = 0;
    virtual const char* getCreatableTypeName(uint32_t index) const = 0;
    virtual const char* getCreatableTypeName(E_GUI_ELEMENT_TYPE type) const = 0;
};

} // namespace vantor::gui
