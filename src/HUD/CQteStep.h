#pragma once

#include "HUD/CPopup.h"

#include <cstdint>
#include <string_view>

// One quick-time-event step shown to the player: move, fire or repel. What the player must do and how it is
// drawn come with the step's own art; the manager already starts, shows and stops it. While busy (the player
// acting on it) it must not be replaced.
class CQteStep : public CPopup {
public:
    enum EKind : int32_t { KIND_MOVE = 0, KIND_FIRE, KIND_REPEL };

    CQteStep(EKind kind, CLevel* level) : CPopup(level), m_kind(kind) {}

    EKind GetKind() const { return m_kind; }
    // The kind of a lower-case name; false for a name of no step.
    static bool KindOfName(std::string_view name, EKind& kind);

    void Start(int32_t /*value*/) override { m_started = true; }
    void Show() { m_shown = true; }
    // Closes the step: no longer started nor shown.
    void Stop() override {
        m_shown = false;
        m_started = false;
    }

    bool IsStarted() const { return m_started; }
    bool IsShown() const { return m_shown; }
    // A busy step (one the player is acting on) keeps its place when a new step is asked for.
    bool IsBusy() const { return m_busy; }
    void SetBusy(bool busy) { m_busy = busy; }

private:
    EKind m_kind;
    bool m_started = false;
    bool m_shown = false;
    bool m_busy = false;
};
