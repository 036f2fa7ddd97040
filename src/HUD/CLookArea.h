#pragma once

#include "HUD/CButton.h"

// An invisible control over the whole screen that turns the view: the first finger on it posts a zero look
// delta (event 11) at the press and then each move's delta from the move before. A second finger is ignored,
// with its moves and its end; nothing is posted on release.
class CLookArea : public CButton {
public:
    CLookArea();
    ~CLookArea() override;

    void OnTouchBegan(Point point, const void* touch) override;
    void OnTouchMoved(Point point, const void* touch) override;
    void OnTouchEnded(Point point, const void* touch) override;
    void OnTouchCancelled(Point point, const void* touch) override;
    void OnDrag() override;
    void OnRelease() override {}
};
