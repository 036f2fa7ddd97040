/*
 * Turns script texts into function references kept in one group per template, and finds them again
 * by template and behaviour name. AddBehavior and SetChooseAttack make the group on demand, skip
 * what it already holds and pass the text to LoadFunction, which runs it on the script host and
 * picks up the global function it defined. Lookups go through FindGroup and create nothing.
 * AddBehavior clears a group's sorted flag when a name arrives out of order, SortAll sets it
 * again, and FindBehavior reads it to choose between a binary search and a full scan.
 */
#include "AI/CBehaviorTemplateTable.h"

#include "Script/CScriptManager.h"

#include "vantor/os/Printer.h"

#include <algorithm>
#include <cstdio>

namespace {

// Has to give the same order as the comparison in SortAll, or the binary search in FindBehavior
// would miss names that are there.
bool ByName(const CBehaviorTemplateTable::TBehavior& behavior, std::string_view name) { return behavior.name < name; }

} // namespace

CBehaviorTemplateTable::TBehaviorGroup& CBehaviorTemplateTable::GetGroup(int32_t templateId) {
    // Map nodes do not move, so the reference stays good while groups for other templates are
    // added.
    TBehaviorGroup& group = m_groups[templateId];
    group.templateId = templateId;
    return group;
}

const CBehaviorTemplateTable::TBehaviorGroup* CBehaviorTemplateTable::FindGroup(int32_t templateId) const {
    const auto found = m_groups.find(templateId);
    return found != m_groups.end() ? &found->second : nullptr;
}

ScriptRef CBehaviorTemplateTable::LoadFunction(std::string_view text, const char* functionName) {
    CScriptManager* host = CScriptManager::GetInstance();
    if (host == nullptr) {
        vantor::os::Printer::logf(vantor::ELL_ERROR, "[ai] %s: there is no script host to load it\n", functionName);
        return {};
    }
    // A text that does not load or run is logged by the host; its function is not looked for, so a global of
    // that name left by another text is not taken for it.
    if (host->LoadChunk(text.data(), text.size(), functionName, true) != 0) {
        return {};
    }
    ScriptRef function = host->GetFunctionRef(functionName);
    if (!function.IsFunction()) {
        vantor::os::Printer::logf(vantor::ELL_ERROR, "[ai] %s: the text defines no such function\n", functionName);
    }
    return function;
}

void CBehaviorTemplateTable::AddBehavior(std::string_view name, int32_t id, std::string_view text,
                                         int32_t templateId, int32_t index) {
    TBehaviorGroup& group = GetGroup(templateId);
    // Both name and id must match: "Bite" with id 1 and "Bite" with id 2 are two entries.
    const bool known = std::any_of(group.behaviors.begin(), group.behaviors.end(), [&](const TBehavior& behavior) {
        return behavior.name == name && behavior.id == id;
    });
    if (known) {
        return;
    }
    char functionName[64];
    // Template 12 with index 3 gives "Templ12_3_BA_Update". The longest result, with two
    // eleven-character numbers, is 38 characters and fits the buffer.
    std::snprintf(functionName, sizeof(functionName), "Templ%d_%d_BA_Update", templateId, index);
    ScriptRef function = LoadFunction(text, functionName);
    // Comparing with the last entry is enough, since it is the greatest while the group is sorted:
    // after "Bite" and "Leap", adding "Claw" clears the flag.
    if (!group.behaviors.empty() && name < group.behaviors.back().name) {
        group.sorted = false;
    }
    // Stored even when the load failed, so the same name and id does not run the text again.
    group.behaviors.push_back({std::string(name), std::move(function), id});
}

void CBehaviorTemplateTable::SetChooseAttack(std::string_view text, int32_t templateId) {
    TBehaviorGroup& group = GetGroup(templateId);
    if (group.chooseAttackSet || group.chooseAttackRef.IsFunction()) {
        return;
    }
    group.chooseAttackSet = true;
    if (text.empty()) {
        // A template without a chooser: its enemies choose their attacks themselves.
        return;
    }
    char functionName[64];
    std::snprintf(functionName, sizeof(functionName), "Templ%d_BA_ChooseAttack", templateId);
    group.chooseAttackRef = LoadFunction(text, functionName);
}

void CBehaviorTemplateTable::SortAll() {
    for (auto& [templateId, group] : m_groups) {
        std::sort(group.behaviors.begin(), group.behaviors.end(),
                  [](const TBehavior& a, const TBehavior& b) { return a.name < b.name; });
        group.sorted = true;
    }
}

const CBehaviorTemplateTable::TBehavior* CBehaviorTemplateTable::FindBehavior(std::string_view name,
                                                                              int32_t templateId) const {
    const TBehaviorGroup* group = FindGroup(templateId);
    if (group == nullptr) {
        return nullptr;
    }
    const std::deque<TBehavior>& behaviors = group->behaviors;
    if (!group->sorted) {
        // Added since the last sort out of order (an enemy of a new template spawned mid-level): searched
        // whole rather than missed.
        const auto match = std::find_if(behaviors.begin(), behaviors.end(),
                                        [&](const TBehavior& behavior) { return behavior.name == name; });
        return match != behaviors.end() ? &*match : nullptr;
    }
    // The search gives the first name not less than the one asked for, so it must still be
    // compared: "Claw" between "Bite" and "Leap" lands on "Leap".
    const auto lower = std::lower_bound(behaviors.begin(), behaviors.end(), name, ByName);
    return lower != behaviors.end() && lower->name == name ? &*lower : nullptr;
}

int CBehaviorTemplateTable::GetChooseAttackRef(int32_t templateId) const {
    const TBehaviorGroup* group = FindGroup(templateId);
    return group != nullptr ? group->chooseAttackRef.Get() : ScriptRef::kNoFunction;
}
