/*
 * Turns key, pointer and GUI event records into changes of the caption, the cursor and the two
 * selection ends. OnEvent sorts the records to processKey or processMouse, and what they decline
 * goes on to IGUIElement::OnEvent. Keys with the control bit go through processControlKey. An edit
 * is followed by breakText, and a handled key or pointer record by calculateScrollPos; that order
 * matters, because scrolling reads the line starts that breakText makes.
 */
#include "vantor/gui/CGUIEditBox.h"

#include "vantor/GUIEvent.h"
#include "vantor/ISystemOperator.h"
#include "vantor/gui/IGUIEnvironment.h"
#include "vantor/os/Timer.h"

#include <algorithm>
#include <string>

// The edit box's input: keys, the clipboard and the pointer.
namespace vantor::gui {

namespace {

// The clipboard holds narrow text: each character keeps its low 8 bits, and each byte reads back as one.
std::string narrow(const core::stringw& text) {
    std::string out;
    out.reserve(text.size());
    for (const wchar_t c : text) {
        // For example 0x20AC is stored as the byte 0xAC, so a character above 0xFF comes back from
        // a paste as another one.
        out.push_back(static_cast<char>(static_cast<uint32_t>(c) & 0xFFu));
    }
    return out;
}

core::stringw widen(const char* text) {
    core::stringw out;
    for (const char* c = text; *c != '\0'; ++c) {
        // Without the step through unsigned char, a platform with signed char would extend the
        // sign: byte 0xE9 would become a huge wide value instead of 0xE9.
        out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*c)));
    }
    return out;
}

} // namespace

// Takes the ends in either order: with 5 and 2 in "abcdef" it erases "cde", leaves "abf" and puts
// the cursor at 2. The selection ends and Lines still describe the old text afterwards, so the
// callers clear the selection and call breakText.
void CGUIEditBox::removeSelection() {
    const int32_t from = std::min(SelectionStart, SelectionEnd);
    const int32_t to = std::max(SelectionStart, SelectionEnd);
    Caption.erase(static_cast<size_t>(from), static_cast<size_t>(to - from));
    Cursor = from;
}

void CGUIEditBox::inputChar(wchar_t c) {
    if (!isEnabled()) {
        return;
    }
    // Character 0 inserts nothing, and a MaxChars of 0 means no limit.
    if (c != 0 && (MaxChars == 0 || Caption.size() < MaxChars)) {
        if (hasSelection()) {
            removeSelection();
        }
        Caption.insert(static_cast<size_t>(Cursor), 1, c);
        ++Cursor;
        BlinkStart = os::Timer::getTime();
        clearSelection();
    }
    breakText();
}

// The event goes straight to the parent, with this box as Caller; the parent's answer is not used.
void CGUIEditBox::sendEnterEvent() {
    if (Parent == nullptr) {
        return;
    }
    GUIEvent enter;
    enter.Caller = this;
    enter.Element = nullptr;
    enter.EventType = GUI_EVENT_EDITBOX_ENTER;
    bkf::CoreEvent::DataType record = enter.toRecord();
    Parent->OnEvent(record);
}

bool CGUIEditBox::OnEvent(bkf::CoreEvent::DataType& event) {
    if (!isEnabled()) {
        return IGUIElement::OnEvent(event);
    }
    GUIEvent gui;
    if (GUIEvent::fromRecord(event, gui)) {
        // The Caller test leaves the selection alone when another element's loss of focus passes
        // through here. The event still goes on to the base class, whose answer tells the
        // environment whether the focus may move.
        if (gui.EventType == GUI_EVENT_FOCUS_LOST && gui.Caller == this) {
            Selecting = false;
            clearSelection();
        }
        return IGUIElement::OnEvent(event);
    }
    switch (event.type) {
    case bkf::CoreEvent::IET_KEY_PRESSED:
        if (processKey(event)) {
            return true;
        }
        break;
    case bkf::CoreEvent::IET_MOUSE_BTN_DOWN:
    case bkf::CoreEvent::IET_MOUSE_BTN_UP:
    case bkf::CoreEvent::IET_MOUSE_MOVED:
        if (processMouse(event)) {
            return true;
        }
        break;
    default:
        break;
    }
    return IGUIElement::OnEvent(event);
}

