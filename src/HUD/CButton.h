#pragma once

#include "HUD/CTouchZone.h"

#include <cstdint>

namespace vantor::io {
class IReadFile;
class IWriteFile;
} // namespace vantor::io

// Base of every on-screen control: where it is drawn and its default place, whether it is enabled, shown and
// in layout-edit mode, and its activation of this frame. The layout record is its position, x then y, two
// little-endian bytes each. So far touches neither press nor drag it and nothing paints it; those come with
// the touch routing and the sprites.
class CButton : public CTouchZone {
public:
    CButton(int32_t x, int32_t y, int32_t soundKind = 0, int32_t value = 0);

    int32_t GetX() const { return m_x; }
    int32_t GetY() const { return m_y; }
    virtual void SetX(int32_t x) { m_x = static_cast<int16_t>(x); }
    virtual void SetY(int32_t y) { m_y = static_cast<int16_t>(y); }
    int32_t GetHomeX() const { return m_homeX; }
    int32_t GetHomeY() const { return m_homeY; }
    void SetHomeX(int32_t x) { m_homeX = static_cast<int16_t>(x); }
    void SetHomeY(int32_t y) { m_homeY = static_cast<int16_t>(y); }

    virtual void SetEnabled(bool enabled);
    bool IsEnabled() const { return m_enabled; }
    virtual void SetShown(bool shown) { m_shown = shown; }
    bool IsShown() const { return m_shown; }
    bool IsEditMode() const { return m_editMode; }
    virtual void SetEditMode(bool on) { m_editMode = on; }
    // A stored position is read but not applied while the layout is locked.
    void SetLayoutLocked(bool locked) { m_layoutLocked = locked; }

    // Pressed since the last frame (enabled and not muted); a forced activation counts as a press every frame.
    bool IsActivated() const { return m_enabled && IsActive() && (m_activated || m_activationForced); }
    bool WasActivated() const { return m_activated || m_activationForced; }
    void SetActivationForced(bool forced) { m_activationForced = forced; }
    // Forgets a press in progress.
    virtual void Reset() { m_activated = false; }

    virtual bool SaveLayout(vantor::io::IWriteFile& file) const;
    // False, with the place unchanged, when the record is cut short.
    virtual bool LoadLayout(vantor::io::IReadFile& file);

    // The per-frame step, painting with an opacity of 0 to 255, and the touch rectangle following the frame
    // and place: nothing in the base.
    virtual void Update() {}
    virtual void Paint(int32_t /*alpha*/) {}
    virtual void UpdateTouchRect() {}

    int32_t GetSoundKind() const { return m_soundKind; }
    int32_t GetValue() const { return m_value; }

private:
    int16_t m_x = 0;
    int16_t m_y = 0;
    int16_t m_homeX = 0;
    int16_t m_homeY = 0;
    int32_t m_soundKind = 0;
    int32_t m_value = 0;
    bool m_enabled = true;
    bool m_shown = true;
    bool m_editMode = false;
    bool m_layoutLocked = false;
    bool m_activated = false;
    bool m_activationForced = false;
};
