#pragma once

#include "HUD/CButton.h"
#include "Level/CLevel.h"

#include <string>
#include <vector>

class CFont;

// The subtitles of a scripted conversation at the bottom of the game screen: each line's speaker name in the
// speaker's colour, then the line's text, while the line's voice recording plays. Each line takes its typing
// time (its length at the typing speed) and then its hold time, timed so that it ends with its recording; a line
// without recording keeps the hold time of the line before. After the last line the box disables itself and
// posts event 69, which level scripts wait for. It is enabled while a conversation runs but takes no touches: a
// skip comes through its forced activation.
class CDialogueBox : public CButton {
public:
    // Shown characters stop growing here; a skip during typing jumps to it.
    static constexpr float kShownLimit = 65536.0f;
    // The speaker name of the hero's lines (the hero's name and a colon): they fade the player's loop sound.
    static constexpr const char* kHeroPrefix = "Nyx:";
    // The outline colour while the lines are drawn.
    static constexpr uint32_t kOutlineColor = 0xFF0C0C0Cu;

    CDialogueBox();

    // The box's rectangle on the current screen: 80 s from the left, 60 s above the bottom, 120 s narrower than
    // the screen and 35 s high, s the horizontal layout scale.
    void SetLayout();
    // Starts the conversation with the typing speed at twice the speed and the first line's hold time; nothing
    // when there are no lines. True when it started. A running conversation is replaced.
    bool Start(const std::vector<int32_t>& textIds, const std::vector<CLevel::SDialogName>& speakers, int32_t speed,
               int32_t holdMs);
    // The frame's step by the game's frame time.
    void Update() override { Advance(GetFrameTime()); }
    // The frame's step by the given milliseconds: types, holds, skips and moves to the next line.
    void Advance(int32_t frameMs);
    void Paint(int32_t alpha) override;
    // Stops the conversation at once, without event 69 and without bringing back the loop sound.
    void Cancel() override { SetEnabled(false); }

    void SetSkippingAllowed(bool allowed) { m_skippingAllowed = allowed; }

    int32_t GetCurrentLine() const { return m_line; }
    const std::vector<int32_t>& GetTextIds() const { return m_textIds; }
    const std::vector<CLevel::SDialogName>& GetSpeakers() const { return m_speakers; }
    float GetHoldTime() const { return m_holdMs; }
    float GetShownCharacters() const { return m_shownCharacters; }
    float GetTypingSpeed() const { return m_typingSpeed; }
    bool WasSkipped() const { return m_skipped; }
    // The current line wrapped to the box, and the speaker's name.
    const std::string& GetText() const { return m_text; }
    const std::string& GetSpeakerName() const { return m_speakerName; }

protected:
    // The local player's looping sound fades out over 500 ms for the hero's lines, and comes back when the
    // conversation has ended.
    virtual void FadeOutPlayerLoop();
    virtual void ResumePlayerLoop();

private:
    struct SLineText {
        std::string text;
        std::string key;
    };
    // The font of the screen: the small one on large screens, else the medium one; null when not loaded.
    static CFont* Font();
    // The text and string key of line index in the level text table.
    SLineText ReadLine(size_t index) const;
    // Takes line index's speaker, text and voice; a voiced line's hold time ends the line with its recording.
    void SetUpLine(size_t index);
    // The current line's text wrapped into the width left beside the speaker name.
    std::string WrapLine(const std::string& text, float width) const;
    // The conversation ended: the box goes, the loop sound comes back and event 69 is posted.
    void Finish();

    std::vector<int32_t> m_textIds;
    std::vector<CLevel::SDialogName> m_speakers;
    int32_t m_line = 0;
    float m_lineTimeMs = 0.0f;
    float m_shownCharacters = 0.0f;
    float m_holdMs = 0.0f;
    std::string m_text;
    bool m_skipped = false;
    bool m_skippingAllowed = false;
    float m_typingSpeed = 0.0f;
    CLevel::SSpeakerColor m_speakerColor{255, 255, 255};
    std::string m_speakerName;
    int32_t m_nameWidth = 0;
    int32_t m_left = 0;
    int32_t m_top = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
};
