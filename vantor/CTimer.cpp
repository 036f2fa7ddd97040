/*
 * Forwards each call to the static os::Timer and keeps no state, so stopping, setting or speeding
 * up one CTimer does the same to every other one in the process.
 */
#include "vantor/CTimer.h"

#include "vantor/os/Timer.h"

namespace vantor {

uint64_t CTimer::getRealTime() const {
    return os::Timer::getRealTime();
}
uint32_t CTimer::getTime() const {
    return os::Timer::getTime();
}
void CTimer::setTime(uint32_t time) {
    os::Timer::setTime(time);
}
void CTimer::stop() {
    os::Timer::stopTimer();
}
void CTimer::start() {
    os::Timer::startTimer();
}
void CTimer::setSpeed(float speed) {
    os::Timer::setSpeed(speed);
}
float CTimer::getSpeed() const {
    return os::Timer::getSpeed();
}
bool CTimer::isStopped() const {
    return os::Timer::isStopped();
}
void CTimer::tick() {
    os::Timer::tick();
}

} // namespace vantor
