/*
 * Handles focus and editing for text fields, with one static pointer naming the field being
 * edited. A finished touch resigns the previous field, then asks this one's delegate before taking
 * the pointer. Inserting and deleting pass through textChanged, which posts the notification after
 * the text is updated.
 */
#include "platform/app/UITextField.h"

#include "platform/net/NotificationCenter.h"

#include <cmath>

namespace platform::app {

UITextField* UITextField::s_firstResponder = nullptr;

UITextField::~UITextField() {
    // Keeps the shared pointer from outliving the field it names.
    if (s_firstResponder == this) {
        s_firstResponder = nullptr;
    }
}

bool UITextField::becomeFirstResponder() {
    if (!m_enabled || (m_delegate != nullptr && !m_delegate->textFieldShouldBeginEditing(*this))) {
        return false;
    }
    s_firstResponder = this;
    if (clearsOnBeginEditing) {
        m_text.clear();
    }
    return true;
}

// Undoes the field's transform about its centre, so a turned field is hit where it appears. For a
// 100 x 20 field with a=0, b=1, c=-1, d=0 and no translation, the point (50, 40) maps back to (80,
// 10), which is inside.
bool UITextField::pointInside(CGPoint point) const {
    const CGAffineTransform& turn = transform();
    const float determinant = turn.a * turn.d - turn.b * turn.c;
    // A determinant near zero means the field is flattened to a line or point: there is no inverse
    // to divide by and nothing to hit.
    if (std::fabs(determinant) < 1e-6f) {
        return false;
    }
    const CGRect size = frame();
    const float x = point.x - size.width / 2.0f - turn.tx;
    const float y = point.y - size.height / 2.0f - turn.ty;
    const CGPoint unturned{(turn.d * x - turn.c * y) / determinant + size.width / 2.0f,
                           (-turn.b * x + turn.a * y) / determinant + size.height / 2.0f};
    return UIView::pointInside(unturned);
}

void UITextField::touchesBegan(const UITouchSet&, const UIEvent*) {}

void UITextField::touchesMoved(const UITouchSet&, const UIEvent*) {}

void UITextField::touchesEnded(const UITouchSet&, const UIEvent*) {
    // A tap on the field already being edited stops here, so clearsOnBeginEditing does not wipe
    // what was typed.
    if (s_firstResponder == this || !m_enabled) {
        return;
    }
    // The field edited so far gives the keyboard up first.
    if (s_firstResponder != nullptr) {
        s_firstResponder->resignFirstResponder();
    }
    becomeFirstResponder();
}

void UITextField::touchesCancelled(const UITouchSet&, const UIEvent*) {}

bool UITextField::resignFirstResponder() {
    if (s_firstResponder != this) {
        // A field that is not being edited counts as resigned, and its delegate hears nothing.
        return true;
    }
    // Cleared first: a delegate that resigns the field again while it hears the end changes nothing.
    s_firstResponder = nullptr;
    if (m_delegate != nullptr) {
        m_delegate->textFieldDidEndEditing(*this);
    }
    return true;
}

void UITextField::insertText(const std::string& characters) {
    if (!m_enabled || (m_delegate != nullptr && !m_delegate->textFieldShouldChangeCharacters(*this, characters))) {
        return;
    }
    m_text += characters;
    textChanged();
}

void UITextField::deleteBackward() {
    if (!m_enabled || m_text.empty()) {
        return;
    }
    // One character: the last lead byte and its continuation bytes.
    std::size_t end = m_text.size() - 1;
    // UTF-8 continuation bytes have the top bits 10. In "aé" (61 C3 A9) the index moves from A9 to
    // C3, and erasing from there leaves "a".
    while (end > 0 && (static_cast<unsigned char>(m_text[end]) & 0xC0) == 0x80) {
        --end;
    }
    m_text.erase(end);
    textChanged();
}

void UITextField::pressReturn() {
    if (m_delegate != nullptr) {
        m_delegate->textFieldShouldReturn(*this);
    }
}

void UITextField::textChanged() {
    net::NotificationCenter::defaultCenter().postNotification(kTextDidChangeNotification, this);
}

} // namespace platform::app
