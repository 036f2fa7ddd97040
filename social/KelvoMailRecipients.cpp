// The e-mail composer's recipient strip: tokens flowing in rows from after " To: ", the typing
// field for a hand-typed address, the add-contact button on the first row, and removal by a tap.
#include "social/KelvoMailComposer.h"

#include "social/KelvoPeople.h"
#include "social/KelvoRecipientToken.h"
#include "social/KelvoTextMeasure.h"

#include <algorithm>

namespace {

constexpr int kMailRowStep = 30;
// Wrapped rows start further left than the first, which has the caption before it.
constexpr int kMailWrappedRowX = 8;
constexpr int kMailTokenGap = 5;
constexpr int kMailTypingWidth = 30;
constexpr float kMailTokenHeight = 25.0f;
// The characters that end a typed address.
constexpr const char* kAddressSeparators = " ;,";

} // namespace

// The values fill StripGeometry by position, so their order has to follow the struct's. On the
// phone the grown height equals the normal 65, because that strip scrolls instead of growing; on
// the pad it goes from 70 to 100.
template <class Build>
typename KelvoMailComposer<Build>::StripGeometry KelvoMailComposer<Build>::StripGeometryFor(bool portrait) {
    if constexpr (Build::kIsPad) {
        const float width = portrait ? 768.0f : 1024.0f;
        return {{0.0f, 50.0f, width, 70.0f},
                {0.0f, 12.0f, 40.0f, 20.0f},
                {portrait ? 738.0f : 994.0f, 10.0f, 25.0f, 25.0f},
                40,
                10,
                portrait ? 740 : 998,
                100.0f};
    } else {
        (void)portrait;
        return {{0.0f, 50.0f, 320.0f, 65.0f}, {0.0f, 8.0f, 40.0f, 20.0f}, {295.0f, 6.0f, 25.0f, 25.0f}, 40, 6, 290,
                65.0f};
    }
}

// Whether a token of this width still ends on the cursor's row. The phone's limit lies just left
// of the add button at 295: from x 40, a width of 254 ends at 294 and stays, 255 wraps. The pad's
// limit is exclusive: in portrait, from 40, 699 stays and 700 wraps.
template <class Build> bool KelvoMailComposer<Build>::staysOnRow(int width) const {
    if constexpr (Build::kIsPad) {
        return m_cursorX + width < StripGeometryFor(m_isPortrait).widestToken;
    } else {
        return m_cursorX + width <= 294;
    }
}

// Moves the token to the cursor and the cursor past it. Three phone tokens 100 wide, starting at
// (40, 6), go to x 40 and 145 and then, as 250 + 100 passes 294, to (8, 36). The width is not
// tested again after a wrap, so a token too wide for a row still gets a place.
template <class Build> void KelvoMailComposer<Build>::placeToken(platform::app::UITextField& token) {
    const int width = static_cast<int>(token.frame().width);
    if (!staysOnRow(width)) {
        m_cursorX = kMailWrappedRowX;
        m_cursorY += kMailRowStep;
    }
    token.initWithFrame({static_cast<float>(m_cursorX), static_cast<float>(m_cursorY), token.frame().width,
                         token.frame().height});
    m_cursorX += width + kMailTokenGap;
}

// Appends only the token. The caller has to append the matching person to m_recipientsNamesArray,
// because the two arrays belong together by index. The token is made with this composer as its
// delegate, which is how a tap on it reaches textFieldShouldBeginEditing.
template <class Build> void KelvoMailComposer<Build>::addTextFieldWithString(const std::string& text) {
    view();
    const int widest = StripGeometryFor(m_isPortrait).widestToken;
    auto token = MakeKelvoRecipientToken(text, KelvoTokenWidth(text, static_cast<float>(widest), widest), this);
    m_recipientsTextFieldsArray.push_back(token);
    addTextFieldToView(token);
}

template <class Build>
void KelvoMailComposer<Build>::addTextFieldToView(const std::shared_ptr<platform::app::UITextField>& token) {
    placeToken(*token);
    m_mailScrollView->addSubview(token);
    KelvoRecipientStrip<Build>& strip = *m_mailScrollView;
    const platform::app::CGRect frame = strip.frame();
    // The bottom of the cursor's row. On the pad, rows start at 10, 40, 70 and 100: the third
    // needs 100 and grows the strip without scrolling, the fourth needs 130 and scrolls over a
    // content of 160. On the phone the second row, at 36, needs 66 of 65 and already scrolls.
    const int used = m_cursorY + kMailRowStep;
    if constexpr (Build::kIsPad) {
        if (used > frame.height) {
            strip.initWithFrame({frame.x, frame.y, frame.width, StripGeometryFor(m_isPortrait).grownHeight});
            const bool scrolls = used > 100;
            strip.setScrollEnabled(scrolls);
            strip.setContentSize({frame.width, static_cast<float>(scrolls ? m_cursorY + 60 : used)});
        }
    } else {
        if (used > frame.height) {
            strip.setScrollEnabled(true);
            strip.setContentSize({frame.width, static_cast<float>(m_cursorY + 60)});
        }
    }
    addAddFriendButtonToView();
}

