#include "Objects/RegisterObjectComponents.h"

#include "Objects/CBuiltinBoxComponent.h"
#include "Objects/CBuiltinCylinderComponent.h"
#include "Objects/CBuiltinPlaneComponent.h"
#include "Objects/ComponentFactory.h"

void RegisterObjectComponents() {
    RegisterComponent<CBuiltinBoxComponent>(CComponentBuiltinBox::kTypeId);
    RegisterComponent<CBuiltinPlaneComponent>(CComponentBuiltinPlane::kTypeId);
    RegisterComponent<CBuiltinCylinderComponent>(CComponentBuiltinCylinder::kTypeId);
}
