#pragma once

#include "HUD/CDialogueBox.h"

#include <vector>

// Runs the level's conversations in its dialogue box: starts them, updates and paints the box, reports whether
// one is on screen and stops it.
class CDialogueController {
public:
    static constexpr int32_t kTypingSpeed = 25;

    CDialogueController();
    virtual ~CDialogueController() = default;
    // The on-screen flag from the box, then the box's frame step.
    virtual void Update(int32_t elapsedMs);
    virtual void Draw() { m_box.Paint(255); }
    // Lays the box out, disallows skipping and starts the lines; false, with nothing shown, for no lines.
    virtual bool Show(const std::vector<int32_t>& textIds, const std::vector<CLevel::SDialogName>& speakers,
                      int32_t holdMs);
    virtual void Hide() { m_box.Cancel(); }

    bool IsConversationShown() const { return m_shown; }
    const CDialogueBox& GetBox() const { return m_box; }
    CDialogueBox& GetBox() { return m_box; }

private:
    CDialogueBox m_box;
    bool m_shown = false;
};
