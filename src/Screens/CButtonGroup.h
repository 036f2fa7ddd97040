#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CButton;

// A few buttons that act as one choice: an update finds the first button pressed and remembers it. The
// buttons have no exit animation yet, so a chosen button is done at once.
class CButtonGroup {
public:
    // Out of line: the owned buttons are destroyed where CButton is complete.
    CButtonGroup();
    ~CButtonGroup();

    // Appends the button; the group owns it.
    void Add(std::unique_ptr<CButton> button);
    CButton* Get(int index) const { return m_buttons[static_cast<size_t>(index)].get(); }
    int GetCount() const { return static_cast<int>(m_buttons.size()); }
    void SetEnabled(int index, bool enabled);
    // Nothing chosen; every button forgets its press and is enabled again.
    void Reset();
    // The first pressed button becomes the choice; the buttons after it are not looked at.
    void Update();
    // Whether the button is the one chosen.
    bool IsDone(int index) const { return m_selected == index; }
    int GetSelected() const { return m_selected; }
    void Draw() const;
    void DestroyAll();

private:
    std::vector<std::unique_ptr<CButton>> m_buttons;
    int m_selected = -1;
};
