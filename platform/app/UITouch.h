#pragma once

#include "platform/app/UIScreen.h"

#include <vector>

namespace platform::app {

class UIView;

enum class UITouchPhase { Began, Moved, Ended, Cancelled };

// One finger on the screen. The same object stands for the finger from its press to its release, so
// its address is a stable identity. Locations are in the window's points.
class UITouch {
public:
    UITouch(UIView* view, CGPoint location) : m_view(view), m_location(location) {}

    UITouchPhase phase() const { return m_phase; }
    UIView* view() const { return m_view; }
    // The location in the view's own coordinates (its frame's origin taken off).
    CGPoint locationInView(const UIView* view) const;

    void setPhase(UITouchPhase phase) { m_phase = phase; }
    void setLocation(CGPoint location) { m_location = location; }

private:
    UIView* m_view;
    CGPoint m_location;
    UITouchPhase m_phase = UITouchPhase::Began;
};

// The touches of one delivery, in the order they are enumerated.
using UITouchSet = std::vector<UITouch*>;

// The event the touches belong to; the views of this system do not read it.
struct UIEvent {};

} // namespace platform::app