// Starts again from the strip's first size and cursor, so that the strip also shrinks after a
// token is removed. The typing field is not moved, as it is not in the array.
template <class Build> void KelvoMailComposer<Build>::refreshRecipientsList() {
    view();
    const StripGeometry geometry = StripGeometryFor(m_isPortrait);
    KelvoRecipientStrip<Build>& strip = *m_mailScrollView;
    m_cursorX = geometry.firstX;
    m_cursorY = geometry.firstY;
    strip.setScrollEnabled(false);
    strip.initWithFrame(geometry.frame);
    strip.setContentSize({geometry.frame.width, geometry.frame.height});
    for (const auto& token : m_recipientsTextFieldsArray) {
        token->removeFromSuperview();
        placeToken(*token);
        strip.addSubview(token);
    }
    if constexpr (Build::kIsPad) {
        // One row more than addTextFieldToView counts, which leaves an empty row under the tokens:
        // with the cursor at 40 this is 100 and the strip grows, at 70 it is 130 and the strip
        // scrolls.
        const int used = m_cursorY + 60;
        if (used > geometry.frame.height) {
            strip.initWithFrame({geometry.frame.x, geometry.frame.y, geometry.frame.width, geometry.grownHeight});
            const bool scrolls = used > 100;
            strip.setScrollEnabled(scrolls);
            strip.setContentSize({geometry.frame.width, static_cast<float>(scrolls ? m_cursorY + 90 : used)});
        }
    } else {
        if (m_cursorY + kMailRowStep > geometry.frame.height) {
            strip.setScrollEnabled(true);
            strip.setContentSize({geometry.frame.width, static_cast<float>(m_cursorY + 60)});
        }
    }
    addAddFriendButtonToView();
}

template <class Build> void KelvoMailComposer<Build>::addAddFriendButtonToView() {
    // Always on the first row, above the tokens.
    const StripGeometry geometry = StripGeometryFor(m_isPortrait);
    // Taking a view out and adding it again puts it above its siblings; without this, a token
    // added later could cover the button. The touch area goes on last and so lies over the button
    // too. Only the y is set anew; the x stays from layOutFrames.
    m_openAddressBookButton->removeFromSuperview();
    const platform::app::CGRect button = m_openAddressBookButton->frame();
    m_openAddressBookButton->initWithFrame({button.x, geometry.addButton.y, button.width, button.height});
    m_mailScrollView->addSubview(m_openAddressBookButton);
    m_addButtonTouchArea->removeFromSuperview();
    const platform::app::CGRect area = m_addButtonTouchArea->frame();
    m_addButtonTouchArea->initWithFrame({button.x - 7.0f, geometry.addButton.y - 7.0f, area.width, area.height});
    m_mailScrollView->addSubview(m_addButtonTouchArea);
}

template <class Build> void KelvoMailComposer<Build>::addSelectedMails(const std::vector<Person>& picks) {
    for (const Person& person : picks) {
        // Person and token are appended together to keep the arrays' indexes equal. Nobody is
        // checked for being on the strip already, so a person picked in two openings of the picker
        // appears twice.
        m_recipientsNamesArray.push_back(person);
        addTextFieldWithString(KelvoDisplayName(*person));
    }
}

template <class Build> bool KelvoMailComposer<Build>::startAddMail() {
    view();
    if (m_textFieldForEdit->isEditing()) {
        m_textFieldForEdit->resignFirstResponder();
        return false;
    }
    addTextFieldForEditing();
    return true;
}

// One field serves all entries. textFieldDidEndEditing leaves the text in it, so it is emptied
// here first.
template <class Build> void KelvoMailComposer<Build>::addTextFieldForEditing() {
    platform::app::UITextField& field = *m_textFieldForEdit;
    field.setText("");
    field.setBackgroundColor(platform::app::UIColor::clearColor());
    field.textColor = 0xFF000000u;
    field.autocorrectionType = 1; // off
    field.keyboardType = 7;       // the e-mail address keyboard
    field.setDelegate(this);
    // At the cursor when it fits the row, else at the start of the next; the cursor stays.
    const bool fits = staysOnRow(kMailTypingWidth);
    // On the phone, x 264 + 30 = 294 still fits; from 265 on, the field goes to x 8 of the next
    // row.
    field.initWithFrame({static_cast<float>(fits ? m_cursorX : kMailWrappedRowX),
                         static_cast<float>(fits ? m_cursorY : m_cursorY + kMailRowStep),
                         static_cast<float>(kMailTypingWidth), kMailTokenHeight});
    m_mailScrollView->addSubview(m_textFieldForEdit);
    field.becomeFirstResponder();
}

