#pragma once

#include "social/KelvoBuilds.h"
#include "social/KelvoRecipientStrip.h"

#include "platform/social/ABAddressBook.h"
#include "platform/ui/UIViewController.h"

#include <memory>
#include <string>
#include <vector>

// The e-mail composer of the social feature: invitations and game recommendations to address-book
// people or typed addresses. The main controller makes it once and keeps it across starts; every
// opening sets its page and game and resets it (reinit), so nothing of an earlier opening stays.
// Main thread only.
template <class Build> class KelvoMailComposer final : public platform::ui::UIViewController {
public:
    using Person = platform::social::ABRecordRef;

    // The address-book people with an address, sorted by display name; a new list for the caller.
    std::vector<Person> getPeopleWithMail() const;

    // The page the composer opens with (its address template) and the game a recommendation is for.
    const std::string& urlView() const { return m_urlView; }
    void setUrlView(const std::string& address) { m_urlView = address; }
    const std::string& gameId() const { return m_gameId; }
    void setGameId(const std::string& gameId) { m_gameId = gameId; }
    bool isPortrait() const { return m_isPortrait; }
    void setM_isPortrait(bool portrait) requires(Build::kIsPad) { m_isPortrait = portrait; }
    void updateOrientation(bool portrait) requires(Build::kIsPad) { m_isPortrait = portrait; }

    // Forgets what the last opening left: its recipients and an address entry in progress.
    void reinit();
    // A tap on the recipient strip: starts an address entry, or ends the one in progress. True while
    // an entry is in progress afterwards.
    bool startAddMail();
    // Lays the recipient tokens out again from the start of the strip.
    void refreshRecipientsList();
    bool isAddingMail() const { return m_addingMail; }
    const std::vector<Person>& recipients() const { return m_recipients; }
    KelvoRecipientStrip<Build>& recipientStrip() {
        view();
        return *m_strip;
    }

private:
    void loadView() override;

    std::string m_urlView;
    std::string m_gameId;
    bool m_isPortrait = true;
    bool m_addingMail = false;
    std::vector<Person> m_recipients;
    std::shared_ptr<KelvoRecipientStrip<Build>> m_strip;
};

extern template class KelvoMailComposer<KelvoPhoneBuild>;
extern template class KelvoMailComposer<KelvoPadBuild>;
