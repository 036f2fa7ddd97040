#pragma once

#include "Menu/IMenuObject.h"
#include "Objects/Records/CComponentMenuFonts.h"
#include "Objects/Records/CComponentMenuSprites.h"
#include "Objects/Records/CComponentMenuSweepFrames.h"
#include "Objects/Records/CComponentMenuSweepStrings.h"

#include "vantor/core/stringc.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The record of a sweep selector, in stream order. The widget keeps it: the pictures are read from it
// while drawing.
struct CTemplateMenuSweep {
    CComponentMenuFonts fonts;
    CComponentMenuSprites sprites;
    // The picture of each option; their number is the length of the circular list.
    CComponentMenuSweepFrames pictures;
    // `value` is the caption's frame-module, the strings the captions' "STR_" keys.
    CComponentMenuSweepStrings captions;
    int32_t id = 0;
    int32_t parentId = 0;
    vantor::core::stringc titleKey;
    int32_t textFrame = 0;
    int32_t titleModule = 0;
    // A format with one whole number, the level that unlocks the option.
    vantor::core::stringc lockedKey;
    int32_t reserved = 0;
    vantor::core::stringc soundName;
    int32_t layoutFrame = 0;
    int32_t layoutModule = 0;
    int32_t animation = 0;
    int32_t reservedFrame = 0;
    int32_t lockedFrame = 0;
    int32_t category = 0;
    int32_t margin = 0;
    // Pixels per millisecond of the automatic slide.
    float speed = 0.0f;
    int32_t initialOption = -1;
    vantor::core::stringc script;
    static constexpr auto Fields() {
        using T = CTemplateMenuSweep;
        return RecordFields<&T::fonts, &T::sprites, &T::pictures, &T::captions, &T::id, &T::parentId, &T::titleKey,
                            &T::textFrame, &T::titleModule, &T::lockedKey, &T::reserved, &T::soundName,
                            &T::layoutFrame, &T::layoutModule, &T::animation, &T::reservedFrame, &T::lockedFrame,
                            &T::category, &T::margin, &T::speed, &T::initialOption, &T::script>();
    }
};

// Shows one option of a circular list at a time, a picture with a caption, in a window (the visual's touch
// rectangle). A swipe, or a tap on the left or right half, slides the neighbour in; once released off
// centre the options always finish the slide. Options are entries of a multiplayer unlock category: a
// locked one shows the locked picture and the level that unlocks it. Every change of option runs
// "Obj%d_OnSelChanged"; a release inside the window plays the sound.
class CMenuSweep : public IMenuObject {
public:
    static constexpr int32_t kKind = 4111;
    // A release within this many pixels of the press is a tap.
    static constexpr int32_t kTapDistance = 9;
    // The text a locked perk among the last three shows.
    static constexpr int32_t kLockedLastPerksString = 1244;
    // Long captions scroll this many pixels per millisecond, repeating after a gap.
    static constexpr double kMarqueeSpeed = 0.025;
    static constexpr int32_t kMarqueeGap = 20;
    // Captions are cut to this many bytes.
    static constexpr size_t kCaptionLimit = 255;

    explicit CMenuSweep(int32_t kind = kKind);
    // The copy owns its own template and caption ids.
    CMenuSweep(const CMenuSweep& other);
    ~CMenuSweep() override;

    // Refuses a record without a font id.
    bool Load(CDataStream& stream) override;
    void PostLoad() override;
    void Update(int dtMs) override;
    void Draw() override;
    void OnTouchBegan(float x, float y) override;
    void OnTouchMoved(float x, float y) override;
    void OnTouchEnded(float x, float y) override;
    void OnTouchCancelled() override { m_marqueeRunning = true; }
    // White when enabled, black when disabled.
    void SetEnabled(bool enabled) override;

    void ApplyTemplate(std::unique_ptr<CTemplateMenuSweep> record);

    // The neighbours in the circular list of pictures.
    int32_t Previous(int32_t option) const;
    int32_t Next(int32_t option) const;
    // The frame the option shows: its picture when unlocked, the locked frame otherwise; -1 for an
    // unlocked option past the pictures.
    int32_t PictureOf(int32_t option) const;
    // The caption the option shows; empty when it has none.
    std::string CaptionOf(int32_t option) const;

    int32_t GetCurrent() const { return m_current; }
    void SetCurrent(int32_t option) { m_current = option; }
    int32_t GetOffset() const { return m_offset; }
    bool IsDragging() const { return m_dragging; }
    double GetMarquee() const { return m_marquee; }

private:
    int32_t GetWindowWidth() const;
    void ChangeTo(int32_t option);
    void Rest();
    void SetWindowClip() const;
    void DrawCaption(const std::string& caption, int32_t x, int32_t y) const;

    std::unique_ptr<CTemplateMenuSweep> m_template;
    int32_t m_fontId = 0;
    int32_t m_layoutSpriteId = 0;
    int32_t m_animSpriteId = 0;
    std::string m_titleKey;
    std::string m_lockedKey;
    std::string m_soundName;
    int32_t m_layoutFrame = 0;
    int32_t m_layoutModule = 0;
    int32_t m_textFrame = 0;
    int32_t m_titleModule = 0;
    int32_t m_captionModule = 0;
    int32_t m_animation = 0;
    int32_t m_lockedFrame = 0;
    int32_t m_category = 0;
    int32_t m_margin = 0;
    float m_speed = 0.0f;
    int32_t m_current = -1;
    bool m_dragging = false;
    int32_t m_anchor = 0;
    int32_t m_dragOffset = 0;
    int32_t m_offset = 0;
    ScriptRef m_onSelChanged;
    int32_t m_sound = -1;
    int32_t m_titleId = -1;
    int32_t m_lockedId = -1;
    int16_t m_titleX = 0;
    int16_t m_titleY = 0;
    int16_t m_captionX = 0;
    int16_t m_captionY = 0;
    std::vector<int32_t> m_captionIds;
    double m_marquee = 0.0;
    bool m_marqueeRunning = true;
};