// Runs on each text change and fits the field to its text, up to the room left. On the phone with
// the cursor at 145 that room is 145. At 270 only 20 are left and the minimum of 30 would reach
// 300, so the field stands on the next row and may take 290.
template <class Build> void KelvoMailComposer<Build>::resizeTypingField() {
    platform::app::UITextField& field = *m_textFieldForEdit;
    const int widest = StripGeometryFor(m_isPortrait).widestToken;
    int space = 0;
    if constexpr (Build::kIsPad) {
        space = std::max(widest - m_cursorX - kMailTokenGap, kMailTypingWidth);
        if (m_cursorX + space > widest) {
            space = widest - kMailTokenGap;
        }
    } else {
        space = std::max(widest - m_cursorX, kMailTypingWidth);
        if (m_cursorX + space >= 296) {
            space = widest;
        }
    }
    const int width = std::min(KelvoTokenWidth(field.text(), static_cast<float>(widest), widest), space);
    const platform::app::CGRect frame = field.frame();
    field.initWithFrame({frame.x, frame.y, static_cast<float>(width), kMailTokenHeight});
}

// Does nothing when the field is already off the strip and idle, so callers need not check. Ending
// the edit leads to textFieldDidEndEditing, which calls this again; the field has left the strip
// by then.
template <class Build> void KelvoMailComposer<Build>::takeTypingFieldOff() {
    if (!m_textFieldForEdit) {
        return;
    }
    if (m_textFieldForEdit->superview() != nullptr) {
        m_textFieldForEdit->removeFromSuperview();
    }
    // Off the screen, the field's edit is over (what it holds becomes a recipient).
    if (m_textFieldForEdit->isEditing()) {
        m_textFieldForEdit->resignFirstResponder();
    }
}

// The typing field and the tokens share this delegate. Tokens are refused the keyboard: the
// question whether one may be edited serves as its tap.
template <class Build> bool KelvoMailComposer<Build>::textFieldShouldBeginEditing(platform::app::UITextField& field) {
    if (&field == m_textFieldForEdit.get()) {
        return true;
    }
    const auto found = std::find_if(m_recipientsTextFieldsArray.begin(), m_recipientsTextFieldsArray.end(),
                                    [&field](const auto& token) { return token.get() == &field; });
    if (found == m_recipientsTextFieldsArray.end()) {
        return false;
    }
    // A tapped token is removed, with its recipient; a running entry ends first (it may append a
    // token, after this one).
    const auto index = found - m_recipientsTextFieldsArray.begin();
    // The entry's token may make the array reallocate and leave the iterator found dangling; the
    // index stays right, since the new token goes to the end.
    if (m_textFieldForEdit->isEditing()) {
        m_textFieldForEdit->resignFirstResponder();
    }
    takeTypingFieldOff();
    // Keeps the token alive after the erase, as field refers to it and its own delegate call is
    // still running.
    std::shared_ptr<platform::app::UITextField> token = m_recipientsTextFieldsArray[index];
    token->removeFromSuperview();
    m_recipientsTextFieldsArray.erase(m_recipientsTextFieldsArray.begin() + index);
    m_recipientsNamesArray.erase(m_recipientsNamesArray.begin() + index);
    refreshRecipientsList();
    return false;
}

template <class Build> bool KelvoMailComposer<Build>::textFieldShouldReturn(platform::app::UITextField& field) {
    field.resignFirstResponder();
    return true;
}

template <class Build>
bool KelvoMailComposer<Build>::textFieldShouldChangeCharacters(platform::app::UITextField& field,
                                                              const std::string& replacement) {
    // Only a single typed byte is tested. Deleting gives an empty replacement and passes, and
    // pasted text such as "a;b" goes in whole, with its separator.
    if (&field != m_textFieldForEdit.get() || replacement.size() != 1 ||
        std::string_view(kAddressSeparators).find(replacement[0]) == std::string_view::npos) {
        return true;
    }
    // A separator ends the address without going into it.
    field.resignFirstResponder();
    return false;
}

