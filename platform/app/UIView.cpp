/*
 * Keeps the view tree's links, finds the view under a point, carries touches upwards and tracks
 * the windows. Ownership runs down the tree through shared pointers, while the link to the
 * superview is a plain pointer that adding, removing and destruction must keep in step. A hit test
 * walks down from front to back, shifting the point into each child's coordinates, and unhandled
 * touches then climb the superview links. The window list and the key window are global, hold
 * plain pointers and are cleaned up by the window's destructor.
 */
#include "platform/app/UIView.h"

#include <algorithm>

#include <cmath>

namespace platform::app {

CGAffineTransform CGAffineTransform::rotation(float radians) {
    const float cosine = std::cos(radians);
    const float sine = std::sin(radians);
    return {cosine, sine, -sine, cosine, 0.0f, 0.0f};
}

// The order matters, since this transform is applied before the other: moving by (10, 0) and then
// turning by a quarter circle ends with a translation of (0, 10), while the reverse order keeps
// (10, 0).
CGAffineTransform CGAffineTransform::concat(const CGAffineTransform& o) const {
    return {a * o.a + b * o.c, a * o.b + b * o.d,          c * o.a + d * o.c,
            c * o.b + d * o.d, tx * o.a + ty * o.c + o.tx, tx * o.b + ty * o.d + o.ty};
}

// The result lies between -pi and pi, so a rotation built from 3 pi / 2 reads back as -pi / 2.
float CGAffineTransform::angle() const {
    return std::atan2(b, a);
}

void UIView::setCenter(CGPoint center) {
    m_frame.x = center.x - m_frame.width / 2.0f;
    m_frame.y = center.y - m_frame.height / 2.0f;
}

namespace {

// Main thread only, like every view.
UIWindow* g_keyWindow = nullptr;

} // namespace

// Takes off the origin of the view and of each ancestor in turn: a touch at (130, 90), for a view
// at (20, 30) in a panel at (100, 50) in a window at the origin, gives (10, 10). A null view
// leaves the window location as it is.
CGPoint UITouch::locationInView(const UIView* view) const {
    CGPoint point = m_location;
    for (const UIView* step = view; step != nullptr; step = step->superview()) {
        point.x -= step->frame().x;
        point.y -= step->frame().y;
    }
    return point;
}

UIView::~UIView() {
    for (const auto& subview : m_subviews) {
        // A subview may outlive this view when others share it, so its plain pointer back must not
        // be left dangling.
        subview->m_superview = nullptr;
    }
}

void UIView::initWithFrame(const CGRect& frame) {
    m_frame = frame;
}

void UIView::addSubview(const std::shared_ptr<UIView>& view) {
    if (!view || view.get() == this) {
        return;
    }
    // The argument may be a reference to the very element of the old parent's list that the
    // removal erases; this copy keeps both the pointer and the view alive. Adding a view again to
    // the same parent moves it to the front.
    const std::shared_ptr<UIView> keep = view;
    view->removeFromSuperview();
    view->m_superview = this;
    m_subviews.push_back(keep);
}

void UIView::removeFromSuperview() {
    UIView* parent = m_superview;
    if (parent == nullptr) {
        return;
    }
    m_superview = nullptr;
    // The erase may release the last reference to this view: nothing of it is touched afterwards.
    std::erase_if(parent->m_subviews, [this](const auto& view) { return view.get() == this; });
}

UIView* UIView::viewWithTag(int tag) {
    if (m_tag == tag) {
        return this;
    }
    for (const auto& view : m_subviews) {
        if (UIView* found = view->viewWithTag(tag)) {
            return found;
        }
    }
    return nullptr;
}

UIWindow* UIView::window() {
    UIView* root = this;
    // A view whose root is not a window gets null from the cast; a window gets itself.
    while (root->m_superview != nullptr) {
        root = root->m_superview;
    }
    return dynamic_cast<UIWindow*>(root);
}

bool UIView::pointInside(CGPoint point) const {
    // The right and bottom edges are outside, so two views side by side do not both claim their
    // shared edge, and a view of zero size holds no point.
    return point.x >= 0.0f && point.y >= 0.0f && point.x < m_frame.width && point.y < m_frame.height;
}

UIView* UIView::hitTest(CGPoint point) {
    if (m_hidden || !m_userInteractionEnabled || m_alpha <= 0.01f || !pointInside(point)) {
        return nullptr;
    }
    // The last subview is the front one.
    const CGPoint origin = boundsOrigin();
    // With a bounds origin of (0, 100), the point (50, 40) reaches a child framed at (10, 120) as
    // (40, 20). A child outside this view's area is not reached, because the parent's own test
    // comes first.
    for (auto it = m_subviews.rbegin(); it != m_subviews.rend(); ++it) {
        const CGRect child = (*it)->frame();
        if (UIView* hit = (*it)->hitTest(CGPoint{point.x + origin.x - child.x, point.y + origin.y - child.y})) {
            return hit;
        }
    }
    return this;
}

// An override that does not call this one ends the climb at its view. The touches need no
// conversion on the way, as they keep window locations.
void UIView::touchesBegan(const UITouchSet& touches, const UIEvent* event) {
    if (m_superview != nullptr) {
        m_superview->touchesBegan(touches, event);
    }
}

void UIView::touchesMoved(const UITouchSet& touches, const UIEvent* event) {
    if (m_superview != nullptr) {
        m_superview->touchesMoved(touches, event);
    }
}

void UIView::touchesEnded(const UITouchSet& touches, const UIEvent* event) {
    if (m_superview != nullptr) {
        m_superview->touchesEnded(touches, event);
    }
}

void UIView::touchesCancelled(const UITouchSet& touches, const UIEvent* event) {
    if (m_superview != nullptr) {
        m_superview->touchesCancelled(touches, event);
    }
}

namespace {

std::vector<UIWindow*>& AllWindows() {
    static std::vector<UIWindow*> windows;
    return windows;
}

} // namespace

UIWindow::UIWindow() {
    AllWindows().push_back(this);
}

UIWindow::~UIWindow() {
    // The key window is not owned, so it is cleared here before the pointer goes stale.
    if (g_keyWindow == this) {
        g_keyWindow = nullptr;
    }
    auto& windows = AllWindows();
    windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
}

std::vector<UIWindow*> UIWindow::windows() {
    return AllWindows();
}

std::shared_ptr<gl::CAEAGLLayer> UIWindow::drawableLayer() const {
    // Looks at direct subviews alone, back to front, so the earliest added one with a layer wins.
    for (const auto& view : subviews()) {
        if (auto layer = view->eaglLayer()) {
            return layer;
        }
    }
    return eaglLayer();
}

void UIWindow::makeKeyAndVisible() {
    setHidden(false);
    g_keyWindow = this;
}

bool UIWindow::isKeyWindow() const {
    return g_keyWindow == this;
}

UIWindow* UIWindow::keyWindow() {
    return g_keyWindow;
}

} // namespace platform::app