// Answers true for a shortcut it knows even when there is nothing to do, such as a copy without a
// selection, so that the record goes no further.
bool CGUIEditBox::processControlKey(int32_t key, bool shift) {
    const int32_t size = static_cast<int32_t>(Caption.size());
    const int32_t from = std::min(SelectionStart, SelectionEnd);
    const int32_t to = std::max(SelectionStart, SelectionEnd);
    switch (key) {
    case kKeyA:
        SelectionStart = 0;
        SelectionEnd = size;
        return true;
    case kKeyC:
    case kKeyX:
        // A password never goes to the clipboard.
        if (PasswordBox || Operator == nullptr || !hasSelection()) {
            return true;
        }
        Operator->copyToClipboard(
            narrow(Caption.substr(static_cast<size_t>(from), static_cast<size_t>(to - from))).c_str());
        if (key == kKeyX && isEnabled()) {
            removeSelection();
            clearSelection();
            breakText();
        }
        return true;
    case kKeyV: {
        if (!isEnabled() || Operator == nullptr) {
            return true;
        }
        const char* clipboard = Operator->getTextFromClipboard();
        if (clipboard != nullptr) {
            const core::stringw pasted = widen(clipboard);
            // The result is built in a copy, so a paste that would exceed MaxChars leaves the
            // caption whole, selected text included. With MaxChars 8, six characters of which two
            // are selected plus five pasted make 9 and are refused; four pasted make 8 and are
            // taken.
            core::stringw text = Caption;
            int32_t at = Cursor;
            if (hasSelection()) {
                text.erase(static_cast<size_t>(from), static_cast<size_t>(to - from));
                at = from;
            }
            text.insert(static_cast<size_t>(at), pasted);
            if (MaxChars == 0 || text.size() <= MaxChars) {
                Caption = text;
                Cursor = at + static_cast<int32_t>(pasted.size());
            }
        }
        clearSelection();
        breakText();
        return true;
    }
    case kHomeKey:
        if (shift) {
            // The old cursor is the selection's far end, so it must be read before Cursor becomes
            // 0.
            SelectionStart = 0;
            SelectionEnd = Cursor;
        } else {
            clearSelection();
        }
        Cursor = 0;
        return true;
    case kEndKey:
        if (shift) {
            SelectionStart = Cursor;
            SelectionEnd = size;
        } else {
            clearSelection();
        }
        Cursor = size;
        return true;
    default:
        return false;
    }
}

void CGUIEditBox::moveVertically(int32_t direction, bool shift) {
    const int32_t mark = hasSelection() ? std::max(SelectionStart, SelectionEnd) : Cursor;
    const int32_t line = getLineFromPos(Cursor);
    const int32_t target = line + direction;
    if (target >= 0 && static_cast<size_t>(target) < Lines.size() && !Lines.empty()) {
        // Keeps the column where it can: from column 7, a target line that starts at 10 with 8
        // characters gives 17, while one with 4 characters gives 10 + 3 = 13.
        const int32_t column = Cursor - LineStarts[line];
        const int32_t length = static_cast<int32_t>(Lines[target].size());
        // A shorter line takes the cursor before its last character (its trailing separator); an empty line
        // keeps it at the line's start.
        Cursor = LineStarts[target] + (length < column ? std::max(length - 1, 0) : column);
    }
    if (shift) {
        SelectionStart = mark;
        SelectionEnd = Cursor;
    } else {
        clearSelection();
    }
}

