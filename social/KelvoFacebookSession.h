#pragma once

#include "social/FaceBookUsersFields.h"
#include "social/KelvoBuilds.h"

#include "platform/net/NSURLConnection.h"
#include "platform/social/FacebookSession.h"
#include "platform/ui/UIViewController.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The Facebook session controller: carries out the four flows the main controller asks for with its
// flags (log in, log out, post a status, fetch the friends with their names and pictures) through the
// network's client package, reports the user and the friends to the main controller, and ends a flow
// by taking its view away. Made once, kept for every flow. Main thread only.
template <class Build>
class KelvoFacebookSession final : public platform::ui::UIViewController,
                                   private platform::social::FBSessionDelegate,
                                   private platform::social::FBRequestDelegate,
                                   private platform::social::FBDialogDelegate {
public:
    // A status refused for want of the permission is asked again at most this often in all.
    static constexpr int kMostStatusTries = 3;
    // The package's mark of an element without content.
    static constexpr const char* kNullMarker = "<null>";
    // The application's key and secret: settings of the bundle; without both there is no session.
    static constexpr const char* kKeySetting = "FacebookAppKey";
    static constexpr const char* kSecretSetting = "FacebookAppSecret";
    // Seconds a picture may take; the placeholder after that ("FacebookPictureTimeout").
    static constexpr double kDefaultPictureTimeout = 10.0;

    KelvoFacebookSession() = default;
    ~KelvoFacebookSession() override;
    KelvoFacebookSession(const KelvoFacebookSession&) = delete;
    KelvoFacebookSession& operator=(const KelvoFacebookSession&) = delete;

    // The session, made with the view.
    platform::social::FBSession& session() {
        view();
        return *m_session;
    }
    void setM_bLogin(bool on) { m_bLogin = on; }
    void setM_bLogout(bool on) { m_bLogout = on; }
    void setM_bSetStatus(bool on) { m_bSetStatus = on; }
    void setM_bSearchFriends(bool on) { m_bSearchFriends = on; }
    bool m_bLoginFlag() const { return m_bLogin; }
    bool m_bLogoutFlag() const { return m_bLogout; }
    bool isLoggedIn() const { return m_bIsLoggedIn; }
    void setStatusString(const std::string& status) { m_statusString = status; }
    const std::vector<std::shared_ptr<FaceBookUsersFields>>& facebookFriends() const { return m_facebookFriends; }
    const std::string& userName() const { return m_userName; }
    // The status line of the last step ("Problem setting status", ...).
    const std::string& statusLine() const { return m_statusLine; }
    // Pictures still being fetched.
    std::size_t picturesLoading() const { return m_pictureFetches.size(); }

    // Starts the flow the flags call for; the main controller has just added the view.
    void initView();
    // The image a friend shows without a picture of its own.
    static std::shared_ptr<const platform::ui::UIImage> PlaceholderPicture();

private:
    class PictureFetch;

    void loadView() override;
    void startActivityIndicator();
    void stopActivityIndicator();
    void endFlow();
    void askForStatusPermission();
    void askPermission();
    void setStatus();
    void getFriendsIds();
    void getFriendsInfo();
    void readLoginInfo(const platform::social::FBAnswer& answer);
    void readFriendsInfo(const platform::social::FBAnswer& answer);
    void pictureArrived(PictureFetch* fetch, std::shared_ptr<const platform::ui::UIImage> image);

    void sessionDidLogin(platform::social::FBSession& session) override;
    void sessionDidNotLogin(platform::social::FBSession&) override;
    void sessionDidLogout(platform::social::FBSession&) override;
    void requestDidLoad(platform::social::FBRequest& request, const platform::social::FBAnswer& answer) override;
    void requestDidFailWithError(platform::social::FBRequest& request, const platform::social::FBError& error) override;
    void dialogDidFailWithError(const platform::social::FBError&) override;

    std::shared_ptr<platform::social::FBSession> m_session;
    std::vector<std::shared_ptr<FaceBookUsersFields>> m_facebookFriends;
    std::vector<std::unique_ptr<PictureFetch>> m_pictureFetches;
    bool m_bIsLoggedIn = false;
    bool m_bSearchFriends = false;
    bool m_bSetStatus = false;
    bool m_bLogin = false;
    bool m_bLogout = false;
    std::string m_userName;
    std::string m_statusString;
    std::string m_statusLine;
    int m_statusTries = 0;
};

extern template class KelvoFacebookSession<KelvoPhoneBuild>;
extern template class KelvoFacebookSession<KelvoPadBuild>;
