#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CTouchZone;

// The controls a game screen offers touches to while it is on top of the screen stack, in registration order.
// The list does not own them. It and its controls know each other: a control destroyed first leaves the list,
// and a list destroyed first (its screen is gone) is forgotten by every control in it. Each entry carries a
// registration number, so that a walk over a copy can tell an entry still present from one removed meanwhile
// (even when another control has since been made at the same address). Game thread only.
class CTouchListenerList {
public:
    struct SEntry {
        CTouchZone* control = nullptr;
        uint64_t registration = 0;
    };

    CTouchListenerList() = default;
    CTouchListenerList(const CTouchListenerList&) = delete;
    CTouchListenerList& operator=(const CTouchListenerList&) = delete;
    ~CTouchListenerList();

    // Appends the control unless it is null or listed already.
    void Add(CTouchZone* control);
    // Takes the control out; nothing when it is not listed.
    void Remove(CTouchZone* control);
    bool Contains(const CTouchZone* control) const;
    // True while the entry is still listed as it was when copied.
    bool Contains(const SEntry& entry) const;

    const std::vector<SEntry>& GetEntries() const { return m_entries; }
    size_t GetCount() const { return m_entries.size(); }

private:
    std::vector<SEntry> m_entries;
};
