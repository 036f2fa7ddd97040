#pragma once

#include "HUD/CButton.h"

class CHud;

// A touch control over a button of the 3-D HUD (the pause and multiplayer-scores buttons). The HUD fixes its
// rectangle, so it never enters the layout file, and draws it: the control only switches the HUD button's idle
// and active nodes as the finger holds it.
class CHudButton : public CButton {
public:
    CHudButton(int32_t x, int32_t y, int32_t soundKind);

    // From CHud::BindButton: the HUD button's index and rectangle; the position becomes the rectangle's centre.
    void Bind(CHud* hud, int32_t index, const Rect& rect);
    CHud* GetHud() const { return m_hud; }
    int32_t GetHudIndex() const { return m_index; }

    bool SaveLayout(vantor::io::IWriteFile& /*file*/) const override { return true; }
    bool LoadLayout(vantor::io::IReadFile& /*file*/) override { return true; }
    // The HUD button shows its active node while the finger holds the control, its idle node otherwise.
    void Update() override;
    void Paint(int32_t /*alpha*/) override {}
    // Enabled shows the HUD button's idle node; disabled hides the button.
    void SetEnabled(bool enabled) override;

private:
    CHud* m_hud = nullptr;
    int32_t m_index = -1;
};
