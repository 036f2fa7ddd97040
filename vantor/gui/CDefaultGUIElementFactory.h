#pragma once

#include "vantor/gui/IGUIElementFactory.h"

namespace vantor::gui {

class IGUIEnvironment;

// The factory every environment registers first: it makes the 22 named element types through the
// environment's creating operations with default arguments. Types whose widget the environment cannot make
// yet give null.
class CDefaultGUIElementFactory : public IGUIElementFactory {
public:
    // The environment holds the factory, so the factory does not hold the environment.
    explicit CDefaultGUIElementFactory(IGUIEnvironment* environment) : Environment(environment) {}

    Ptr<IGUIElement> createElement(E_GUI_ELEMENT_TYPE type, const Ptr<IGUIElement>& parent) override;
    // Exact, case-sensitive comparison with the element type names.
    Ptr<IGUIElement> createElement(const char* typeName, const Ptr<IGUIElement>& parent) override;
    int32_t getCreatableTypeCount() const override { return EGUIET_COUNT; }
    E_GUI_ELEMENT_TYPE getCreatableType(uint32_t index) const override;
    const char* getCreatableTypeName(uint32_t index) const override;
    const char* getCreatableTypeName(E_GUI_ELEMENT_TYPE type) const override;

    // The type of the name; EGUIET_ROOT for a name that is no type's.
    static E_GUI_ELEMENT_TYPE typeOfName(const char* typeName);

private:
    IGUIEnvironment* Environment;
};

} // namespace vantor::gui
