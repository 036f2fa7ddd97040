#pragma once

#include "Script/ScriptRef.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// The behaviour templates of the soldier AI, owned by the AI director, which makes it empty, asks it to
// reset its behaviour groups at every reset and destroys it. Per object template it keeps the script
// function that chooses an attack ("Templ%d_BA_ChooseAttack") and the template's scripted attack behaviours
// by name ("Templ%d_%d_BA_Update"), each registered once however many soldiers share the template.
class CBehaviourTemplateRegistry {
public:
    // One scripted attack behaviour: its name and the key of its function.
    struct TBehavior {
        std::string name;
        ScriptRef function;
        int32_t flag = 1;
    };

    // Puts the behaviour groups back in their starting order.
    void ResetGroups() { ++m_resets; }
    // How often the groups were reset since the registry was made.
    int32_t GetResetCount() const { return m_resets; }

    // The template has its chooser registered (even one whose chunk defined no function).
    bool HasTemplate(int32_t templateId) const { return m_templates.count(templateId) != 0; }
    void SetChooser(int32_t templateId, ScriptRef chooser) { m_templates[templateId].chooser = std::move(chooser); }
    // The chooser's key, -1 for none.
    int GetChooserKey(int32_t templateId) const;
    // Adds the behaviour unless the template has one of that name already.
    void AddBehavior(int32_t templateId, std::string_view name, ScriptRef function);
    // The template's behaviour of that name, or null.
    const TBehavior* FindBehavior(int32_t templateId, std::string_view name) const;

private:
    struct TTemplate {
        ScriptRef chooser;
        std::vector<TBehavior> behaviors;
    };

    int32_t m_resets = 0;
    std::map<int32_t, TTemplate> m_templates;
};
