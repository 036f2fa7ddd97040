#include "social/KelvoSearchOverlay.h"

#include <functional>
#include <memory>

namespace {

// The overlay's view: its touches go to the overlay. The view keeps itself alive for the call, since
// the overlay (its owner) goes away inside it.
class KelvoOverlayView final : public platform::app::UIView {
public:
    explicit KelvoOverlayView(std::function<void()> touched) : m_touched(std::move(touched)) {}

    void touchesBegan(const platform::app::UITouchSet&, const platform::app::UIEvent*) override {
        const std::shared_ptr<platform::app::UIView> keep = shared_from_this();
        const std::function<void()> touched = m_touched;
        touched();
    }
    const char* className() const override { return "KelvoOverlayView"; }

private:
    std::function<void()> m_touched;
};

} // namespace

template <class Build> void KelvoSearchOverlay<Build>::loadView() {
    auto view = std::make_shared<KelvoOverlayView>([this] { touchesBegan(); });
    view->initWithFrame(platform::app::CGRect{0.0f, 0.0f, 0.0f, 0.0f});
    setView(std::move(view));
}

template <class Build> void KelvoSearchOverlay<Build>::touchesBegan() {
    KelvoSearchTable* table = m_tableController;
    if (table != nullptr) {
        table->searchBarCancelButtonClicked(table->mySearchBar());
    }
}

template class KelvoSearchOverlay<KelvoPhoneBuild>;
template class KelvoSearchOverlay<KelvoPadBuild>;
