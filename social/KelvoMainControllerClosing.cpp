// Closing the social feature: everything a start built goes (the page stack, the native frame, the
// timers, the manager thread), and the game gets its status-bar orientation back. The controller, its
// hidden page and the composers stay for the next start. Closing twice is harmless.
#include "social/KelvoMainController.h"

#include "bkf/DebugOutput.h"
#include "platform/app/UIApplication.h"

namespace {

void Invalidate(std::shared_ptr<platform::app::NSTimer>& timer) {
    if (timer) {
        if (timer->isValid()) {
            timer->invalidate();
        }
        timer.reset();
    }
}

} // namespace

template <class Build> void KelvoMainController<Build>::quitKELVO() {
    releaseAllObjectsFromSuperview();
}

template <class Build> void KelvoMainController<Build>::releaseAllObjectsFromSuperview() {
    KelvoViews& v = m_views;
    if (!v.webViews.empty()) {
        bkf::DebugPrintf("%d \n", static_cast<int>(v.webViews.size()));
        platform::ui::UIWebView& top = *v.webViews.back();
        top.setDelegate(nullptr);
        top.stopLoading();
        top.removeFromSuperview();
    }
    // The pages below the top one hear nothing more either.
    for (const auto& page : v.webViews) {
        page->setDelegate(nullptr);
        page->stopLoading();
    }
    m_saveFileName.clear();
    // Every view of the frame leaves its parent, then the frame is forgotten; the views go with their
    // last holder.
    for (platform::app::UIView* view : std::initializer_list<platform::app::UIView*>{
             v.blankView.get(), v.container.get(), v.activityIndicator.get(), v.content.get()}) {
        if (view != nullptr) {
            view->removeFromSuperview();
        }
    }
    m_views = KelvoViews{};
    m_idsFromFBFriends.clear();
    detachNativeScreens();
    m_webPagesTitles.clear();
    m_ownRequests.releaseReceivedData();
    Invalidate(m_kelvoTimer);
    Invalidate(m_connectionTimer);
    if (isViewLoaded()) {
        view()->removeFromSuperview();
    }
    m_isInKelvo.store(false, std::memory_order_release);
    stopKelvoManager();
    // The application of the start may be gone by now: the one that exists is asked.
    if (platform::app::UIApplication* application = platform::app::UIApplication::sharedApplication()) {
        application->setStatusBarOrientation(m_orientationBefore);
    }
    m_application = nullptr;
}

// The closing operations of both builds (the rest of the class is instantiated with the controller).
template void KelvoMainController<KelvoPhoneBuild>::quitKELVO();
template void KelvoMainController<KelvoPhoneBuild>::releaseAllObjectsFromSuperview();
template void KelvoMainController<KelvoPadBuild>::quitKELVO();
template void KelvoMainController<KelvoPadBuild>::releaseAllObjectsFromSuperview();
