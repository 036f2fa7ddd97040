#pragma once

#include "platform/app/UIView.h"

#include <string>

namespace platform::app {
class UITextField;
}

namespace platform::ui {

class UIScrollView;
class UIViewController;

// What a user does to a view tree, for tests and scripted runs: the same deliveries the platform
// makes, so the views' own handling runs.

// A finger pressed and lifted at the point (in the root's coordinates): the deepest visible view that
// takes touches there gets the touch. False when no view took it.
bool Tap(app::UIView& root, app::CGPoint point);
// The tapped view's centre, found by tag below the root. False when no view has the tag.
bool TapTag(app::UIView& root, int tag);
// The user follows a link to the path ("/..."), on the host of the page shown, in the front visible web view
// below the root that shows a page. False when there is none.
bool FollowLink(app::UIView& root, const std::string& path);
// Focuses the field and types the characters into it. False when the field does not take focus.
bool Type(app::UITextField& field, const std::string& characters);
// The user presses a button of the oldest alert shown: a button index or title. False when no alert
// is shown or it has no such button.
bool AnswerAlert(const std::string& answer);
// A finger drags the scroll view's contents by the distance. False when it does not scroll.
bool Drag(UIScrollView& view, app::CGPoint distance);
// The device turns: the controller is asked whether it follows. Its answer.
bool Rotate(UIViewController& controller, int orientation);

} // namespace platform::ui