// Return, a separator, a tap on the strip, Send and the opening picker all end the entry through
// here. Text that is not empty becomes a recipient just as typed, without a check of its form;
// callers that want none empty the field first, as reinit and cancelSendMail do.
template <class Build> void KelvoMailComposer<Build>::textFieldDidEndEditing(platform::app::UITextField& field) {
    if (&field != m_textFieldForEdit.get()) {
        return;
    }
    takeTypingFieldOff();
    const std::string typed = field.text();
    if (!typed.empty()) {
        m_recipientsNamesArray.push_back(KelvoTypedAddressPerson(typed));
        addTextFieldWithString(typed);
        refreshRecipientsList();
    }
}

// The strip's operations of both builds (the rest of the class is instantiated with the screen).
template KelvoMailComposer<KelvoPhoneBuild>::StripGeometry KelvoMailComposer<KelvoPhoneBuild>::StripGeometryFor(bool);
template bool KelvoMailComposer<KelvoPhoneBuild>::staysOnRow(int) const;
template void KelvoMailComposer<KelvoPhoneBuild>::placeToken(platform::app::UITextField&);
template void KelvoMailComposer<KelvoPhoneBuild>::addTextFieldWithString(const std::string&);
template void KelvoMailComposer<KelvoPhoneBuild>::addTextFieldToView(const std::shared_ptr<platform::app::UITextField>&);
template void KelvoMailComposer<KelvoPhoneBuild>::refreshRecipientsList();
template void KelvoMailComposer<KelvoPhoneBuild>::addAddFriendButtonToView();
template void KelvoMailComposer<KelvoPhoneBuild>::addSelectedMails(const std::vector<KelvoMailComposer<KelvoPhoneBuild>::Person>&);
template bool KelvoMailComposer<KelvoPhoneBuild>::startAddMail();
template void KelvoMailComposer<KelvoPhoneBuild>::addTextFieldForEditing();
template void KelvoMailComposer<KelvoPhoneBuild>::resizeTypingField();
template void KelvoMailComposer<KelvoPhoneBuild>::takeTypingFieldOff();
// The overrides are listed as well: the class's virtual table refers to them, and
// KelvoMailComposer.cpp, which instantiates the class, cannot see these bodies.
template bool KelvoMailComposer<KelvoPhoneBuild>::textFieldShouldBeginEditing(platform::app::UITextField&);
template bool KelvoMailComposer<KelvoPhoneBuild>::textFieldShouldReturn(platform::app::UITextField&);
template bool KelvoMailComposer<KelvoPhoneBuild>::textFieldShouldChangeCharacters(platform::app::UITextField&, const std::string&);
template void KelvoMailComposer<KelvoPhoneBuild>::textFieldDidEndEditing(platform::app::UITextField&);
// The pad's list has to match the phone's; a member used in KelvoMailComposer.cpp but left out
// here can fail to link.
template KelvoMailComposer<KelvoPadBuild>::StripGeometry KelvoMailComposer<KelvoPadBuild>::StripGeometryFor(bool);
template bool KelvoMailComposer<KelvoPadBuild>::staysOnRow(int) const;
template void KelvoMailComposer<KelvoPadBuild>::placeToken(platform::app::UITextField&);
template void KelvoMailComposer<KelvoPadBuild>::addTextFieldWithString(const std::string&);
template void KelvoMailComposer<KelvoPadBuild>::addTextFieldToView(const std::shared_ptr<platform::app::UITextField>&);
template void KelvoMailComposer<KelvoPadBuild>::refreshRecipientsList();
template void KelvoMailComposer<KelvoPadBuild>::addAddFriendButtonToView();
template void KelvoMailComposer<KelvoPadBuild>::addSelectedMails(const std::vector<KelvoMailComposer<KelvoPadBuild>::Person>&);
template bool KelvoMailComposer<KelvoPadBuild>::startAddMail();
template void KelvoMailComposer<KelvoPadBuild>::addTextFieldForEditing();
template void KelvoMailComposer<KelvoPadBuild>::resizeTypingField();
template void KelvoMailComposer<KelvoPadBuild>::takeTypingFieldOff();
template bool KelvoMailComposer<KelvoPadBuild>::textFieldShouldBeginEditing(platform::app::UITextField&);
template bool KelvoMailComposer<KelvoPadBuild>::textFieldShouldReturn(platform::app::UITextField&);
template bool KelvoMailComposer<KelvoPadBuild>::textFieldShouldChangeCharacters(platform::app::UITextField&, const std::string&);
template void KelvoMailComposer<KelvoPadBuild>::textFieldDidEndEditing(platform::app::UITextField&);
