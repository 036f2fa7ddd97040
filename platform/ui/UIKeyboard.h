#pragma once

#include <functional>
#include <string>

namespace platform::ui {

// The keyboard's notifications: a field that becomes the first responder brings the keyboard up
// ("UIKeyboardWillShowNotification"), one that resigns takes it down ("UIKeyboardWillHideNotification").
// Observers hear the name; each has a token to leave with. Main thread only.
namespace UIKeyboard {

inline constexpr const char* kWillShowNotification = "UIKeyboardWillShowNotification";
inline constexpr const char* kWillHideNotification = "UIKeyboardWillHideNotification";

using Observer = std::function<void(const std::string& name)>;
int addObserver(Observer observer);
void removeObserver(int token);
void post(const std::string& name);
// Whether a field holds the keyboard now.
bool isShown();

} // namespace UIKeyboard

} // namespace platform::ui
