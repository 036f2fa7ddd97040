#include "Anim/RegisterAnimationComponents.h"

#include "Anim/CStatesSetComponent.h"
#include "Objects/ComponentFactory.h"

void RegisterAnimationComponents() {
    RegisterComponent(COMPONENT_STATE_SET, &CStatesSetComponent::Create);
}
