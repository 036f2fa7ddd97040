/*
 * Holds the shared accelerometer's delegate and update interval, and passes samples straight to
 * the delegate on the calling thread. One recursive mutex guards both fields.
 */
#include "platform/motion/UIAccelerometer.h"

namespace platform::motion {

UIAccelerometer& UIAccelerometer::sharedAccelerometer() {
    static UIAccelerometer accelerometer;
    return accelerometer;
}

void UIAccelerometer::setDelegate(UIAccelerometerDelegate* delegate) {
    std::lock_guard<std::recursive_mutex> hold(m_mutex);
    m_delegate = delegate;
}

UIAccelerometerDelegate* UIAccelerometer::delegate() const {
    std::lock_guard<std::recursive_mutex> hold(m_mutex);
    return m_delegate;
}

void UIAccelerometer::setUpdateInterval(double seconds) {
    std::lock_guard<std::recursive_mutex> hold(m_mutex);
    m_updateInterval = seconds;
}

double UIAccelerometer::updateInterval() const {
    std::lock_guard<std::recursive_mutex> hold(m_mutex);
    return m_updateInterval;
}

void UIAccelerometer::deliverAcceleration(const UIAcceleration& acceleration) {
    std::lock_guard<std::recursive_mutex> hold(m_mutex);
    if (m_delegate != nullptr) {
        // Called with the mutex held, so setDelegate on another thread waits until this call
        // returns. A delegate must therefore not wait for a thread that needs this object.
        m_delegate->accelerometerDidAccelerate(*this, acceleration);
    }
}

} // namespace platform::motion
