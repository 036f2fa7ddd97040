#pragma once

#include "social/KelvoBuilds.h"

#include "platform/app/UIButton.h"
#include "platform/ui/UIDrawnView.h"

#include <cstdint>
#include <memory>
#include <string>

// The unread count of a footer tab: a clear view over the tab button that draws the count on a badge
// image whose right edge is at topRightX (its top at 0). A count of 0 draws nothing. Touching the
// badge acts at once as a tap on its tab; the touch end goes to the inbox tab. One class per build
// (KelvoBadgeNumber below: its images come from the build's resource folder). Main thread only.
class KelvoBadge : public platform::ui::UIDrawnView {
public:
    KelvoBadge();

    void initWithFrame(const platform::app::CGRect& frame) override;

    int32_t count() const { return m_count; }
    void setCount(int32_t count) { m_count = count; }
    int32_t topRightX() const { return m_topRightX; }
    void setTopRightX(int32_t x) { m_topRightX = x; }
    // Kept for callers; the badge's top is always at 0.
    int32_t topRightY() const { return m_topRightY; }
    void setTopRightY(int32_t y) { m_topRightY = y; }
    // The tab the badge sits on (it holds the badge, so the badge only refers to it).
    std::shared_ptr<platform::app::UIButton> onButton() const { return m_onButton.lock(); }
    void setOnButton(const std::shared_ptr<platform::app::UIButton>& button) { m_onButton = button; }
    bool bRed() const { return m_red; }
    void setBRed(bool red) { m_red = red; }
    // Where touch ends go: the controller's inbox tab.
    void setTouchEndTarget(const std::shared_ptr<platform::app::UIView>& target) { m_touchEndTarget = target; }

    // Sets the count and draws the badge again.
    void drawWithCount(int32_t count);
    // The badge image for the count: one digit, two digits, three or more; red or blue. Empty for 0.
    static std::string ImageName(int32_t count, bool red);

    void touchesBegan(const platform::app::UITouchSet& touches, const platform::app::UIEvent* event) override;
    void touchesEnded(const platform::app::UITouchSet& touches, const platform::app::UIEvent* event) override;

protected:
    void drawRect(const platform::app::CGRect& rect) override;
    // The resource folder the badge images come from.
    virtual const char* resourceFolder() const = 0;

private:
    int32_t m_count = 0;
    int32_t m_topRightX = 0;
    int32_t m_topRightY = 0;
    std::weak_ptr<platform::app::UIButton> m_onButton;
    bool m_red = false;
    std::weak_ptr<platform::app::UIView> m_touchEndTarget;
};

template <class Build> class KelvoBadgeNumber final : public KelvoBadge {
public:
    const char* className() const override { return Build::kIsPad ? "BadgeNumberIPad" : "BadgeNumber"; }

protected:
    const char* resourceFolder() const override { return Build::kResourceFolder; }
};

using BadgeNumber = KelvoBadgeNumber<KelvoPhoneBuild>;
using BadgeNumberIPad = KelvoBadgeNumber<KelvoPadBuild>;
