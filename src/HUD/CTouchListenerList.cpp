/*
 * Keeps an ordered list of touch controls and, in each control's m_lists, a link back to the list.
 * Add, Remove and the destructor change both sides together, so neither keeps a pointer to the
 * other after they part.
 */
#include "HUD/CTouchListenerList.h"

#include "HUD/CTouchZone.h"

#include <algorithm>

namespace {

// Registrations are numbered program-wide, so that an entry never matches a later one.
uint64_t s_lastTouchListenerRegistration = 0;

void ForgetTouchListenerList(const CTouchListenerList* list, std::vector<CTouchListenerList*>& lists) {
    const auto at = std::find(lists.begin(), lists.end(), list);
    if (at != lists.end()) {
        lists.erase(at);
    }
}

} // namespace

// Reaches into every listed control, so each must still be alive here.
CTouchListenerList::~CTouchListenerList() {
    for (const SEntry& entry : m_entries) {
        ForgetTouchListenerList(this, entry.control->m_lists);
    }
}

void CTouchListenerList::Add(CTouchZone* control) {
    // Refusing duplicates keeps one entry per control, which lets Remove stop at the first match.
    if (control == nullptr || Contains(control)) {
        return;
    }
    m_entries.push_back(SEntry{control, ++s_lastTouchListenerRegistration});
    control->m_lists.push_back(this);
}

void CTouchListenerList::Remove(CTouchZone* control) {
    const auto at = std::find_if(m_entries.begin(), m_entries.end(),
                                 [control](const SEntry& entry) { return entry.control == control; });
    if (control == nullptr || at == m_entries.end()) {
        return;
    }
    m_entries.erase(at);
    ForgetTouchListenerList(this, control->m_lists);
}

bool CTouchListenerList::Contains(const CTouchZone* control) const {
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [control](const SEntry& entry) { return entry.control == control; });
}

// Matches the registration too: a control added as 5, removed and added again as 6 no longer
// matches a saved copy of entry 5.
bool CTouchListenerList::Contains(const SEntry& wanted) const {
    return std::any_of(m_entries.begin(), m_entries.end(), [&wanted](const SEntry& entry) {
        return entry.control == wanted.control && entry.registration == wanted.registration;
    });
}
