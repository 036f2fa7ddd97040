/*
 * Stores script functions by template id and finds them with a map lookup and, for behaviours, a
 * linear search by name.
 */
#include "AI/CBehaviourTemplateRegistry.h"

int CBehaviourTemplateRegistry::GetChooserKey(int32_t templateId) const {
    const auto found = m_templates.find(templateId);
    return found != m_templates.end() ? found->second.chooser.Get() : ScriptRef::kNoFunction;
}

void CBehaviourTemplateRegistry::AddBehavior(int32_t templateId, std::string_view name, ScriptRef function) {
    // The first function registered under a name stays; a later one is dropped.
    if (FindBehavior(templateId, name) != nullptr) {
        return;
    }
    // Growing the vector can move its entries, so pointers from FindBehavior must not be kept
    // across an add.
    m_templates[templateId].behaviors.push_back({std::string(name), std::move(function), 1});
}

const CBehaviourTemplateRegistry::TBehavior* CBehaviourTemplateRegistry::FindBehavior(int32_t templateId,
                                                                                       std::string_view name) const {
    const auto found = m_templates.find(templateId);
    if (found == m_templates.end()) {
        return nullptr;
    }
    for (const TBehavior& behavior : found->second.behaviors) {
        if (behavior.name == name) {
            return &behavior;
        }
    }
    return nullptr;
}
