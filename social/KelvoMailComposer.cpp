#include "social/KelvoMailComposer.h"

#include "social/KelvoLayout.h"
#include "social/KelvoPeople.h"

template <class Build>
std::vector<typename KelvoMailComposer<Build>::Person> KelvoMailComposer<Build>::getPeopleWithMail() const {
    const auto book = platform::social::ABAddressBook::ABAddressBookCreate();
    return KelvoPeopleWithMail(*book);
}

template <class Build> void KelvoMailComposer<Build>::loadView() {
    const platform::app::CGRect area = KelvoLayout::For(Build::kIsPad, m_isPortrait).container;
    auto root = std::make_shared<platform::app::UIView>();
    root->initWithFrame({0.0f, 0.0f, area.width, area.height});
    m_strip = std::make_shared<KelvoRecipientStrip<Build>>();
    m_strip->initWithFrame({0.0f, 0.0f, area.width, 65.0f});
    root->addSubview(m_strip);
    setView(std::move(root));
}

template <class Build> void KelvoMailComposer<Build>::reinit() {
    view();
    m_recipients.clear();
    m_addingMail = false;
    m_strip->setContentOffset({0.0f, 0.0f});
    refreshRecipientsList();
}

template <class Build> void KelvoMailComposer<Build>::refreshRecipientsList() {
    view();
    m_strip->setContentSize({m_strip->frame().width, m_strip->frame().height});
}

template <class Build> bool KelvoMailComposer<Build>::startAddMail() {
    m_addingMail = !m_addingMail;
    return m_addingMail;
}

template class KelvoMailComposer<KelvoPhoneBuild>;
template class KelvoMailComposer<KelvoPadBuild>;
