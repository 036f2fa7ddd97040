#include "social/KelvoRecipientStrip.h"

#include "social/KelvoMailComposer.h"
#include "social/KelvoMainController.h"

template <class Build>
void KelvoRecipientStrip<Build>::touchesBegan(const platform::app::UITouchSet& touches, const platform::app::UIEvent*) {
    if (!touches.empty()) {
        m_lastTouch = touches.front()->locationInView(this);
    }
}

template <class Build>
void KelvoRecipientStrip<Build>::touchesMoved(const platform::app::UITouchSet& touches, const platform::app::UIEvent*) {
    if (touches.empty()) {
        return;
    }
    const platform::app::CGPoint now = touches.front()->locationInView(this);
    beginDragging();
    if (isScrollEnabled()) {
        const platform::app::CGPoint offset = contentOffset();
        setContentOffset({offset.x - (now.x - m_lastTouch.x), offset.y - (now.y - m_lastTouch.y)});
    }
    m_lastTouch = now;
}

template <class Build>
void KelvoRecipientStrip<Build>::touchesEnded(const platform::app::UITouchSet& touches, const platform::app::UIEvent*) {
    if (isDragging() || touches.empty()) {
        // The scroll view's own handling: the drag ends there.
        endDragging();
        return;
    }
    if (auto* composer = KelvoMainController<Build>::sharedSingleton().sendMailViewController()) {
        composer->startAddMail();
    }
}

template class KelvoRecipientStrip<KelvoPhoneBuild>;
template class KelvoRecipientStrip<KelvoPadBuild>;
