#pragma once

#include "platform/app/UITextField.h"

#include <memory>
#include <string>

// A recipient token of the composers' strips: a text field showing the name in white on blue,
// width by width, 25 high, at the origin; its delegate (the composer) removes it when it is tapped.
std::shared_ptr<platform::app::UITextField> MakeKelvoRecipientToken(const std::string& text, int width,
                                                                    platform::app::UITextFieldDelegate* delegate);
