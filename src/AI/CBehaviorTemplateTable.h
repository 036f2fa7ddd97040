#pragma once

#include "Script/ScriptRef.h"

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>

// The scripted attack behaviours of enemy templates, owned by the AI director, which is made anew with each
// level's script host, so no function key outlives the Lua state it names. Per object template it keeps the
// function that chooses an attack ("Templ%d_BA_ChooseAttack") and the template's named behaviours
// ("Templ%d_%d_BA_Update"). Each text is loaded once per template (the chooser) or per name and id (a
// behaviour) however many enemies share the template. A text that does not load or run, or that leaves its
// function undefined, gives the key -1 with one log line, and nothing is ever started from -1.
class CBehaviorTemplateTable {
public:
    struct TBehavior {
        std::string name;
        ScriptRef updateRef;
        int32_t id = 1;
    };
    struct TBehaviorGroup {
        int32_t templateId = 0;
        std::deque<TBehavior> behaviors;
        ScriptRef chooseAttackRef;
        // SetChooseAttack ran (a failed text is not run again for every enemy of the template).
        bool chooseAttackSet = false;
        // The behaviours are in name order (SortAll, or added in that order).
        bool sorted = true;
    };

    // The group of the template, made empty when missing.
    TBehaviorGroup& GetGroup(int32_t templateId);
    // The group of the template, or null.
    const TBehaviorGroup* FindGroup(int32_t templateId) const;
    // Nothing when the group holds a behaviour of that name and id; else the text runs on the script host
    // and the behaviour is appended with the key of "Templ<template>_<index>_BA_Update".
    void AddBehavior(std::string_view name, int32_t id, std::string_view text, int32_t templateId, int32_t index);
    // Only while the template has no chooser: the text runs and the chooser becomes the key of
    // "Templ<template>_BA_ChooseAttack" (-1 when that fails: it is not tried again). An empty text means the
    // template has no chooser, which is no failure.
    void SetChooseAttack(std::string_view text, int32_t templateId);
    // Puts every group's behaviours in name order (byte-wise), for the binary search of FindBehavior.
    void SortAll();
    // The behaviour of exactly that name, or null: a name between two others finds neither.
    const TBehavior* FindBehavior(std::string_view name, int32_t templateId) const;
    // The chooser's key, -1 for none.
    int GetChooseAttackRef(int32_t templateId) const;
    void Clear() { m_groups.clear(); }
    size_t GetGroupCount() const { return m_groups.size(); }

private:
    // Runs the text and takes the key of the named global function; -1 (logged once) when the text does not
    // load or run or leaves the function undefined.
    static ScriptRef LoadFunction(std::string_view text, const char* functionName);

    std::map<int32_t, TBehaviorGroup> m_groups;
};
