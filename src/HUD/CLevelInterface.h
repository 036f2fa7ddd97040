#pragma once

#include "HUD/CControlScheme.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CButtonSpr;
class CHud;
class CLevel;

namespace vantor::io {
class IReadFile;
class IWriteFile;
} // namespace vantor::io

// The layer of on-screen controls that belongs to a running level: the control scheme in use, the level's own
// buttons, and a stack of saved control states so that cinematics, flashbacks and popups can hide the
// controls and give them back exactly as they were. The level makes two: the normal interface, which is
// current, and a reduced one. The level countdown they show is the level's (CLevel::GetLevelTimer).
class CLevelInterface {
public:
    // Bytes 0 to 7: the scheme's enabled roles; 8 to 13: the interface's own controls.
    using LVIState = std::array<uint8_t, 14>;

    // The level's seven schemes (index order) stay the caller's; the HUD may be null.
    CLevelInterface(CLevel* level, std::vector<CControlScheme*> schemes, CHud* hud);
    CLevelInterface(const CLevelInterface&) = delete;
    CLevelInterface& operator=(const CLevelInterface&) = delete;
    virtual ~CLevelInterface();

    virtual void Update(int32_t elapsedMs) = 0;
    virtual void Draw() = 0;
    // Shows or hides the interface's controls and the HUD parts that belong to them.
    virtual void SetActive(bool active) = 0;
    bool IsActive() const { return m_active; }
    virtual void ShowUseButton(bool shown) = 0;
    virtual void SetReleaseButtonEnabled(bool enabled);
    virtual void SetLayoutEditing(bool on) = 0;
    virtual void ResetControlPositions() = 0;
    // The positions of the interface's movable controls in the controls-layout file.
    virtual bool SaveLayout(vantor::io::IWriteFile& file) = 0;
    virtual bool LoadLayout(vantor::io::IReadFile& file) = 0;
    virtual void PushState();
    // Restores the last pushed state; popping an empty stack does nothing.
    virtual void PopState();
    virtual void OnControlSchemeChanged() {}
    // Back to the start-of-level state: countdown off, every saved state popped.
    virtual void Reset();
    // Places its controls again after the screen's buttons moved.
    virtual void Relayout() {}
    // The side of the controls changed: mirrors what the schemes do not.
    virtual void SetControlsSide(bool /*leftHanded*/) {}

    // Records the control kind (0 to 5) in the player's settings and takes the matching scheme: kinds 0 to 4
    // the level's schemes 0 to 4, kind 5 scheme 6; any other kind is stored as 0 and takes scheme 0.
    void SetControlScheme(int32_t kind);
    CControlScheme* GetControlScheme() const { return m_scheme; }
    size_t GetSavedStateCount() const { return m_states.size(); }
    CButtonSpr* GetReleaseButton() const { return m_releaseButton.get(); }

    // The level countdown: counts down while it runs (at least 0) and is not held, ticking at each whole
    // second passed.
    static void UpdateTimeCounter(int32_t elapsedMs);
    // The countdown as shown: "mm:ss"; empty while no countdown runs.
    static std::string FormatTimeCounter(float seconds);

protected:
    void SetSchemeDirect(CControlScheme* scheme) { m_scheme = scheme; }
    std::vector<LVIState>& GetStates() { return m_states; }
    CLevel* GetOwnerLevel() const { return m_level; }
    CHud* GetHud() const { return m_hud; }

    CLevel* m_level = nullptr;
    std::vector<CControlScheme*> m_schemes;
    CHud* m_hud = nullptr;
    CControlScheme* m_scheme = nullptr;
    std::unique_ptr<CButtonSpr> m_releaseButton;
    std::vector<LVIState> m_states;
    bool m_active = false;
};
