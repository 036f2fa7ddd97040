#pragma once

#include "platform/ui/UILabel.h"

#include <memory>
#include <string>

namespace platform::ui {

// How wide a line of text is in a font, in points: what views that draw their own text measure with,
// to fit it into a rectangle. The program measures with FreeType on DejaVu Sans (bold for the bold system
// font); tests may put a fixed-advance stand-in in its place. Any thread.
class TextMetrics {
public:
    virtual ~TextMetrics() = default;
    // The advance of the whole line (UTF-8).
    virtual float widthOf(const std::string& text, const UIFont& font) const = 0;
};

// DejaVu Sans (regular or bold) measured with FreeType at the font's size. A font file that cannot be
// read measures every text as 0 wide (and is logged once).
std::unique_ptr<TextMetrics> MakeFreeTypeTextMetrics();

// Every character (UTF-8 code point) advances the font's size times the ratio.
class FixedAdvanceTextMetrics final : public TextMetrics {
public:
    explicit FixedAdvanceTextMetrics(float advancePerPoint) : m_advancePerPoint(advancePerPoint) {}
    float widthOf(const std::string& text, const UIFont& font) const override;

private:
    float m_advancePerPoint;
};

// The metrics the views measure with: FreeType's until a test sets others (null gives FreeType's back).
std::shared_ptr<const TextMetrics> CurrentTextMetrics();
void SetTextMetrics(std::shared_ptr<const TextMetrics> metrics);

// The text as it fits the width: whole, or cut at its end with "…" after the characters that fit
// (tail truncation); "" when not even the ellipsis fits.
std::string TruncateTail(const std::string& text, const UIFont& font, float width, const TextMetrics& metrics);

} // namespace platform::ui
