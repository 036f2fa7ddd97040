#include "social/KelvoActionSheet.h"

#include "social/KelvoLayout.h"

template <class Build> void KelvoActionSheet<Build>::loadView() {
    const platform::app::CGRect area = KelvoLayout::For(Build::kIsPad, m_isPortrait).container;
    auto root = std::make_shared<platform::app::UIView>();
    root->initWithFrame({0.0f, 0.0f, area.width, area.height});
    setView(std::move(root));
}

template <class Build> void KelvoActionSheet<Build>::showActionSheet() {
    ++m_timesShown;
}

template class KelvoActionSheet<KelvoPhoneBuild>;
template class KelvoActionSheet<KelvoPadBuild>;
