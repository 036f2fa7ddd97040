#pragma once

#include "platform/app/UIScreen.h"
#include "platform/app/UITouch.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::gl {
class CAEAGLLayer;
}

namespace platform::app {

class UIWindow;

// A colour: red, green, blue and alpha, each 0 to 1.
struct UIColor {
    float red = 0.0f, green = 0.0f, blue = 0.0f, alpha = 0.0f;

    static UIColor clearColor() { return {}; }
    static UIColor whiteColor() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    static UIColor redColor() { return {1.0f, 0.0f, 0.0f, 1.0f}; }
    bool operator==(const UIColor& other) const = default;
};

// A transition of a view's layer: its type ("push", "fade", "moveIn", ...), subtype ("fromRight", ...),
// duration in seconds, timing function ("easeInEaseOut"; empty: linear) and the key it was added under.
// Views keep the ones added to them, in order.
struct CATransition {
    std::string type;
    std::string subtype;
    double duration = 0.0;
    std::string timingFunction;
    std::string key;
};

// An affine transform of a view about its centre: x' = a x + c y + tx, y' = b x + d y + ty.
struct CGAffineTransform {
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, tx = 0.0f, ty = 0.0f;

    static CGAffineTransform identity() { return {}; }
    static CGAffineTransform rotation(float radians);
    static CGAffineTransform translation(float x, float y) { return {1.0f, 0.0f, 0.0f, 1.0f, x, y}; }
    // This transform followed by the other one.
    CGAffineTransform concat(const CGAffineTransform& other) const;
    // The angle of the rotation part, in radians.
    float angle() const;
};

// A rectangle of the screen that draws and takes touches. Views hold their subviews (counted);
// the window a view is in is the root of its hierarchy. Main thread only.
class UIView : public std::enable_shared_from_this<UIView> {
public:
    UIView() = default;
    virtual ~UIView();
    UIView(const UIView&) = delete;
    UIView& operator=(const UIView&) = delete;

    // Sets the frame (and the bounds' size).
    virtual void initWithFrame(const CGRect& frame);

    CGRect frame() const { return m_frame; }
    // The frame's size at the origin.
    CGRect bounds() const {
        const CGPoint origin = boundsOrigin();
        return CGRect{origin.x, origin.y, m_frame.width, m_frame.height};
    }
    // Where the subviews' coordinates start inside the view: the origin for plain views, the scrolled
    // offset for scroll views. Touches reach the subviews shifted by it.
    virtual CGPoint boundsOrigin() const { return {}; }
    float contentScaleFactor() const { return m_contentScaleFactor; }
    void setContentScaleFactor(float scale) { m_contentScaleFactor = scale; }
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden) { m_hidden = hidden; }
    bool isMultipleTouchEnabled() const { return m_multipleTouchEnabled; }
    void setMultipleTouchEnabled(bool enabled) { m_multipleTouchEnabled = enabled; }
    bool isExclusiveTouch() const { return m_exclusiveTouch; }
    void setExclusiveTouch(bool exclusive) { m_exclusiveTouch = exclusive; }
    bool isUserInteractionEnabled() const { return m_userInteractionEnabled; }
    void setUserInteractionEnabled(bool enabled) { m_userInteractionEnabled = enabled; }
    // 0 transparent to 1 opaque; a view at 0 takes no touches.
    float alpha() const { return m_alpha; }
    void setAlpha(float alpha) { m_alpha = alpha; }
    // Drawing only: touches still find the view by its frame.
    const CGAffineTransform& transform() const { return m_transform; }
    void setTransform(const CGAffineTransform& transform) { m_transform = transform; }
    CGPoint center() const { return CGPoint{m_frame.x + m_frame.width / 2.0f, m_frame.y + m_frame.height / 2.0f}; }
    // Moves the frame so that its centre is the point.
    void setCenter(CGPoint center);

    void addSubview(const std::shared_ptr<UIView>& view);
    void removeFromSuperview();
    const std::vector<std::shared_ptr<UIView>>& subviews() const { return m_subviews; }
    UIView* superview() const { return m_superview; }
    // The window at the root of the hierarchy; null while the view is in none.
    UIWindow* window();

    // The deepest visible view that takes touches at the point (in this view's coordinates); null outside.
    UIView* hitTest(CGPoint point);
    // Whether the point (in this view's coordinates) lies on the view: inside its frame's size by default.
    virtual bool pointInside(CGPoint point) const;

    // The OpenGL ES drawable behind the view; null for views that do not draw with OpenGL ES.
    virtual std::shared_ptr<gl::CAEAGLLayer> eaglLayer() const { return nullptr; }

    // Touch delivery; the default passes the touches up to the superview.
    virtual void touchesBegan(const UITouchSet& touches, const UIEvent* event);
    virtual void touchesMoved(const UITouchSet& touches, const UIEvent* event);
    virtual void touchesEnded(const UITouchSet& touches, const UIEvent* event);
    virtual void touchesCancelled(const UITouchSet& touches, const UIEvent* event);

    virtual void layoutSubviews() {}

    // A number that finds the view in a tree (0 by default); viewWithTag searches this view first,
    // then its subviews depth first, and answers null when none has the tag.
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    UIView* viewWithTag(int tag);
    // The fill behind the view's contents; none (never set) draws nothing.
    bool hasBackgroundColor() const { return m_hasBackgroundColor; }
    UIColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const UIColor& color) {
        m_backgroundColor = color;
        m_hasBackgroundColor = true;
    }
    // The transitions added to the view's layer, oldest first.
    void addLayerTransition(const CATransition& transition) { m_transitions.push_back(transition); }
    const std::vector<CATransition>& layerTransitions() const { return m_transitions; }

    // The class name and the contents a view tree dump shows after the frame (texts, images...).
    virtual const char* className() const { return "UIView"; }
    virtual std::string describeContents() const { return {}; }

private:
    CGRect m_frame;
    int m_tag = 0;
    bool m_hasBackgroundColor = false;
    UIColor m_backgroundColor;
    std::vector<CATransition> m_transitions;
    float m_contentScaleFactor = 1.0f;
    bool m_hidden = false;
    bool m_multipleTouchEnabled = false;
    bool m_exclusiveTouch = false;
    bool m_userInteractionEnabled = true;
    float m_alpha = 1.0f;
    CGAffineTransform m_transform;
    UIView* m_superview = nullptr;
    std::vector<std::shared_ptr<UIView>> m_subviews;
};

// The root of a view hierarchy on one screen. The key window takes the touches of the input script.
class UIWindow : public UIView {
public:
    UIWindow();
    ~UIWindow() override;
    // Every window that exists, oldest first.
    static std::vector<UIWindow*> windows();
    // The OpenGL ES drawable the window shows: its first subview's that has one, else its own; null
    // before there is one.
    std::shared_ptr<gl::CAEAGLLayer> drawableLayer() const;

    UIScreen* screen() const { return m_screen; }
    void setScreen(UIScreen* screen) { m_screen = screen; }
    // Shows the window and makes it the key window.
    void makeKeyAndVisible();
    bool isKeyWindow() const;

    // The key window; null before one was made key or after it was destroyed.
    static UIWindow* keyWindow();

private:
    UIScreen* m_screen = nullptr;
};

} // namespace platform::app
