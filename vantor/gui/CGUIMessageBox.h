#pragma once

#include "vantor/gui/CGUIWindow.h"

namespace vantor::gui {

class IGUIStaticText;

// Which buttons a message box shows.
enum E_GUI_MESSAGEBOX_FLAG : int32_t {
    GUI_MESSAGEBOX_FLAG_OK = 1,
    GUI_MESSAGEBOX_FLAG_CANCEL = 2,
    GUI_MESSAGEBOX_FLAG_YES = 4,
    GUI_MESSAGEBOX_FLAG_NO = 8,
};

// The message box (element type "messageBox"): a window showing a word-wrapped message over a centred row of up
// to four buttons (OK, Cancel, Yes, No). It lays itself out from the skin's sizes, centred vertically in its
// parent, and tells the parent the answer (GUI_EVENT_MESSAGEBOX_...) before removing itself. Return, Y and N
// press OK, Yes and No, Escape Cancel (or the close button); the answer comes with the key's release.
class CGUIMessageBox : public CGUIWindow {
public:
    static constexpr int32_t kKeyN = 23;
    static constexpr int32_t kKeyY = 34;
    static constexpr int32_t kKeyEscape = 52;
    static constexpr int32_t kKeyReturn = 55;

    CGUIMessageBox(IGUIEnvironment* environment, const wchar_t* caption, const wchar_t* text, int32_t flags,
                   IGUIElement* parent, int32_t id, const core::rect<int32_t>& rectangle);
    ~CGUIMessageBox() override;

    bool OnEvent(bkf::CoreEvent::DataType& event) override;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;

    const Ptr<IGUIButton>& getOkButton() const { return OkButton; }
    const Ptr<IGUIButton>& getCancelButton() const { return CancelButton; }
    const Ptr<IGUIButton>& getYesButton() const { return YesButton; }
    const Ptr<IGUIButton>& getNoButton() const { return NoButton; }

private:
    void refreshControls();
    // Tells the parent and removes the box.
    bool answer(int32_t kind);

    Ptr<IGUIButton> OkButton;
    Ptr<IGUIButton> CancelButton;
    Ptr<IGUIButton> YesButton;
    Ptr<IGUIButton> NoButton;
    Ptr<IGUIStaticText> StaticText;
    int32_t Flags;
    core::stringw MessageText;
    bool Pressed = false;
};

} // namespace vantor::gui
