#pragma once

#include "platform/app/UITextField.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

// A platform text field over the game view, where the player types a name or a password with the
// platform's keyboard. The game thread makes, enables and removes it through a handle; the field lives
// on the main thread. The overlay owns the text buffer (the size the game asked for, terminator
// included): the field only ever shows what the buffer holds, that is accepted name characters up to
// the buffer's size, and the game copies the text out. Typed text is never logged.
class TextInput : public platform::app::UITextFieldDelegate, public std::enable_shared_from_this<TextInput> {
public:
    static constexpr float kHalfPi = 1.570796f;

    TextInput() = default;
    ~TextInput() override;

    // Main thread: the field over the rectangle (x, y, w, h) of the game's landscape screen, turned
    // for orientation 3 or the other landscape one, showing the initial text, secure when password.
    // The real screen size and the angle are not used.
    void initWithTextBuffer(const std::string& initialText, uint32_t bufferSize, int32_t x, int32_t y, int32_t w,
                            int32_t h, bool password, int32_t orientation, int32_t realScreenW, int32_t realScreenH,
                            float angle);

    bool textFieldShouldBeginEditing(platform::app::UITextField& field) override;
    // The keyboard goes, the field's text is stored (cut to the buffer) and the input is done.
    bool textFieldShouldReturn(platform::app::UITextField& field) override;
    // Keeps the accepted characters that fit; the field is rewritten when any was dropped.
    void textFieldDidChange();

    // The player pressed return and the field is no longer being edited.
    bool isDone() const;
    void Enable();
    void Disable();
    void changeTransformToTextFieldWithTransform(const platform::app::CGAffineTransform& transform);
    void setOrientation(int32_t orientation, int32_t x, int32_t y, int32_t w, int32_t h, int32_t realScreenW,
                        int32_t realScreenH, float angle);
    // Stops observing the field and takes it off the view; a second call does nothing.
    void Remove();

    // The text typed so far (any thread).
    std::string text() const;
    platform::app::UITextField* textField() const { return m_textField.get(); }

    static std::shared_ptr<TextInput> getSharedInstance();
    static void setSharedInstance(std::shared_ptr<TextInput> instance);

private:
    void storeText(const std::string& text);

    std::shared_ptr<platform::app::UITextField> m_textField;
    int m_observer = 0;
    mutable std::mutex m_bufferLock; // the buffer, rewritten on the main thread, read by the game
    std::string m_buffer;
    uint32_t m_bufferSize = 1;
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_editing{false};
};

// The game screen's handle on its text input.
struct TextInputHandle {
    std::shared_ptr<TextInput> textInput;
};

// Game thread. Makes the input, copies the buffer's current text and has the main thread set the field
// up (not waited for).
void CreateTextInput(TextInputHandle& handle, const char* buffer, uint32_t bufferSize, int32_t x, int32_t y, int32_t w,
                     int32_t h, bool password, int32_t orientation, int32_t realScreenW, int32_t realScreenH,
                     float angle);
// The main thread enables the field (after its set-up, which was queued first).
void EnableTextInput(TextInputHandle& handle);
// The main thread takes the field off the view.
void RemoveTextInput(TextInputHandle& handle);
// Logs how many hold the input and lets the handle go.
void ReleaseTextInput(TextInputHandle& handle);
// Copies the typed text into the game's buffer, cut to it and terminated; the characters copied.
std::size_t GetTextInputText(const TextInputHandle& handle, char* buffer, std::size_t bufferSize);
bool IsTextInputDone(const TextInputHandle& handle);
