#pragma once

#include "platform/app/UIView.h"
#include "platform/ui/UILabel.h"

#include <string>
#include <vector>

namespace platform::ui {

enum class UILineBreakMode { WordWrap = 0, CharacterWrap = 1, Clip = 2, HeadTruncation = 3, TailTruncation = 4 };

// One drawing step of a view that draws itself: an image (by its resource name) in a rectangle, or a
// line of text in a rectangle with its font, colour, line-break mode and alignment. The text is kept as
// it would show once fitted to the rectangle.
struct DrawCommand {
    enum class Kind { Image, Text };
    Kind kind = Kind::Image;
    std::string imageName;
    app::CGRect rect{};
    std::string text;
    UIFont font;
    app::UIColor colour{};
    UILineBreakMode lineBreak = UILineBreakMode::WordWrap;
    UITextAlignment alignment = UITextAlignment::Left;
};

// A view that draws its own contents (drawRect). Nothing is painted here: the drawing is recorded as a
// display list, made again whenever the view is marked for display, which tests and the tree dump read.
// Main thread only.
class UIDrawnView : public app::UIView {
public:
    // Records the drawing again (drawRect on an emptied list).
    void setNeedsDisplay();
    const std::vector<DrawCommand>& displayList() const { return m_displayList; }

    std::string describeContents() const override;

protected:
    virtual void drawRect(const app::CGRect& rect) = 0;
    void drawImage(const std::string& imageName, const app::CGRect& rect);
    // The text fitted to the rectangle's width with the line-break mode (tail truncation cuts its end),
    // measured with the current text metrics.
    void drawText(const std::string& text, const app::CGRect& rect, const UIFont& font, const app::UIColor& colour,
                  UILineBreakMode lineBreak, UITextAlignment alignment);

private:
    std::vector<DrawCommand> m_displayList;
};

} // namespace platform::ui
