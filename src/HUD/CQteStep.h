#pragma once

#include "HUD/CPopup.h"

#include <cstdint>
#include <string_view>

// One quick-time-event step shown to the player: move, fire or repel. What the player must do and how it is
// drawn come with the step's own art; the manager already starts, shows and stops it.
class CQteStep : public CPopup {
public:
    enum EKind : int32_t { KIND_MOVE = 0, KIND_FIRE, KIND_REPEL };

    explicit CQteStep(EKind kind) : m_kind(kind) {}

    EKind GetKind() const { return m_kind; }
    // The kind of a lower-case name; false for a name of no step.
    static bool KindOfName(std::string_view name, EKind& kind);

    // A busy step (one the player is acting on) keeps its place when a new step is asked for.
    bool IsBusy() const override { return m_busy; }
    void SetBusy(bool busy) { m_busy = busy; }

private:
    EKind m_kind;
    bool m_busy = false;
};
