/*
 * Records what a view draws as a list of commands instead of painting it. Marking the view for
 * display empties the list and runs the subclass's drawRect at once, and its drawImage and
 * drawText calls append in drawing order. Text is fitted when it is recorded, so a later change of
 * frame or text metrics shows only after the view is marked again.
 */
#include "platform/ui/UIDrawnView.h"

#include "platform/ui/TextMetrics.h"

#include <cstdio>

namespace platform::ui {

namespace {

std::string RectText(const app::CGRect& rect) {
    char text[96];
    std::snprintf(text, sizeof(text), "(%g, %g, %g, %g)", rect.x, rect.y, rect.width, rect.height);
    return text;
}

} // namespace

void UIDrawnView::setNeedsDisplay() {
    m_displayList.clear();
    // The rectangle is in the view's own coordinates, so its origin is 0, 0 wherever the frame
    // lies.
    drawRect(app::CGRect{0.0f, 0.0f, frame().width, frame().height});
}

void UIDrawnView::drawImage(const std::string& imageName, const app::CGRect& rect) {
    DrawCommand command;
    command.kind = DrawCommand::Kind::Image;
    command.imageName = imageName;
    command.rect = rect;
    m_displayList.push_back(std::move(command));
}

void UIDrawnView::drawText(const std::string& text, const app::CGRect& rect, const UIFont& font,
                           const app::UIColor& colour, UILineBreakMode lineBreak, UITextAlignment alignment) {
    DrawCommand command;
    command.kind = DrawCommand::Kind::Text;
    command.rect = rect;
    // Only tail truncation changes the text; the other modes keep it whole and just record the
    // mode.
    command.text = lineBreak == UILineBreakMode::TailTruncation
                       ? TruncateTail(text, font, rect.width, *CurrentTextMetrics())
                       : text;
    command.font = font;
    command.colour = colour;
    command.lineBreak = lineBreak;
    command.alignment = alignment;
    m_displayList.push_back(std::move(command));
}

std::string UIDrawnView::describeContents() const {
    std::string text;
    for (const DrawCommand& command : m_displayList) {
        text += text.empty() ? "" : " ";
        if (command.kind == DrawCommand::Kind::Image) {
            text += "image=" + command.imageName + RectText(command.rect);
        } else {
            char font[32];
            // Weight and size run together, as in "bold12" or "plain10.5".
            std::snprintf(font, sizeof(font), "%s%g", command.font.bold ? "bold" : "plain", command.font.size);
            text += "text=\"" + command.text + "\"" + RectText(command.rect) + font;
        }
    }
    return text;
}

} // namespace platform::ui
