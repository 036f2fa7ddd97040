#pragma once

#include "vantor/core/stringc.h"
#include "vantor/gui/IGUIFont.h"
#include "vantor/gui/IGUIStaticText.h"

#include <vector>

namespace vantor::gui {

// The static text widget. With word wrap, the caption is broken into Lines whenever the text, the width, the
// font or the flag change: at blanks, hyphens (which stay at the end of their line) and line breaks ("\r\n"
// folds into one, the "\n" taken out of the caption); a word wider than the element keeps a line of its own.
class CGUIStaticText : public IGUIStaticText {
public:
    CGUIStaticText(const wchar_t* text, bool border, IGUIEnvironment* environment, IGUIElement* parent, int32_t id,
                   const core::rect<int32_t>& rectangle, bool background);

    void setOverrideFont(const Ptr<IGUIFont>& font) override;
    Ptr<IGUIFont> getOverrideFont() const override { return OverrideFont; }
    void setOverrideColor(video::SColor color) override;
    video::SColor getOverrideColor() const override { return OverrideColor; }
    void enableOverrideColor(bool enable) override { OverrideColorEnabled = enable; }
    bool isOverrideColorEnabled() const override { return OverrideColorEnabled; }
    void setBackgroundColor(video::SColor color) override;
    void setDrawBackground(bool draw) override { Background = draw; }
    void setDrawBorder(bool draw) override { Border = draw; }
    void setTextAlignment(E_GUI_ALIGNMENT horizontal, E_GUI_ALIGNMENT vertical) override;
    void setWordWrap(bool enable) override;
    bool isWordWrapEnabled() const override { return WordWrap; }
    int32_t getTextHeight() const override;
    int32_t getTextWidth() const override;

    void updateAbsoluteRect() override;
    void draw() override;
    void setCaption(const wchar_t* text) override;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;

    // The lines of the last word-wrap layout, for inspection.
    const std::vector<core::stringw>& getLines() const { return Lines; }

private:
    // The override font, else the skin's default font; null without either.
    Ptr<IGUIFont> currentFont() const;
    // The height of one line: "A" and the font's kerning height.
    static int32_t lineHeight(const IGUIFont& font);
    void breakText();

    std::vector<core::stringw> Lines;
    bool Border;
    E_GUI_ALIGNMENT HTextAlign = EGUIA_UPPERLEFT;
    E_GUI_ALIGNMENT VTextAlign = EGUIA_UPPERLEFT;
    bool OverrideColorEnabled = false;
    bool WordWrap = false;
    bool Background;
    video::SColor OverrideColor{255, 255, 255, 101};
    video::SColor BackgroundColor{210, 210, 210, 101};
    Ptr<IGUIFont> OverrideFont;
    Ptr<IGUIFont> LayoutFont;
};

} // namespace vantor::gui
