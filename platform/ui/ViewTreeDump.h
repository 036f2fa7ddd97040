#pragma once

#include "platform/app/UIView.h"

#include <string>

namespace platform::ui {

// The view tree as text, one view a line, subviews indented two spaces below their parent in the
// order they were added: class, frame, then what differs from a fresh view (tag, hidden, alpha,
// background, transitions) and the view's own contents. Tests compare trees with it.
std::string DumpViewTree(const app::UIView& root);

// Numbers as the dump writes them: integers without a fraction, others with up to two decimals.
std::string FormatNumber(float value);
std::string FormatColor(const app::UIColor& color);

} // namespace platform::ui
