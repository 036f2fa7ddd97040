#pragma once

#include "platform/app/UIView.h"

#include <string>

namespace platform::app {
class UITextField;
}

namespace platform::ui {

class UIViewController;

// What a user does to a view tree, for tests and scripted runs: the same deliveries the platform
// makes, so the views' own handling runs.

// A finger pressed and lifted at the point (in the root's coordinates): the deepest visible view that
// takes touches there gets the touch. False when no view took it.
bool Tap(app::UIView& root, app::CGPoint point);
// The tapped view's centre, found by tag below the root. False when no view has the tag.
bool TapTag(app::UIView& root, int tag);
// Focuses the field and types the characters into it. False when the field does not take focus.
bool Type(app::UITextField& field, const std::string& characters);
// The device turns: the controller is asked whether it follows. Its answer.
bool Rotate(UIViewController& controller, int orientation);

} // namespace platform::ui
