#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CButton;

// A few buttons that act as one choice: an update finds the first button pressed and remembers it. A chosen
// button of a leaving kind (any feedback kind but 2, 3 and 5) plays its way off the screen, so the others are
// disabled at once: no second choice while it goes. The choice counts once the button's activation has played
// out and, for a leaving kind, the button has left the screen on the left.
class CButtonGroup {
public:
    // A leaving button counts as gone once its right edge is left of this.
    static constexpr int32_t kGoneRightEdge = -25;

    // Out of line: the owned buttons are destroyed where CButton is complete.
    CButtonGroup();
    ~CButtonGroup();

    // Appends the button; the group owns it.
    void Add(std::unique_ptr<CButton> button);
    CButton* Get(int index) const { return m_buttons[static_cast<size_t>(index)].get(); }
    int GetCount() const { return static_cast<int>(m_buttons.size()); }
    void SetEnabled(int index, bool enabled);
    // Nothing chosen; every button forgets its press, goes back home with its animation restarted and is
    // enabled again.
    void Reset();
    // The first pressed button becomes the choice; the buttons after it are not looked at.
    void Update();
    // The button is the one chosen, its activation has played out and, for a leaving kind, it has left.
    bool IsDone(int index) const;
    // Feedback kinds 2, 3 and 5 stay in place when chosen; every other kind leaves.
    static bool IsStayingKind(int32_t kind) { return kind == 2 || kind == 3 || kind == 5; }
    int GetSelected() const { return m_selected; }
    void Draw() const;
    void DestroyAll();

private:
    std::vector<std::unique_ptr<CButton>> m_buttons;
    int m_selected = -1;
};
