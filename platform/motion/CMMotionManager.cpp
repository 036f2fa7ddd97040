/*
 * Keeps a process-wide list of the live managers and passes each attitude sample to them. The
 * constructor adds a manager and the destructor removes it; deliverAttitude walks the list and
 * calls receive, and deviceMotion reads back what was kept. The list has one lock and each manager
 * has its own. Where both are held, the list's is taken first, and new code must keep that order
 * to avoid a deadlock.
 */
#include "platform/motion/CMMotionManager.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace platform::motion {

namespace {

// Atomic rather than locked, so the start methods can read it through isGyroAvailable while they
// hold m_lock, which is not recursive.
std::atomic<bool> g_gyroAvailable{true};

// Every live manager, for the delivery of samples.
struct ManagerList {
    std::mutex lock;
    std::vector<CMMotionManager*> managers;
};

ManagerList& Managers() {
    // Built on first use, so a manager constructed during static initialisation finds it ready. It
    // is then complete before that manager is, and so is destroyed after it.
    static ManagerList list;
    return list;
}

} // namespace

CMMotionManager::CMMotionManager() {
    ManagerList& list = Managers();
    std::lock_guard<std::mutex> hold(list.lock);
    list.managers.push_back(this);
}

CMMotionManager::~CMMotionManager() {
    ManagerList& list = Managers();
    // Waits for a delivery in progress, since deliverAttitude holds this lock for its whole walk;
    // no manager is destroyed while the walk may still call it.
    std::lock_guard<std::mutex> hold(list.lock);
    std::erase(list.managers, this);
}

void CMMotionManager::setGyroAvailableOnDevice(bool available) {
    g_gyroAvailable.store(available, std::memory_order_release);
}

bool CMMotionManager::gyroAvailableOnDevice() {
    return g_gyroAvailable.load(std::memory_order_acquire);
}

void CMMotionManager::deliverAttitude(const CMAttitude& attitude) {
    ManagerList& list = Managers();
    std::lock_guard<std::mutex> hold(list.lock);
    for (CMMotionManager* manager : list.managers) {
        manager->receive(attitude);
    }
}

int CMMotionManager::liveManagerCount() {
    ManagerList& list = Managers();
    std::lock_guard<std::mutex> hold(list.lock);
    return static_cast<int>(list.managers.size());
}

void CMMotionManager::receive(const CMAttitude& attitude) {
    std::lock_guard<std::mutex> hold(m_lock);
    // Samples that arrive while device motion is stopped are dropped, not kept for a later start.
    if (m_deviceMotionActive) {
        m_latest = CMDeviceMotion{attitude};
    }
}

bool CMMotionManager::isGyroAvailable() const {
    return gyroAvailableOnDevice();
}

void CMMotionManager::setAccelerometerUpdateInterval(double seconds) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_accelerometerInterval = seconds;
}

void CMMotionManager::setGyroUpdateInterval(double seconds) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_gyroInterval = seconds;
}

double CMMotionManager::accelerometerUpdateInterval() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_accelerometerInterval;
}

double CMMotionManager::gyroUpdateInterval() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_gyroInterval;
}

void CMMotionManager::startAccelerometerUpdates() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_accelerometerActive = true;
}

void CMMotionManager::stopAccelerometerUpdates() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_accelerometerActive = false;
}

void CMMotionManager::startGyroUpdates() {
    std::lock_guard<std::mutex> hold(m_lock);
    // Availability is read once, at the start: changing the device setting afterwards does not
    // stop updates that already run.
    m_gyroActive = isGyroAvailable();
}

void CMMotionManager::stopGyroUpdates() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_gyroActive = false;
}

void CMMotionManager::startDeviceMotionUpdates() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_deviceMotionActive = isGyroAvailable();
    // Clears the sample of an earlier run, so deviceMotion answers none until a new one arrives.
    // Starting again while running clears it too.
    m_latest.reset();
}

void CMMotionManager::stopDeviceMotionUpdates() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_deviceMotionActive = false;
    m_latest.reset();
}

bool CMMotionManager::isAccelerometerActive() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_accelerometerActive;
}

bool CMMotionManager::isGyroActive() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_gyroActive;
}

bool CMMotionManager::isDeviceMotionActive() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_deviceMotionActive;
}

std::optional<CMDeviceMotion> CMMotionManager::deviceMotion() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_latest;
}

} // namespace platform::motion
