#pragma once

#include "social/KelvoBuilds.h"
#include "social/KelvoPlainTextView.h"

#include "platform/app/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIViewController.h"

#include <memory>
#include <string>
#include <vector>

// The in-app message composer: recipients (names and user ids, in step) shown as tokens on a strip,
// an add button while more recipients may be added, and the text. The main controller makes it once
// and keeps it across starts; every opening resets it (initArrays). Main thread only.
template <class Build> class KelvoMessageComposer final : public platform::ui::UIViewController {
public:
    bool allowAddRecipients() const { return m_allowAddRecipients; }
    void setAllowAddRecipients(bool allow) { m_allowAddRecipients = allow; }
    std::vector<std::string>& recipientsNamesArray() { return m_recipientsNames; }
    std::vector<std::string>& recipientsUsersIdArray() { return m_recipientsUserIds; }
    bool isPortrait() const { return m_isPortrait; }
    void setM_isPortrait(bool portrait) requires(Build::kIsPad) { m_isPortrait = portrait; }
    void updateOrientation(bool portrait) requires(Build::kIsPad) { m_isPortrait = portrait; }

    // Starts a new message: the recipients, their tokens and the text are emptied, and the add button
    // shows only when recipients may be added.
    void initArrays();
    // A token for a recipient's name on the strip.
    void addTextFieldWithString(const std::string& name);
    // Lays the tokens out again from the start of the strip.
    void refreshRecipientsList();

    KelvoPlainTextView<Build>& smsContentView() {
        view();
        return *m_text;
    }
    platform::app::UIButton& addButton() {
        view();
        return *m_addButton;
    }
    const std::vector<std::shared_ptr<platform::ui::UILabel>>& tokens() const { return m_tokens; }

private:
    void loadView() override;

    bool m_allowAddRecipients = true;
    bool m_isPortrait = true;
    std::vector<std::string> m_recipientsNames;
    std::vector<std::string> m_recipientsUserIds;
    std::shared_ptr<platform::app::UIView> m_strip;
    std::shared_ptr<platform::app::UIButton> m_addButton;
    std::vector<std::shared_ptr<platform::ui::UILabel>> m_tokens;
    std::shared_ptr<KelvoPlainTextView<Build>> m_text;
};

extern template class KelvoMessageComposer<KelvoPhoneBuild>;
extern template class KelvoMessageComposer<KelvoPadBuild>;
