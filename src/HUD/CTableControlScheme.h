#pragma once

#include "HUD/CControlScheme.h"

class CTiltListener;
class CTurnWheelZone;

#include <memory>
#include <vector>

// The seven control schemes, each built from its table of controls: the control's role (or none), its default
// place, and whether it is painted, moved by the layout reset and mirrored for left-handed play. Schemes 0, 1
// and 3 also steer by tilt. Schemes 2, 4 and 6 choose powers with a sweep selector.
class CTableControlScheme : public CControlScheme {
public:
    explicit CTableControlScheme(int32_t index);
    ~CTableControlScheme() override;

    int32_t GetIndex() const { return m_index; }

    void Paint(int32_t alpha) override;
    void Activate(bool on) override;
    void SetEditMode(bool on) override;
    void ResetLayout() override;
    CButton* GetRoleControl(ERole role) const override;
    void SetLeftHanded(bool on) override;
    // Scheme 4: the look area covers (0, 0) to (width, height).
    void SetLookAreaSize(int32_t width, int32_t height) override;
    // Scheme 6: the look area covers the whole screen, or the part the floating stick leaves it.
    void SetFullScreenLook(bool on) override;
    // The controls in field order, for whoever polls or draws them.
    size_t GetControlCount() const { return m_controls.size(); }
    CButton* GetControl(size_t index) const { return m_controls[index].control.get(); }

private:
    // One coordinate of a default place: a value in pixels, or in layout units (times the layout scale),
    // counted from the screen's start or from its end.
    struct SCoord {
        float value = 0.0f;
        bool scaled = false;
        bool fromEnd = false;
    };
    struct SEntry {
        std::unique_ptr<CButton> control;
        int32_t role = -1;
        SCoord x;
        SCoord y;
        bool painted = true;
        bool movable = true;
        bool mirrored = true;
        bool flips = false;
    };

    // The default place of an entry, mirrored when the layout is left-handed and the scheme mirrors.
    int32_t DefaultX(const SEntry& entry) const;
    static int32_t DefaultY(const SEntry& entry);
    bool Mirrors() const { return m_index == 2 || m_index == 4 || m_index == 6; }
    void Add(std::unique_ptr<CButton> control, int32_t role, SCoord x, SCoord y);
    // A control over the whole screen (or the part it sets), below the other controls.
    void AddArea(std::unique_ptr<CButton> area, int32_t role);
    void AddSprite(int32_t role, int32_t frame, int32_t pressedFrame, SCoord x, SCoord y);
    // The powers selector: one sweep selector over the powers the owner fills in.
    void AddPowersSelector(SCoord x, SCoord y);
    // The flip of a sprite button or a sweep selector.
    static void SetFlip(CButton& control, bool flip);

    int32_t m_index = 0;
    std::vector<SEntry> m_controls;
    // Scheme 5's turn wheel, which is a touch zone of its own rather than a button.
    std::unique_ptr<CTurnWheelZone> m_turnWheel;
    // Scheme 0's tilt move source, schemes 1 and 3's tilt aim source.
    std::unique_ptr<CTiltListener> m_tilt;
};
