/*
 * Lets the game thread use a native text field that lives on the main thread. The handle functions
 * at the end copy what they need and pass the work to the main thread, where TextInput builds,
 * changes and removes the field. Text comes back through m_buffer, guarded by m_bufferLock, and
 * the end of editing through the atomics m_done and m_editing, so the game thread reads results
 * without touching the field. The buffer holds one byte per character, converted to and from the
 * field's UTF-8.
 */
#include "Game/TextInput.h"

#include "Game/GameDelegate.h"
#include "Game/GameDelegateHelpers.h"
#include "Game/GameView.h"
#include "HUD/NameCharacters.h"

#include "bkf/DebugOutput.h"
#include "platform/app/UIScreen.h"
#include "platform/net/NotificationCenter.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The numbers UIKit gives these enum cases; the field's properties are set from plain integers.
constexpr int kBorderRoundedRect = 3;
constexpr int kKeyboardASCIICapable = 1;
constexpr int kAutocapitalizationNone = 0;
constexpr int kAutocorrectionNo = 1;
constexpr int kClearButtonWhileEditing = 1;

std::shared_ptr<TextInput> s_sharedInstance;

// The code points of a UTF-8 text; a malformed byte stands for itself.
std::vector<uint32_t> CodePoints(const std::string& text) {
    std::vector<uint32_t> codes;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits give the sequence length. A stray continuation byte falls to
        // the last case, and a sequence cut off by the end of the text is also taken byte by byte.
        const std::size_t length = lead < 0x80           ? 1
                                   : (lead >> 5) == 0x6  ? 2
                                   : (lead >> 4) == 0xE  ? 3
                                   : (lead >> 3) == 0x1E ? 4
                                                         : 1;
        if (length == 1 || i + length > text.size()) {
            codes.push_back(lead);
            ++i;
            continue;
        }
        // The mask strips the length bits from the lead: 0x1F, 0x0F or 0x07 for two, three or four
        // bytes. C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
        uint32_t code = lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        codes.push_back(code);
        i += length;
    }
    return codes;
}

// The buffer's bytes as the field's UTF-8 text (accepted characters are ASCII).
std::string AsFieldText(const std::string& bytes) {
    std::string text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            text += c;
        } else {
            // Two bytes are enough for any value up to 0xFF: 0xE9 becomes C3 A9, which CodePoints
            // reads back as 0xE9.
            text += static_cast<char>(0xC0 | (byte >> 6));
            text += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return text;
}

} // namespace

TextInput::~TextInput() {
    if (m_observer != 0) {
        platform::net::NotificationCenter::defaultCenter().removeObserver(m_observer);
    }
    if (m_textField) {
        // The field is shared with the view it was added to and may outlive this object, so its
        // raw delegate pointer is cleared first.
        m_textField->setDelegate(nullptr);
        m_textField->removeFromSuperview();
    }
}

