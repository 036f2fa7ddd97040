/*
 * Builds one space-free token from the current state of each animation layer, reading the object
 * without changing it.
 */
#include "Multiplayer/NpcAnimationText.h"

#include "Anim/CStatesSetComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/Records/CComponentStateSet.h"

std::string NpcAnimationText(const CGameObject& npc) {
    // The cast passes a null component through as null, so one check covers both cases.
    const auto* states = dynamic_cast<const CStatesSetComponent*>(npc.GetComponent(COMPONENT_STATE_SET));
    if (states == nullptr || states->GetLayerCount() < 1) {
        return "-";
    }
    std::string text;
    // Each layer adds exactly one part, so position matches layer index: "Run Fast" and a
    // stateless layer give "Run_Fast/-".
    for (int layer = 0; layer < states->GetLayerCount(); ++layer) {
        if (layer > 0) {
            text += '/';
        }
        const CContainerState* state = states->GetState(states->GetCurrentState(layer));
        // A name with spaces would split the line's fields.
        std::string name = state != nullptr && !state->name.empty() ? std::string(state->name.c_str()) : "-";
        for (char& c : name) {
            if (c == ' ') {
                c = '_';
            }
        }
        text += name;
    }
    return text;
}