bool CGUIEditBox::processKey(const bkf::CoreEvent::DataType& event) {
    const auto& input = event.payload.input;
    const int32_t key = input.key.key;
    const bool shift = (input.key.modifiers & kShiftBit) != 0;
    const int32_t size = static_cast<int32_t>(Caption.size());
    // The first shifted move fixes SelectionStart; later ones move only SelectionEnd, so the
    // selection can shrink again. From cursor 3, two steps right give 3 to 5 and a step back gives
    // 3 to 4. Callers pass the old cursor, so this comes before they move it.
    const auto markTo = [this](int32_t from, int32_t to) {
        if (!hasSelection()) {
            SelectionStart = from;
        }
        SelectionEnd = to;
    };

    if ((input.key.modifiers & kControlBit) != 0) {
        // A declined shortcut must not fall into the switch below, or it would move the cursor or
        // be typed as a character.
        if (!processControlKey(key, shift)) {
            return false;
        }
        calculateScrollPos();
        return true;
    }
    switch (key) {
    case kUpKey:
    case kDownKey:
        if (!MultiLine && !(WordWrap && Lines.size() > 1)) {
            return false;
        }
        moveVertically(key == kUpKey ? -1 : 1, shift);
        break;
    case kRightKey:
        if (shift && Cursor < size) {
            markTo(Cursor, Cursor + 1);
        } else if (!shift) {
            clearSelection();
        }
        if (Cursor < size) {
            ++Cursor;
        }
        BlinkStart = os::Timer::getTime();
        break;
    case kLeftKey:
        if (shift && Cursor > 0) {
            markTo(Cursor, Cursor - 1);
        } else if (!shift) {
            clearSelection();
        }
        if (Cursor > 0) {
            --Cursor;
        }
        BlinkStart = os::Timer::getTime();
        break;
    case kBackspaceKey:
    case kDeleteKey:
        if (isEnabled() && size > 0) {
            // Either key removes a selection; only without one does the key choose the side. With
            // the cursor at 2 in "abcd", Backspace erases "b" and Delete erases "c".
            if (hasSelection()) {
                removeSelection();
            } else if (key == kBackspaceKey && Cursor > 0) {
                Caption.erase(static_cast<size_t>(Cursor - 1), 1);
                --Cursor;
            } else if (key == kDeleteKey && Cursor < size) {
                Caption.erase(static_cast<size_t>(Cursor), 1);
            }
            Cursor = std::min(Cursor, static_cast<int32_t>(Caption.size()));
            BlinkStart = os::Timer::getTime();
            clearSelection();
            breakText();
        }
        break;
    case kReturnKey:
        if (MultiLine) {
            inputChar(L'\n');
        } else {
            sendEnterEvent();
        }
        break;
    case kHomeKey:
    case kEndKey: {
        int32_t target = key == kHomeKey ? 0 : size;
        if (multiLineLayout() && !Lines.empty()) {
            const int32_t line = getLineFromPos(Cursor);
            target = LineStarts[line];
            if (key == kEndKey) {
                target += static_cast<int32_t>(Lines[line].size());
                // A line that ends in a break includes it, and the index after the break already
                // belongs to the next line. In a multi-line "ab\ncd" the first line has 3
                // characters, so End steps back from 3 to 2.
                if (target > 0 && target - 1 < size && (Caption[target - 1] == L'\r' || Caption[target - 1] == L'\n')) {
                    --target;
                }
            }
        }
        if (shift) {
            markTo(Cursor, target);
        } else {
            clearSelection();
        }
        Cursor = target;
        BlinkStart = os::Timer::getTime();
        break;
    }
    default:
        if ((key >= 40 && key <= 53) || key == 92 || key == 93) {
            return false;
        }
        // Key records carry the typed character ahead of the key code.
        inputChar(static_cast<wchar_t>(input.index));
        break;
    }
    calculateScrollPos();
    return true;
}

bool CGUIEditBox::processMouse(const bkf::CoreEvent::DataType& event) {
    const auto& input = event.payload.input;
    const int32_t x = input.pointer.x;
    const int32_t y = input.pointer.y;
    const bool focused = Environment != nullptr && Environment->hasFocus(this);
    switch (event.type) {
    case bkf::CoreEvent::IET_MOUSE_BTN_DOWN:
        if (input.index != 0) {
            return false;
        }
        if (focused) {
            // The environment offers pointer records to the focused element first, so a press
            // outside the visible area can arrive here; it is declined.
            if (x < ClipRect.UpperLeftCorner.X || x > ClipRect.LowerRightCorner.X || y < ClipRect.UpperLeftCorner.Y ||
                y > ClipRect.LowerRightCorner.Y) {
                return false;
            }
            Cursor = getCursorPos(x, y);
            if (!Selecting) {
                SelectionStart = Cursor;
            }
            Selecting = true;
            SelectionEnd = Cursor;
        } else {
            BlinkStart = os::Timer::getTime();
            Selecting = true;
            Cursor = getCursorPos(x, y);
            SelectionStart = SelectionEnd = Cursor;
        }
        break;
    case bkf::CoreEvent::IET_MOUSE_MOVED:
        if (!Selecting) {
            return false;
        }
        // SelectionStart stays where the press put it. getCursorPos still gives an index when the
        // pointer leaves the box, so the drag can go on outside.
        Cursor = getCursorPos(x, y);
        SelectionEnd = Cursor;
        break;
    case bkf::CoreEvent::IET_MOUSE_BTN_UP:
        if (input.index != 0 || !focused) {
            return false;
        }
        Cursor = getCursorPos(x, y);
        if (Selecting) {
            SelectionEnd = Cursor;
        }
        Selecting = false;
        break;
    default:
        return false;
    }
    calculateScrollPos();
    return true;
}

} // namespace vantor::gui
