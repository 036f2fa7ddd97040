// The social controller's spinner, its two connection watchdogs and its alerts. The start-up watchdog
// closes the views when neither a page nor a tab came within its interval of the start; the page-load
// watchdog warns once per load that has not finished within its interval and leaves the views open.
#include "social/KelvoMainController.h"

#include "social/KelvoTexts.h"

#include "bkf/DebugOutput.h"
#include "platform/app/NSRunLoop.h"

namespace {

// Runs the controller's busy spinner and raises its connection warnings, steered by flags: a check
// whose flag is already true returns at once, so whoever starts a load must set the flags back
// first. Both warnings end in showAlert, which puts the alert up on the calling thread, while
// startAlert passes its text to the main run loop and reaches showAlert from there. The timer
// callbacks capture the raw controller pointer, so a pending timer must not outlive the
// controller.
constexpr double kActivityNotificationSeconds = 0.5;

} // namespace

template <class Build> void KelvoMainController<Build>::startActivityTimer() {
    if (auto& spinner = m_views.activityIndicator) {
        // Stopped and hidden before it is shown and started, so a second call while the spinner
        // turns goes through the same states as a first one.
        spinner->stopAnimating();
        spinner->setHidden(true);
        spinner->setHidden(false);
        spinner->startAnimating();
    }
}

template <class Build> void KelvoMainController<Build>::stopActivityTimer() {
    if (auto& spinner = m_views.activityIndicator) {
        spinner->setHidden(true);
        spinner->stopAnimating();
    }
}

template <class Build> void KelvoMainController<Build>::startActivityNotificationMethod() {
    // The flag is read when the timer fires, not when it was set up: a page that finished within
    // the half second brings up no spinner.
    if (m_browserHaveActivity) {
        startActivityTimer();
    }
}

template <class Build> void KelvoMainController<Build>::startUploadingPhoto() {
    KelvoViews& v = m_views;
    // The content view stands for the whole set: once it exists, the button, label and spinner
    // below are used without a check of their own.
    if (!v.content) {
        return;
    }
    v.editButton->removeFromSuperview();
    v.editLabel->removeFromSuperview();
    v.activityIndicator->stopAnimating();
    v.activityIndicator->setHidden(true);
    // An earlier one-shot that is still pending is dropped, so two uploads in quick succession
    // leave one callback, counted from the second.
    if (m_activityNotificationTimer) {
        m_activityNotificationTimer->invalidate();
    }
    m_activityNotificationTimer = platform::app::NSTimer::scheduledTimer(
        kActivityNotificationSeconds, false, [this](platform::app::NSTimer&) { startActivityNotificationMethod(); });
}

template <class Build> void KelvoMainController<Build>::endUploadingPhoto() {
    KelvoViews& v = m_views;
    if (!v.content) {
        return;
    }
    v.activityIndicator->stopAnimating();
    // Puts back what startUploadingPhoto took off; the button and label stayed alive in m_views
    // meanwhile.
    v.content->addSubview(v.editButton);
    v.content->addSubview(v.editLabel);
}

template <class Build> void KelvoMainController<Build>::restartConnectionTimer() {
    // The old timer repeats, so replacing the pointer without invalidating it could leave it
    // firing beside the new one. The new interval counts from this call.
    if (m_connectionTimer) {
        m_connectionTimer->invalidate();
        m_connectionTimer.reset();
    }
    m_connectionTimer = platform::app::NSTimer::scheduledTimer(
        kConnectionCheckSeconds, true, [this](platform::app::NSTimer&) { showHTTPNotConnected(); });
}

template <class Build> void KelvoMainController<Build>::showHTTPErrorConnection() {
    if (m_connectionWasOk) {
        return;
    }
    // The views go first and the alert follows, built on its own and not from the views just
    // released.
    releaseAllObjectsFromSuperview();
    showAlert(KelvoText(kKelvoTextNoConnection, currentLanguage()));
}

template <class Build> void KelvoMainController<Build>::showHTTPNotConnected() {
    if (m_isStillConnected) {
        return;
    }
    stopActivityTimer();
    // Set to true although the check has just failed: the flag acts as a latch. The timer repeats,
    // and without this line each further tick would raise the same alert until the flag was
    // cleared for the next load.
    m_isStillConnected = true;
    showAlert(KelvoText(kKelvoTextNoConnection, currentLanguage()));
}

template <class Build> void KelvoMainController<Build>::showAlert(const std::string& message) {
    auto alert = platform::app::UIAlertView::create("", message, this, KelvoText(kKelvoTextOk, currentLanguage()));
    alert->show();
}

template <class Build> void KelvoMainController<Build>::startAlert(const char* message) {
    // The caller's text may be freed as soon as this returns: the main thread gets its own copy.
    std::string text = message != nullptr ? message : "";
    platform::app::NSRunLoop* main = platform::app::NSRunLoop::mainRunLoop();
    // The callback looks the controller up when it runs instead of holding a pointer to it. A null
    // message arrives as empty text, and if the run loop is missing or refuses the work, the alert
    // is dropped with a debug line.
    if (main == nullptr || !main->perform([text = std::move(text)] { sharedSingleton().showAlert(text); })) {
        bkf::DebugPrintf("[social] no main run loop: an alert is not shown");
    }
}

// The watchdog and alert operations of both builds (the rest of the class is instantiated with the
// controller).
template void KelvoMainController<KelvoPhoneBuild>::startActivityTimer();
template void KelvoMainController<KelvoPhoneBuild>::stopActivityTimer();
template void KelvoMainController<KelvoPhoneBuild>::startActivityNotificationMethod();
template void KelvoMainController<KelvoPhoneBuild>::startUploadingPhoto();
template void KelvoMainController<KelvoPhoneBuild>::endUploadingPhoto();
template void KelvoMainController<KelvoPhoneBuild>::restartConnectionTimer();
template void KelvoMainController<KelvoPhoneBuild>::showHTTPErrorConnection();
template void KelvoMainController<KelvoPhoneBuild>::showHTTPNotConnected();
template void KelvoMainController<KelvoPhoneBuild>::showAlert(const std::string&);
template void KelvoMainController<KelvoPhoneBuild>::startAlert(const char*);
// The method bodies are visible in this source file alone, so a method added here needs a line for
// the phone and one for the pad, or callers elsewhere may fail to link.
template void KelvoMainController<KelvoPadBuild>::startActivityTimer();
template void KelvoMainController<KelvoPadBuild>::stopActivityTimer();
template void KelvoMainController<KelvoPadBuild>::startActivityNotificationMethod();
template void KelvoMainController<KelvoPadBuild>::startUploadingPhoto();
template void KelvoMainController<KelvoPadBuild>::endUploadingPhoto();
template void KelvoMainController<KelvoPadBuild>::restartConnectionTimer();
template void KelvoMainController<KelvoPadBuild>::showHTTPErrorConnection();
template void KelvoMainController<KelvoPadBuild>::showHTTPNotConnected();
template void KelvoMainController<KelvoPadBuild>::showAlert(const std::string&);
template void KelvoMainController<KelvoPadBuild>::startAlert(const char*);
