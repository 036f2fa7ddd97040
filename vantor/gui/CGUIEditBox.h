#pragma once

#include "vantor/core/stringc.h"
#include "vantor/gui/IGUIEditBox.h"
#include "vantor/gui/IGUIFont.h"

#include <vector>

namespace vantor {
class ISystemOperator;
}

namespace vantor::gui {

// The edit box widget. The text is broken into Lines (with LineStarts, each line's index in the text) when
// word wrap or multi-line is on; cursor and selection are character indices into the caption. The clipboard
// goes through the environment's operating-system operator; a password box never lets its text out.
class CGUIEditBox : public IGUIEditBox {
public:
    // Key codes and modifier bits of the framework's key records that the box acts on.
    static constexpr int32_t kKeyA = 10;
    static constexpr int32_t kKeyC = 12;
    static constexpr int32_t kKeyV = 31;
    static constexpr int32_t kKeyX = 33;
    static constexpr int32_t kUpKey = 36;
    static constexpr int32_t kRightKey = 37;
    static constexpr int32_t kDownKey = 38;
    static constexpr int32_t kLeftKey = 39;
    static constexpr int32_t kBackspaceKey = 54;
    static constexpr int32_t kReturnKey = 55;
    static constexpr int32_t kDeleteKey = 81;
    static constexpr int32_t kHomeKey = 82;
    static constexpr int32_t kEndKey = 83;
    static constexpr uint32_t kControlBit = 1u << 0;
    static constexpr uint32_t kShiftBit = 1u << 2;
    // The cursor shows for the first half of each period, counted from the last edit or move.
    static constexpr uint32_t kBlinkPeriodMs = 700;
    static constexpr uint32_t kBlinkShownMs = 350;

    CGUIEditBox(const wchar_t* text, bool border, IGUIEnvironment* environment, IGUIElement* parent, int32_t id,
                const core::rect<int32_t>& rectangle);
    ~CGUIEditBox() override;

    void setOverrideFont(const Ptr<IGUIFont>& font) override;
    void setOverrideColor(video::SColor color) override;
    void enableOverrideColor(bool enable) override { OverrideColorEnabled = enable; }
    void setDrawBorder(bool border) override { Border = border; }
    void setTextAlignment(E_GUI_ALIGNMENT horizontal, E_GUI_ALIGNMENT vertical) override;
    void setWordWrap(bool enable) override;
    bool isWordWrapEnabled() const override { return WordWrap; }
    void setMultiLine(bool enable) override { MultiLine = enable; }
    bool isMultiLineEnabled() const override { return MultiLine; }
    void setAutoScroll(bool enable) override { AutoScroll = enable; }
    bool isAutoScrollEnabled() const override { return AutoScroll; }
    void setPasswordBox(bool passwordBox, wchar_t passwordChar = L'*') override;
    bool isPasswordBox() const override { return PasswordBox; }
    core::dimension2d<int32_t> getTextDimension() override;
    void setMaxChars(uint32_t max) override;
    uint32_t getMaxChars() const override { return MaxChars; }

    bool OnEvent(bkf::CoreEvent::DataType& event) override;
    void updateAbsoluteRect() override;
    void draw() override;
    void setCaption(const wchar_t* text) override;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;

    int32_t getCursorPosition() const { return Cursor; }
    // The selection's two ends; equal when nothing is selected, either may be the larger.
    int32_t getSelectionStart() const { return SelectionStart; }
    int32_t getSelectionEnd() const { return SelectionEnd; }
    // The text as broken into lines (empty unless word wrap or multi-line is on).
    const std::vector<core::stringw>& getLines() const { return Lines; }

private:
    bool processKey(const bkf::CoreEvent::DataType& event);
    bool processControlKey(int32_t key, bool shift);
    bool processMouse(const bkf::CoreEvent::DataType& event);
    void inputChar(wchar_t c);
    void sendEnterEvent();
    void moveVertically(int32_t direction, bool shift);

    Ptr<IGUIFont> currentFont() const;
    bool multiLineLayout() const { return WordWrap || MultiLine; }
    // Makes Lines and LineStarts from the caption.
    void breakText();
    // LineRect = the screen rectangle of the line.
    void setTextRect(int32_t line);
    // The number of the last line starting at or before the index.
    int32_t getLineFromPos(int32_t pos) const;
    int32_t getCursorPos(int32_t x, int32_t y);
    // Scrolls so that the cursor stays inside TextArea.
    void calculateScrollPos();
    int32_t textWidth(const IGUIFont& font, const core::stringw& text, size_t count) const;
    void clearSelection() { SelectionStart = SelectionEnd = 0; }
    bool hasSelection() const { return SelectionStart != SelectionEnd; }
    void removeSelection();

    bool Selecting = false;
    bool Border;
    bool OverrideColorEnabled = false;
    int32_t SelectionStart = 0;
    int32_t SelectionEnd = 0;
    video::SColor OverrideColor{255, 255, 255, 101};
    Ptr<IGUIFont> OverrideFont;
    Ptr<IGUIFont> LayoutFont;
    Ptr<ISystemOperator> Operator;
    uint32_t BlinkStart = 0;
    int32_t Cursor = 0;
    int32_t ScrollX = 0;
    int32_t ScrollY = 0;
    uint32_t MaxChars = 0;
    bool WordWrap = false;
    bool MultiLine = false;
    bool AutoScroll = true;
    bool PasswordBox = false;
    wchar_t PasswordChar = L'*';
    E_GUI_ALIGNMENT HTextAlign = EGUIA_UPPERLEFT;
    E_GUI_ALIGNMENT VTextAlign = EGUIA_CENTER;
    std::vector<core::stringw> Lines;
    std::vector<int32_t> LineStarts;
    core::rect<int32_t> LineRect{0, 0, 1, 1};
    core::rect<int32_t> TextArea;
};

} // namespace vantor::gui
