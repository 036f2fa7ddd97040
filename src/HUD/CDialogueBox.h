#pragma once

#include "HUD/CButton.h"
#include "Level/CLevel.h"

#include <vector>

// The subtitles of a scripted conversation: one line after the other, each with its speaker. It is enabled
// while a conversation is on screen and disables itself after the last line. So far each line stays for the
// hold time; the voice recordings, typing and drawing come with the text renderer.
class CDialogueBox : public CButton {
public:
    CDialogueBox() : CButton(0, 0) { CButton::SetEnabled(false); }

    // Starts the conversation; nothing when there are no lines. True when it started.
    bool Start(const std::vector<int32_t>& textIds, const std::vector<CLevel::SDialogName>& speakers, int32_t speed,
               int32_t holdMs);
    // Moves on by the frame's time.
    void Advance(int32_t elapsedMs);
    // Stops the conversation at once.
    void Cancel() override { SetEnabled(false); }

    int32_t GetCurrentLine() const { return m_line; }
    const std::vector<int32_t>& GetTextIds() const { return m_textIds; }
    const std::vector<CLevel::SDialogName>& GetSpeakers() const { return m_speakers; }

private:
    std::vector<int32_t> m_textIds;
    std::vector<CLevel::SDialogName> m_speakers;
    int32_t m_speed = 0;
    int32_t m_holdMs = 0;
    int32_t m_line = 0;
    int32_t m_lineTimeMs = 0;
};

// Runs the level's conversations in its dialogue box: starts them, updates the box, reports whether one is on
// screen and stops it.
class CDialogueController {
public:
    static constexpr int32_t kTypingSpeed = 25;

    virtual ~CDialogueController() = default;
    virtual void Update(int32_t elapsedMs);
    virtual void Draw() { m_box.Paint(255); }
    // False, with nothing shown, for no lines.
    virtual bool Show(const std::vector<int32_t>& textIds, const std::vector<CLevel::SDialogName>& speakers,
                      int32_t holdMs);
    virtual void Hide() { m_box.Cancel(); }

    bool IsConversationShown() const { return m_shown; }
    const CDialogueBox& GetBox() const { return m_box; }

private:
    CDialogueBox m_box;
    bool m_shown = false;
};
