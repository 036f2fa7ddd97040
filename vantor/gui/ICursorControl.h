#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/core/vector2d.h"

namespace vantor::core {
template <class T> class rect;
}

namespace vantor::gui {

// The cursor as the GUI sees it: visibility, position in pixels and relative to the screen (0 to 1).
class ICursorControl : public virtual IReferenceCounted {
public:
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() const = 0;
    virtual void setPosition(const core::vector2d<float>& position) = 0;
    virtual void setPosition(float x, float y) = 0;
    virtual void setPosition(const core::vector2d<int>& position) = 0;
    virtual void setPosition(int x, int y) = 0;
    virtual core::vector2d<int> getPosition() = 0;
    virtual core::vector2d<float> getRelativePosition() = 0;
    virtual void setReferenceRect(const core::rect<int>* rectangle) = 0;
};

} // namespace vantor::gui