void TextInput::initWithTextBuffer(const std::string& initialText, uint32_t bufferSize, int32_t x, int32_t y, int32_t w,
                                   int32_t h, bool password, int32_t orientation, int32_t, int32_t, float) {
    m_done.store(false, std::memory_order_release);
    // At least 1, since the limits below subtract one for the terminator and an unsigned 0 would
    // wrap. A size of 16 keeps 15 bytes; a size of 1 keeps none.
    m_bufferSize = bufferSize > 0 ? bufferSize : 1;
    storeText(initialText.substr(0, m_bufferSize - 1));

    m_textField = std::make_shared<platform::app::UITextField>();
    m_textField->initWithFrame(platform::app::CGRect{0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h)});
    m_textField->setDelegate(this);
    m_textField->borderStyle = kBorderRoundedRect;
    m_textField->autocapitalizationType = kAutocapitalizationNone;
    m_textField->keyboardType = kKeyboardASCIICapable;
    m_textField->setSecureTextEntry(password);
    m_textField->autocorrectionType = kAutocorrectionNo;
    m_textField->setTransform(platform::app::CGAffineTransform::identity());

    const platform::app::CGRect screen = platform::app::UIScreen::mainScreen().bounds();
    const int32_t halfW = w / 2;
    const int32_t halfH = h / 2;
    // x and y are given in the turned layout, so they swap axes here and the centre is placed
    // instead of the corner. On a 320 x 480 screen, x 100, y 50, w 200, h 40 puts the centre at
    // (320 - 50 - 20, 100 + 100) = (250, 200). The other branch measures from the opposite edges
    // and gives (70, 280).
    if (orientation == 3) {
        m_textField->setTransform(m_textField->transform().concat(platform::app::CGAffineTransform::rotation(kHalfPi)));
        m_textField->setCenter(platform::app::CGPoint{
            static_cast<float>(static_cast<int32_t>(screen.width - static_cast<float>(y) - static_cast<float>(halfH))),
            static_cast<float>(x + halfW)});
    } else {
        m_textField->setCenter(platform::app::CGPoint{
            static_cast<float>(y + halfH), static_cast<float>(static_cast<int32_t>(
                                               screen.height - static_cast<float>(x) - static_cast<float>(halfW)))});
        m_textField->setTransform(
            m_textField->transform().concat(platform::app::CGAffineTransform::rotation(-kHalfPi)));
    }

    m_textField->setText(AsFieldText(text()));
    m_textField->clearButtonMode = kClearButtonWhileEditing;
    m_textField->textColor = 0xFF000000u;
    m_textField->setUserInteractionEnabled(true);
    m_textField->clearsOnBeginEditing = false;

    // A weak reference, so the observer doesn't keep the input alive. It needs the input to be
    // owned by a shared_ptr, otherwise lock() finds nothing and changes go unheard. The raw field
    // pointer is only compared, to ignore other text fields' notifications.
    std::weak_ptr<TextInput> weak = weak_from_this();
    platform::app::UITextField* field = m_textField.get();
    m_observer = platform::net::NotificationCenter::defaultCenter().addObserver(
        platform::app::UITextField::kTextDidChangeNotification,
        platform::net::NotificationCenter::ObjectObserver([weak, field](void* object) {
            if (auto alive = weak.lock(); alive && object == field) {
                alive->textFieldDidChange();
            }
        }));
    if (GameDelegate* delegate = GameDelegate::sharedInstance()) {
        if (const std::shared_ptr<GameView> view = delegate->glView()) {
            view->addSubview(m_textField);
        }
    }
}

bool TextInput::textFieldShouldBeginEditing(platform::app::UITextField&) {
    // Beginning to edit again after a return makes isDone false until the next return.
    m_editing.store(true, std::memory_order_release);
    return true;
}

bool TextInput::textFieldShouldReturn(platform::app::UITextField& field) {
    if (&field != m_textField.get()) {
        return true;
    }
    field.resignFirstResponder();
    m_editing.store(false, std::memory_order_release);
    std::string stored;
    for (const uint32_t code : CodePoints(field.text())) {
        // Leaves room for the terminator: with m_bufferSize 4, the loop stops after three bytes.
        if (stored.size() + 1 >= m_bufferSize) {
            break;
        }
        stored += static_cast<char>(code & 0xFF);
    }
    storeText(stored);
    // Set after the text is stored: a thread that sees m_done through the acquiring load in isDone
    // also finds the final text in the buffer.
    m_done.store(true, std::memory_order_release);
    return true;
}

void TextInput::textFieldDidChange() {
    if (!m_textField) {
        return;
    }
    const std::vector<uint32_t> codes = CodePoints(m_textField->text());
    // Too long means no room for the terminator: with m_bufferSize 4, "abcd" is cut to its first
    // three characters, of which the accepted ones are kept.
    bool rewrite = codes.size() >= m_bufferSize;
    const std::size_t looked = rewrite ? m_bufferSize - 1 : codes.size();
    std::string kept;
    for (std::size_t i = 0; i < looked; ++i) {
        if (IsNameCharacter(codes[i])) {
            kept += static_cast<char>(codes[i] & 0xFF);
        } else {
            rewrite = true;
        }
    }
    storeText(kept);
    // The field is rewritten only when something was cut or rejected; ordinary typing leaves it
    // alone.
    if (rewrite) {
        m_textField->setText(AsFieldText(kept));
    }
}

bool TextInput::isDone() const {
    return m_done.load(std::memory_order_acquire) && !m_editing.load(std::memory_order_acquire);
}

void TextInput::Enable() {
    if (m_textField) {
        m_textField->setEnabled(true);
    }
}

void TextInput::Disable() {
    if (m_textField) {
        m_textField->setEnabled(false);
    }
}

void TextInput::changeTransformToTextFieldWithTransform(const platform::app::CGAffineTransform& transform) {
    if (m_textField) {
        m_textField->setTransform(transform);
        m_textField->becomeFirstResponder();
    }
}

