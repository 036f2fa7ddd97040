/*
 * Builds the text field that stands for one recipient, already sized, coloured and tied to its
 * delegate, so the caller has only to place it and add it to a view.
 */
#include "social/KelvoRecipientToken.h"

namespace {

constexpr float kTokenHeight = 25.0f;
// White text on red 0.36, green 0.47, blue 0.73.
constexpr platform::app::UIColor kTokenColour{0.36f, 0.47f, 0.73f, 1.0f};
// All four bytes are full, so this is opaque white whichever order the channels are read in.
constexpr uint32_t kWhiteText = 0xFFFFFFFFu;

} // namespace

std::shared_ptr<platform::app::UITextField> MakeKelvoRecipientToken(const std::string& text, int width,
                                                                    platform::app::UITextFieldDelegate* delegate) {
    auto token = std::make_shared<platform::app::UITextField>();
    token->initWithFrame({0.0f, 0.0f, static_cast<float>(width), kTokenHeight});
    token->setText(text);
    token->setBackgroundColor(kTokenColour);
    token->textColor = kWhiteText;
    token->autocorrectionType = 1; // off
    token->setDelegate(delegate);
    return token;
}
