#pragma once

#include "social/KelvoBuilds.h"

#include "platform/app/UIAlertView.h"
#include "platform/ui/UIActionSheet.h"
#include "platform/ui/UIViewController.h"

#include <memory>
#include <string>

// The sheet of actions on another user or on a game, opened by the main controller's page buttons
// with what the page says of that user or game. A choice opens a page of the web application on the
// main controller's stack, opens a composer, or first asks for a rating or a confirmation. The view is
// a clear full-screen view that only hosts the sheet. Ids from pages go into addresses percent-encoded,
// each as one path segment. Main thread only.
template <class Build>
class KelvoActionSheet final : public platform::ui::UIViewController,
                               private platform::ui::UIActionSheetDelegate,
                               private platform::app::UIAlertViewDelegate {
public:
    struct Settings {
        std::string userIdString;
        std::string userNameString;
        std::string iGameid;
        std::string sGameName;
        std::string sMessage;
        bool bRecommendGame = false;
        bool bInteractFriend = false;
        bool bIsFriend = false;
        bool bShowRate = false;
        bool bShowAddFriend = false;
    };

    KelvoActionSheet() = default;
    ~KelvoActionSheet() override;
    KelvoActionSheet(const KelvoActionSheet&) = delete;
    KelvoActionSheet& operator=(const KelvoActionSheet&) = delete;

    const Settings& settings() const { return m_settings; }
    void setUserIdString(const std::string& id) { m_settings.userIdString = id; }
    void setUserNameString(const std::string& name) { m_settings.userNameString = name; }
    void setIGameid(const std::string& id) { m_settings.iGameid = id; }
    void setSGameName(const std::string& name) { m_settings.sGameName = name; }
    void setSMessage(const std::string& message) { m_settings.sMessage = message; }
    void setBRecommendGame(bool on) { m_settings.bRecommendGame = on; }
    void setBInteractFriend(bool on) { m_settings.bInteractFriend = on; }
    void setBIsFriend(bool on) { m_settings.bIsFriend = on; }
    void setBShowRate(bool on) { m_settings.bShowRate = on; }
    void setBShowAddFriend(bool on) { m_settings.bShowAddFriend = on; }
    bool isPortrait() const { return m_isPortrait; }
    void setM_isPortrait(bool portrait) requires(Build::kIsPad) { m_isPortrait = portrait; }
    void updateOrientation(bool portrait) requires(Build::kIsPad);

    // Shows the choices the settings call for: the game's, a friend's, another person's, or none.
    void showActionSheet();
    int timesShown() const { return m_timesShown; }
    // The sheet last shown, and the rate or delete alert last shown (null before one).
    const std::shared_ptr<platform::ui::UIActionSheet>& sheet() const { return m_sheet; }
    const std::shared_ptr<platform::app::UIAlertView>& alert() const { return m_alert; }

private:
    void loadView() override;
    void openPage(const std::string& path);
    void actionSheetClickedButtonAtIndex(platform::ui::UIActionSheet& sheet, int index) override;
    void alertViewClickedButtonAtIndex(platform::app::UIAlertView& alert, int index) override;
    void showRateAlert();
    void showDeleteAlert();

    Settings m_settings;
    bool m_isPortrait = true;
    int m_timesShown = 0;
    std::shared_ptr<platform::ui::UIActionSheet> m_sheet;
    std::shared_ptr<platform::app::UIAlertView> m_alert;
};

extern template class KelvoActionSheet<KelvoPhoneBuild>;
extern template class KelvoActionSheet<KelvoPadBuild>;
