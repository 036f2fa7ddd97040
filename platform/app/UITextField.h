#pragma once

#include "platform/app/UIView.h"

#include <cstdint>
#include <string>

namespace platform::app {

class UITextField;

// Asked by a text field whether it may start editing and what the return key does.
class UITextFieldDelegate {
public:
    virtual ~UITextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(UITextField&) { return true; }
    virtual bool textFieldShouldReturn(UITextField&) { return true; }
    // Asked before typed characters go into the text; false keeps them out.
    virtual bool textFieldShouldChangeCharacters(UITextField&, const std::string& replacement) {
        (void)replacement;
        return true;
    }
    // Editing has ended: the field gave up the keyboard.
    virtual void textFieldDidEndEditing(UITextField&) {}
};

// A one-line text field with the platform's keyboard. The field that is the first responder takes
// what the user types: here the input script's "type" step, character by character; each change
// posts the text-change notification (platform::net::NotificationCenter) with the field as the
// object. The text is UTF-8. Main thread only; the delegate is not owned.
class UITextField : public UIView {
public:
    static constexpr const char* kTextDidChangeNotification = "UITextFieldTextDidChangeNotification";

    ~UITextField() override;

    const std::string& text() const { return m_text; }
    const char* className() const override { return "UITextField"; }
    // A secure field shows one bullet per byte, never its text.
    std::string describeContents() const override {
        return "text=\"" + (m_secure ? std::string(m_text.size(), '*') : m_text) + "\"";
    }
    // Sets the text without a notification, as the platform does.
    void setText(const std::string& text) { m_text = text; }
    UITextFieldDelegate* delegate() const { return m_delegate; }
    void setDelegate(UITextFieldDelegate* delegate) { m_delegate = delegate; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }

    // Appearance and keyboard settings, kept as the game makes them.
    bool isSecureTextEntry() const { return m_secure; }
    void setSecureTextEntry(bool secure) { m_secure = secure; }
    int borderStyle = 0;
    int keyboardType = 0;
    int autocapitalizationType = 2;
    int autocorrectionType = 0;
    int clearButtonMode = 0;
    uint32_t textColor = 0xFF000000u;
    bool clearsOnBeginEditing = false;

    // Becomes the field that takes the keyboard, when its delegate agrees and it is enabled.
    bool becomeFirstResponder();
    // The keyboard goes: editing ends, and the delegate hears it.
    bool resignFirstResponder();
    bool isEditing() const { return s_firstResponder == this; }
    // The field that takes the keyboard, or null.
    static UITextField* firstResponder() { return s_firstResponder; }

    // A field turned about its centre (as the game turns its fields with the screen) takes touches where it
    // shows: the point is turned back before it is compared with the field's size.
    bool pointInside(CGPoint point) const override;
    // A finger lifted on an enabled field starts editing it (the field edited before gives the keyboard up), as on
    // the device; the field's touches go no further.
    void touchesBegan(const UITouchSet& touches, const UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, const UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, const UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, const UIEvent* event) override;

    // The keyboard: a character (UTF-8) is added at the end when the delegate lets it, the last character is removed, the return
    // key asks the delegate.
    void insertText(const std::string& characters);
    void deleteBackward();
    void pressReturn();

private:
    void textChanged();

    static UITextField* s_firstResponder;

    std::string m_text;
    UITextFieldDelegate* m_delegate = nullptr;
    bool m_enabled = true;
    bool m_secure = false;
};

} // namespace platform::app
