#pragma once

#include "HUD/CButtonSpr.h"

#include <string>
#include <vector>

// A sprite button whose text cycles through a list of option texts: each activation selects the next option.
// A second fixed text may stand beside it. Its texts are always drawn opaque; it neither fades nor flips.
class CCycleButton : public CButtonSpr {
public:
    CCycleButton(int32_t x, int32_t y, std::string sprite, int32_t frame, int32_t pressedFrame,
                 std::vector<int32_t> optionTextIds, int32_t soundKind = 0, int32_t secondTextId = -1,
                 int32_t secondAnchor = kDefaultTextAnchor, int32_t secondOffsetX = 0, int32_t secondOffsetY = 0);

    // The options' string ids; the first one is selected. No options: no text, and activations change nothing.
    void SetOptions(std::vector<int32_t> optionTextIds);
    // Selects an option; an index outside the options is ignored.
    void SetIndex(int32_t index);
    int32_t GetIndex() const { return m_index; }
    const std::string& GetCurrentText() const { return m_currentText; }

    // The base update, then an activation selects the next option (after the last, the first).
    void Update() override;
    void Paint(int32_t alpha) override;

private:
    std::vector<int32_t> m_optionTextIds;
    int32_t m_index = 0;
    std::string m_currentText;
    std::string m_secondText;
    int32_t m_secondAnchor = kDefaultTextAnchor;
    int32_t m_secondOffsetX = 0;
    int32_t m_secondOffsetY = 0;
};
