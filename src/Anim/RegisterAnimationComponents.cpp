/*
 * Binds component kinds to their makers, one by class and one by its Create function.
 */
#include "Anim/RegisterAnimationComponents.h"

#include "Anim/CAnimationComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Objects/ComponentFactory.h"

void RegisterAnimationComponents() {
    RegisterComponent<CAnimationComponent>(COMPONENT_ANIMATED);
    RegisterComponent(COMPONENT_STATE_SET, &CStatesSetComponent::Create);
}
