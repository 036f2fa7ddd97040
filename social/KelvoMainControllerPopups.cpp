// The main controller's popup notices: started with the feature when the bundle enables them, over the
// page area of the controller.
#include "social/KelvoMainController.h"
#include "social/KelvoPopupMessages.h"
#include "social/KelvoSettings.h"

namespace {

// The controller as the popups see it.
template <class Build> class KelvoControllerPopupHost final : public KelvoPopupHost {
public:
    explicit KelvoControllerPopupHost(KelvoMainController<Build>& controller) : m_controller(controller) {}

    // Popups are placed in the content view, the same one that holds the finished pages.
    platform::app::UIView* popupParent() override { return m_controller.views().content.get(); }
    // True from the start of a load until the page finishes.
    bool pageIsLoading() const override { return m_controller.browserHaveActivity(); }
    std::shared_ptr<const platform::ui::UIImage> loadResourceImage(const std::string& name) const override {
        return m_controller.loadImageFromRes(name);
    }
    std::string serviceAddress() const override { return KelvoMainController<Build>::webAddress(); }

private:
    KelvoMainController<Build>& m_controller;
};

} // namespace

template <class Build> void KelvoMainController<Build>::startPopupMessages() {
    // Popups run only when the setting is exactly "1"; if absent it counts as "0". Running popups
    // are then stopped but kept for a later start.
    if (KelvoBundleSetting(kKelvoPopupMessagesSetting, "0") != "1") {
        if (m_popups) {
            m_popups->stop();
        }
        return;
    }
    if (!m_popups) {
        // The host must exist before the popups, which are built on a reference to it. Both are
        // created once and reused on later starts.
        m_popupHost = std::make_unique<KelvoControllerPopupHost<Build>>(*this);
        m_popups = std::make_unique<KelvoPopupMessages>(*m_popupHost);
    }
    m_popups->initAndPreparePopupMessages();
}

// A touch closes the popup on show; before the popups have been created it does nothing.
template <class Build> void KelvoMainController<Build>::viewTouched() {
    if (m_popups) {
        m_popups->closeQuickly();
    }
}

// Both builds are instantiated here because the bodies are in this source file.
template void KelvoMainController<KelvoPhoneBuild>::startPopupMessages();
template void KelvoMainController<KelvoPhoneBuild>::viewTouched();
template void KelvoMainController<KelvoPadBuild>::startPopupMessages();
template void KelvoMainController<KelvoPadBuild>::viewTouched();
