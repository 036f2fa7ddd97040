#pragma once

#include "social/KelvoBuilds.h"

#include "platform/ui/UIViewController.h"

#include <string>

// The sheet of actions on another user or on a game, opened by the main controller's page buttons
// with what the page says of that user or game. Main thread only.
template <class Build> class KelvoActionSheet final : public platform::ui::UIViewController {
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
    void updateOrientation(bool portrait) requires(Build::kIsPad) { m_isPortrait = portrait; }

    // Shows the choices the settings call for.
    void showActionSheet();
    int timesShown() const { return m_timesShown; }

private:
    void loadView() override;

    Settings m_settings;
    bool m_isPortrait = true;
    int m_timesShown = 0;
};

extern template class KelvoActionSheet<KelvoPhoneBuild>;
extern template class KelvoActionSheet<KelvoPadBuild>;
