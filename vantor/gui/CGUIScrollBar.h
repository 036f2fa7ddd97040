#pragma once

#include "vantor/gui/IGUIButton.h"
#include "vantor/gui/IGUIScrollBar.h"

namespace vantor::gui {

// The scroll bar widget. Its thickness t is the short side; a t x t step button sits at each end and the t-long
// thumb travels over the length less three thicknesses. A press on the track pages towards the pointer, one
// large step per drawn frame at most every 200 ms of real time, until the release or the target.
class CGUIScrollBar : public IGUIScrollBar {
public:
    static constexpr uint64_t kPagingIntervalMs = 200;
    static constexpr int32_t kKeyUp = 36;
    static constexpr int32_t kKeyRight = 37;
    static constexpr int32_t kKeyDown = 38;
    static constexpr int32_t kKeyLeft = 39;
    static constexpr int32_t kKeyHome = 82;
    static constexpr int32_t kKeyEnd = 83;
    static constexpr int32_t kKeyPageUp = 84;
    static constexpr int32_t kKeyPageDown = 85;

    CGUIScrollBar(bool horizontal, IGUIEnvironment* environment, IGUIElement* parent, int32_t id,
                  const core::rect<int32_t>& rectangle, bool noClip = false);

    int32_t getMax() const override { return Max; }
    void setMax(int32_t max) override;
    int32_t getSmallStep() const override { return SmallStep; }
    void setSmallStep(int32_t step) override { SmallStep = step > 0 ? step : 10; }
    int32_t getLargeStep() const override { return LargeStep; }
    void setLargeStep(int32_t step) override { LargeStep = step > 0 ? step : 50; }
    int32_t getValue() const override { return Value; }
    void setValue(int32_t value) override;

    bool OnEvent(bkf::CoreEvent::DataType& event) override;
    void updateAbsoluteRect() override;
    void draw() override;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;

    const Ptr<IGUIButton>& getDecreaseButton() const { return DecreaseButton; }
    const Ptr<IGUIButton>& getIncreaseButton() const { return IncreaseButton; }
    // Where the thumb was last drawn (the whole bar without a thumb).
    const core::rect<int32_t>& getThumbRect() const { return ThumbRect; }

private:
    int32_t thickness() const;
    int32_t length() const;
    // The thumb's travel, L - 3t; 0 or less for a bar too short to hold one, whose thumb stays at the start.
    int32_t travel() const { return length() - 3 * thickness(); }
    // The value under the pointer coordinate along the bar, not clamped.
    int32_t valueAt(const core::vector2d<int32_t>& pointer) const;
    void refreshThumb();
    void layOutButtons();
    // Tells the parent; nothing without one.
    void sendChanged();
    // setValue, then tells the parent when the value moved.
    void moveTo(int32_t value);

    Ptr<IGUIButton> DecreaseButton;
    Ptr<IGUIButton> IncreaseButton;
    core::rect<int32_t> ThumbRect;
    bool MouseDown = false;
    bool Horizontal;
    bool DraggingThumb = false;
    bool TrackPress = false;
    int32_t Value = 0;
    int32_t ThumbCentre = 0;
    int32_t ThumbSize = 0;
    int32_t Max = 100;
    int32_t SmallStep = 10;
    int32_t LargeStep = 50;
    int32_t TargetValue = 0;
    uint64_t LastRepeatTime = 0;
};

} // namespace vantor::gui
