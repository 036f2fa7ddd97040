#pragma once

#include "social/KelvoBuilds.h"

#include "platform/ui/UIScrollView.h"

// The mail composer's strip of recipient tokens: a drag scrolls it; a tap (a touch that ends without
// a drag) starts an address entry, or ends the one in progress, in the mail composer of the main
// controller. Main thread only.
template <class Build> class KelvoRecipientStrip final : public platform::ui::UIScrollView {
public:
    void touchesBegan(const platform::app::UITouchSet& touches, const platform::app::UIEvent* event) override;
    void touchesMoved(const platform::app::UITouchSet& touches, const platform::app::UIEvent* event) override;
    void touchesEnded(const platform::app::UITouchSet& touches, const platform::app::UIEvent* event) override;
    const char* className() const override { return "MyUIScrollView"; }

private:
    platform::app::CGPoint m_lastTouch;
};

extern template class KelvoRecipientStrip<KelvoPhoneBuild>;
extern template class KelvoRecipientStrip<KelvoPadBuild>;