void TextInput::setOrientation(int32_t orientation, int32_t x, int32_t y, int32_t w, int32_t h, int32_t,
                               int32_t realScreenH, float) {
    std::printf("normalOrient = %d\n", orientation);
    if (!m_textField) {
        return;
    }
    // A quarter turn about the centre shifts the box's corner by half the difference of its sides.
    // For w 200 and h 40, d is 80; with realScreenH 320, x 100 and y 50, the translation is (150,
    // 180).
    const int32_t d = (w - h) / 2;
    const float tx = static_cast<float>(realScreenH - y - h - d);
    const float ty = static_cast<float>(x + d);
    // Other orientations keep the current transform, though the field is still enabled below.
    if (orientation == 1 || orientation == 2) {
        const float angle = orientation == 1 ? kHalfPi : -kHalfPi;
        m_textField->setTransform(platform::app::CGAffineTransform::translation(tx, ty).concat(
            platform::app::CGAffineTransform::rotation(angle)));
    }
    m_textField->setEnabled(true);
}

void TextInput::Remove() {
    if (m_observer != 0) {
        platform::net::NotificationCenter::defaultCenter().removeObserver(m_observer);
        // Zero marks the observer as gone, so neither a second Remove nor the destructor removes
        // it again. The stored text stays readable after removal.
        m_observer = 0;
    }
    if (m_textField) {
        m_textField->resignFirstResponder();
        m_textField->setDelegate(nullptr);
        m_textField->removeFromSuperview();
    }
}

std::string TextInput::text() const {
    // The copy is made under the lock, so a reader gets a whole text even while the main thread
    // replaces it.
    std::lock_guard<std::mutex> hold(m_bufferLock);
    return m_buffer;
}

void TextInput::storeText(const std::string& text) {
    std::lock_guard<std::mutex> hold(m_bufferLock);
    m_buffer = text;
}

std::shared_ptr<TextInput> TextInput::getSharedInstance() {
    return s_sharedInstance;
}

void TextInput::setSharedInstance(std::shared_ptr<TextInput> instance) {
    s_sharedInstance = std::move(instance);
}

// The handle's functions (game thread).

void CreateTextInput(TextInputHandle& handle, const char* buffer, uint32_t bufferSize, int32_t x, int32_t y, int32_t w,
                     int32_t h, bool password, int32_t orientation, int32_t realScreenW, int32_t realScreenH,
                     float angle) {
    // The handle is filled at once, before the main thread has built the field; Enable, Disable
    // and Remove check for a field that isn't there yet. A null or zero-sized buffer starts with
    // empty text, and strnlen keeps an unterminated one from being read past bufferSize.
    handle.textInput = std::make_shared<TextInput>();
    // The caller's buffer is read now, never later: the input keeps its own.
    const std::string initial =
        buffer != nullptr && bufferSize > 0 ? std::string(buffer, strnlen(buffer, bufferSize)) : "";
    // The lambda captures this reference by value, so the input survives until the call has run,
    // even if the handle is released first.
    std::shared_ptr<TextInput> input = handle.textInput;
    RunOnMainThread(
        [=] {
            input->initWithTextBuffer(initial, bufferSize, x, y, w, h, password, orientation, realScreenW, realScreenH,
                                      angle);
        },
        false);
}

void EnableTextInput(TextInputHandle& handle) {
    if (std::shared_ptr<TextInput> input = handle.textInput) {
        RunOnMainThread([input] { input->Enable(); }, false);
    }
}

void RemoveTextInput(TextInputHandle& handle) {
    if (std::shared_ptr<TextInput> input = handle.textInput) {
        RunOnMainThread([input] { input->Remove(); }, false);
    }
}

void ReleaseTextInput(TextInputHandle& handle) {
    bkf::Printf("%d", static_cast<int>(handle.textInput.use_count()));
    // Gives up the handle's share only; a main-thread call that still holds the input keeps it
    // alive until it is done.
    handle.textInput.reset();
}

std::size_t GetTextInputText(const TextInputHandle& handle, char* buffer, std::size_t bufferSize) {
    if (buffer == nullptr || bufferSize == 0) {
        return 0;
    }
    const std::string text = handle.textInput ? handle.textInput->text() : std::string();
    // Longer text is cut to leave room for the terminator: "abcdef" into 4 bytes writes "abc" and
    // a zero, and answers 3. A handle without an input gives an empty string.
    const std::size_t count = std::min(text.size(), bufferSize - 1);
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
    return count;
}

bool IsTextInputDone(const TextInputHandle& handle) {
    // An empty handle counts as not done, so a caller waiting on this must have created the input
    // first.
    return handle.textInput && handle.textInput->isDone();
}
