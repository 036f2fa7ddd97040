#include "social/KelvoRecipientStrip.h"

#include "social/KelvoMailComposer.h"
#include "social/KelvoMainController.h"

#include "platform/app/UITextField.h"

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
    // A tap on a text field of the strip (a token, or the typing field) is the field's own: it asks to
    // start editing, which a token answers by going away.
    const platform::app::CGPoint at = touches.front()->locationInView(this);
    const platform::app::CGPoint inContent{at.x + contentOffset().x, at.y + contentOffset().y};
    for (const auto& subview : subviews()) {
        const platform::app::CGRect frame = subview->frame();
        auto* field = dynamic_cast<platform::app::UITextField*>(subview.get());
        if (field != nullptr && inContent.x >= frame.x && inContent.x < frame.x + frame.width &&
            inContent.y >= frame.y && inContent.y < frame.y + frame.height) {
            field->becomeFirstResponder();
            return;
        }
    }
    if (auto* composer = KelvoMainController<Build>::sharedSingleton().sendMailViewController()) {
        composer->startAddMail();
    }
}

template class KelvoRecipientStrip<KelvoPhoneBuild>;
template class KelvoRecipientStrip<KelvoPadBuild>;
