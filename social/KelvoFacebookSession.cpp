/*
 * Runs each flow as a chain of answers: initView clears what the last flow left and opens the
 * login dialog where one is needed, a login sends a query for the user, and that answer picks the
 * next request by the flags. Loaded answers come to one handler, which tells them apart by method
 * name. Friends' records are made from ids, filled in from a second answer matched by position,
 * and shared with picture fetches that may outlast the flow's view. The flags must stay set until
 * the flow ends, because later callbacks read them again.
 */
#include "social/KelvoFacebookSession.h"

#include "social/KelvoMainController.h"
#include "social/KelvoPeople.h"
#include "social/KelvoSettings.h"

#include "bkf/DebugOutput.h"
#include "platform/app/NSRunLoop.h"

#include <algorithm>
#include <cstdlib>

namespace {

// These five names are sent with the requests and compared again in requestDidLoad, so a request
// made under another name would have its answer ignored.
constexpr const char* kLoginInfoMethod = "facebook.fql.query";
constexpr const char* kHasPermissionMethod = "facebook.users.hasAppPermission";
constexpr const char* kSetStatusMethod = "facebook.users.setStatus";
constexpr const char* kFriendsMethod = "facebook.friends.get";
constexpr const char* kFriendsInfoMethod = "facebook.users.getinfo";
constexpr const char* kStatusPermission = "status_update";
// A status post that fails with this code may be tried again; any other code just leaves its error
// in the status line.
constexpr long kMissingPermissionCode = 250;
constexpr uint32_t kPlaceholderSide = 50;

// A key the record lacks reads as an empty string, so callers cannot tell it from an empty value.
std::string RecordValue(const std::map<std::string, std::string>& record, const char* key) {
    const auto found = record.find(key);
    return found == record.end() ? std::string() : found->second;
}

} // namespace

// Negative when a sorts before b, which is the test readFriendsInfo sorts by; the pointer argument
// is ignored.
int compareFacebookFriendsByName(const FaceBookUsersFields& a, const FaceBookUsersFields& b, void*) {
    return KelvoCaseBlindCompare(a.name, b.name);
}

// One friend's picture on its way: fetched on a connection of its own with a time-out, so the main
// loop keeps running; whatever does not arrive as a PNG gives the placeholder.
template <class Build> class KelvoFacebookSession<Build>::PictureFetch final : public platform::net::NSURLConnectionDelegate {
public:
    PictureFetch(KelvoFacebookSession& owner, std::shared_ptr<FaceBookUsersFields> friendRecord)
        : m_owner(owner), m_friend(std::move(friendRecord)) {}
    // Dropping a fetch cancels a download still under way. Both end callbacks reset the connection
    // first, so a finished one is not cancelled.
    ~PictureFetch() override {
        if (m_connection) {
            m_connection->cancel();
        }
    }
    // False when no connection was made; the caller then drops the fetch and the placeholder
    // stays.
    bool start(double timeout) {
        platform::net::NSURLRequest request;
        request.url = m_friend->urlToPicture;
        request.timeoutInterval = timeout;
        m_connection = platform::net::NSURLConnection::connectionWithRequest(request, this);
        return m_connection != nullptr;
    }
    FaceBookUsersFields& friendRecord() { return *m_friend; }

private:
    // The body can come in several pieces, so they are joined here and decoded only at the end.
    void connectionDidReceiveData(platform::net::NSURLConnection&, const std::vector<uint8_t>& data) override {
        m_bytes.insert(m_bytes.end(), data.begin(), data.end());
    }
    // A null image from the decoder is passed on as it is, since pictureArrived puts the
    // placeholder in its place.
    void connectionDidFinishLoading(platform::net::NSURLConnection&) override {
        m_connection.reset();
        m_owner.pictureArrived(this, platform::ui::UIImage::imageWithData(m_bytes.data(), m_bytes.size(), m_friend->uid));
    }
    void connectionDidFailWithError(platform::net::NSURLConnection&, const platform::app::NSError&) override {
        m_connection.reset();
        m_owner.pictureArrived(this, nullptr);
    }

    // A plain reference is enough because the owner holds the fetches and destroys them before
    // itself.
    KelvoFacebookSession& m_owner;
    // Shared with the friends list, so sorting that list while pictures load cannot send a picture
    // to the wrong friend.
    std::shared_ptr<FaceBookUsersFields> m_friend;
    std::shared_ptr<platform::net::NSURLConnection> m_connection;
    std::vector<uint8_t> m_bytes;
};

// The fetches go first, as each refers back to this object. The session is shared and may have
// other holders, so it must forget its delegate too.
template <class Build> KelvoFacebookSession<Build>::~KelvoFacebookSession() {
    m_pictureFetches.clear();
    if (m_session) {
        m_session->setDelegate(nullptr);
    }
}

// Built on the first call and shared by every friend after that: 50 x 50 pixels of 4 bytes make
// 10,000 bytes, each 0xC0.
template <class Build> std::shared_ptr<const platform::ui::UIImage> KelvoFacebookSession<Build>::PlaceholderPicture() {
    static const auto placeholder = std::make_shared<const platform::ui::UIImage>(
        kPlaceholderSide, kPlaceholderSide, std::vector<uint8_t>(kPlaceholderSide * kPlaceholderSide * 4, 0xC0),
        "facebook-placeholder");
    return placeholder;
}

// m_session is null until this has run, which is why session() and initView call view() before
// they touch it.
template <class Build> void KelvoFacebookSession<Build>::loadView() {
    // The key and the secret go to the package and nowhere else (never to a log line).
    const std::string key = KelvoBundleSetting(kKeySetting, "");
    const std::string secret = KelvoBundleSetting(kSecretSetting, "");
    if (key.empty() || secret.empty()) {
        // The package signs nobody in without both.
        bkf::Printf("[social] the bundle names no %s or %s: Facebook sign-in is refused", kKeySetting,
                    kSecretSetting);
    }
    m_session = platform::social::FBSession::sessionForApplication(key, secret, this);
    auto root = std::make_shared<platform::app::UIView>();
    root->initWithFrame({0.0f, 0.0f, 0.0f, 0.0f});
    root->setBackgroundColor({0.0f, 0.0f, 0.0f, 1.0f});
    setView(std::move(root));
    m_facebookFriends.clear();
    // The stored login is resumed by the main controller for each flow, right after the view is made.
}

template <class Build> void KelvoFacebookSession<Build>::startActivityIndicator() {
    auto& controller = KelvoMainController<Build>::sharedSingleton();
    controller.setBrowser_haveActivity(true);
    controller.startActivityTimer();
}

// Starts are not counted in this class, so a stop must come before the next request's start, not
// after it.
template <class Build> void KelvoFacebookSession<Build>::stopActivityIndicator() {
    auto& controller = KelvoMainController<Build>::sharedSingleton();
    controller.setBrowser_haveActivity(false);
    controller.stopActivityTimer();
}

// Only the view goes: the session, the friends and the running picture fetches all stay.
template <class Build> void KelvoFacebookSession<Build>::endFlow() {
    view()->removeFromSuperview();
}

// Login comes before logout when both flags are set. A friends or status flow that is already
// logged in opens no dialog and waits for the query's answer.
template <class Build> void KelvoFacebookSession<Build>::initView() {
    view();
    m_facebookFriends.clear();
    // Destroying the fetches cancels their connections, so no picture from an earlier flow arrives
    // during this one.
    m_pictureFetches.clear();
    // setStatus counts up from here, which gives each flow its own full number of tries.
    m_statusTries = 0;
    if (m_bSearchFriends && m_bIsLoggedIn) {
        return; // the login-info answer drives the flow
    }
    if (m_bSetStatus && m_bIsLoggedIn) {
        return;
    }
    if (m_bLogin) {
        m_session->showLoginDialog();
    } else if (m_bLogout) {
        // No dialog here: readLoginInfo calls the logout itself once the user query has been
        // answered.
        return;
    } else if (!m_bIsLoggedIn) {
        m_session->showLoginDialog();
    }
}

// For uid 42 the query ends in "where uid == 42"; its answer reaches readLoginInfo, which moves
// the flow on.
template <class Build> void KelvoFacebookSession<Build>::sessionDidLogin(platform::social::FBSession& session) {
    m_bIsLoggedIn = true;
    m_session->request(kLoginInfoMethod,
                       {{"query", "select uid,name from user where uid == " + std::to_string(session.uid())}}, this);
    stopActivityIndicator();
}

template <class Build> void KelvoFacebookSession<Build>::sessionDidNotLogin(platform::social::FBSession&) {
    m_bIsLoggedIn = false;
    m_statusLine = "Canceled login";
    stopActivityIndicator();
    if (m_bLogin || m_bLogout) {
        endFlow();
    }
}

// Without the logout flag only the state and the status line change; with it, the view is taken
// away as well.
template <class Build> void KelvoFacebookSession<Build>::sessionDidLogout(platform::social::FBSession&) {
    m_bIsLoggedIn = false;
    m_statusLine = "Disconnected";
    stopActivityIndicator();
    if (m_bLogout) {
        // The feature may have closed while the network answered: then there is no page to open.
        if (KelvoMainController<Build>::sharedSingleton().isInKelvo()) {
            KelvoMainController<Build>::sharedSingleton().openFacebookLogoutPage();
        }
        endFlow();
    }
}

template <class Build> void KelvoFacebookSession<Build>::askForStatusPermission() {
    m_session->request(kHasPermissionMethod, {{"ext_perm", kStatusPermission}}, this);
    startActivityIndicator();
}

template <class Build> void KelvoFacebookSession<Build>::askPermission() {
    m_session->showPermissionDialog(kStatusPermission, this);
    startActivityIndicator();
}

// The try is counted before it is sent, so the first failure already finds m_statusTries at 1.
template <class Build> void KelvoFacebookSession<Build>::setStatus() {
    ++m_statusTries;
    m_session->request(kSetStatusMethod, {{"status", m_statusString}, {"status_includes_verb", "true"}}, this);
    startActivityIndicator();
}

template <class Build> void KelvoFacebookSession<Build>::getFriendsIds() {
    m_session->request(kFriendsMethod, {}, this);
    startActivityIndicator();
}

// Ids 11 and 12 give "11,12,", with a comma after the last one too. They go out in list order, and
// readFriendsInfo relies on that order to match the entries.
template <class Build> void KelvoFacebookSession<Build>::getFriendsInfo() {
    std::string uids;
    for (const auto& record : m_facebookFriends) {
        uids += record->uid + ",";
    }
    m_session->request(kFriendsInfoMethod, {{"uids", uids}, {"fields", "name,pic_square"}}, this);
    startActivityIndicator();
}

template <class Build>
void KelvoFacebookSession<Build>::requestDidLoad(platform::social::FBRequest& request,
                                                 const platform::social::FBAnswer& answer) {
    // Stopped before the branches because a branch may send the next request and start the
    // indicator again; stopping afterwards would switch that off.
    stopActivityIndicator();
    const std::string& method = request.method();
    if (method == kLoginInfoMethod) {
        readLoginInfo(answer);
    } else if (method == kHasPermissionMethod) {
        if (answer.text == "1") {
            setStatus();
        } else {
            askPermission();
            setStatus();
        }
    } else if (method == kSetStatusMethod) {
        m_statusLine = answer.text == "1" ? "Status successfully set" : "Problem setting status";
        if (m_bSetStatus) {
            endFlow();
            stopActivityIndicator();
        }
    } else if (method == kFriendsMethod) {
        // Records are appended, so this relies on initView having emptied the list. Only the ids
        // are filled in here; readFriendsInfo adds the rest.
        for (const auto& record : answer.records) {
            auto made = std::make_shared<FaceBookUsersFields>();
            made->uid = RecordValue(record, "uid");
            m_facebookFriends.push_back(std::move(made));
        }
        m_statusLine = "Friends " + std::to_string(m_facebookFriends.size());
        getFriendsInfo();
    } else if (method == kFriendsInfoMethod) {
        readFriendsInfo(answer);
    }
}

template <class Build> void KelvoFacebookSession<Build>::readLoginInfo(const platform::social::FBAnswer& answer) {
    if (answer.records.empty()) {
        bkf::DebugPrintf("[social] the network's login information holds no user");
        return;
    }
    const std::string name = RecordValue(answer.records.front(), "name");
    const std::string uid = RecordValue(answer.records.front(), "uid");
    m_userName = name;
    m_statusLine = "Logged in as " + name;
    auto& controller = KelvoMainController<Build>::sharedSingleton();
    // A user who is about to be logged out is not saved.
    if (!m_bLogout) {
        controller.sendForSaveFacebookData(uid, name);
        controller.sendForSaveFacebookDataFromAutoLogin(uid, name);
    }
    if (m_bLogin) {
        controller.gotoUrlForSaveFacebookData(uid, name);
        endFlow();
    } else if (m_bLogout) {
        // The flow continues in sessionDidLogout, which ends it.
        m_session->logout();
    }
    // Tested apart from login and logout. With both of these flags set the friends are fetched and
    // no status is posted.
    if (m_bSearchFriends) {
        getFriendsIds();
    } else if (m_bSetStatus) {
        askForStatusPermission();
    }
}

template <class Build> void KelvoFacebookSession<Build>::readFriendsInfo(const platform::social::FBAnswer& answer) {
    // Entry i describes friend i; entries past the friends are not read, and friends past the
    // entries keep their ids.
    const double timeout = std::strtod(
        KelvoBundleSetting("FacebookPictureTimeout", std::to_string(kDefaultPictureTimeout).c_str()).c_str(), nullptr);
    // With 5 friends and 3 entries count is 3, so friends 3 and 4 get neither a name nor a
    // placeholder here.
    const std::size_t count = std::min(answer.records.size(), m_facebookFriends.size());
    for (std::size_t i = 0; i < count; ++i) {
        const auto& entry = answer.records[i];
        const std::shared_ptr<FaceBookUsersFields>& record = m_facebookFriends[i];
        record->urlToPicture = RecordValue(entry, "pic_square");
        record->name = RecordValue(entry, "name");
        // Set before the fetch, so there is an image to show while the picture loads and when none
        // is fetched.
        record->pictureImage = PlaceholderPicture();
        if (record->urlToPicture.empty() || record->urlToPicture == kNullMarker) {
            continue;
        }
        auto fetch = std::make_unique<PictureFetch>(*this, record);
        // strtod reads a setting without a leading number as 0, and zero or less falls back to the
        // default of 10 seconds.
        if (fetch->start(timeout > 0.0 ? timeout : kDefaultPictureTimeout)) {
            m_pictureFetches.push_back(std::move(fetch));
        }
    }
    m_statusLine.clear();
    if (m_bSearchFriends) {
        endFlow();
        // Gathered before the sort, so the ids go out in the order of the friends answer.
        std::vector<std::string> ids;
        for (const auto& record : m_facebookFriends) {
            ids.push_back(record->uid);
        }
        KelvoMainController<Build>::sharedSingleton().sendForSearchFacebookData(ids);
    }
    // Sorting must wait until the entries have been matched by index above. It is stable, so
    // friends whose names compare equal keep their order.
    std::stable_sort(m_facebookFriends.begin(), m_facebookFriends.end(),
                     [](const auto& a, const auto& b) { return compareFacebookFriendsByName(*a, *b, nullptr) < 0; });
}

template <class Build>
void KelvoFacebookSession<Build>::pictureArrived(PictureFetch* fetch, std::shared_ptr<const platform::ui::UIImage> image) {
    // The record is updated first, while the fetch is still held in the list.
    fetch->friendRecord().pictureImage = image ? std::move(image) : PlaceholderPicture();
    const auto found = std::find_if(m_pictureFetches.begin(), m_pictureFetches.end(),
                                    [fetch](const auto& held) { return held.get() == fetch; });
    if (found != m_pictureFetches.end()) {
        // Released after this callback returns: the connection's delivery still holds it.
        std::unique_ptr<PictureFetch> done = std::move(*found);
        m_pictureFetches.erase(found);
        // The empty task exists only to own the fetch until the run loop is done with it; the
        // shared_ptr makes the capture copyable. The list is already shorter, so picturesLoading
        // drops at once.
        platform::app::NSRunLoop::currentRunLoop().perform([done = std::shared_ptr<PictureFetch>(std::move(done))] {});
    }
}

template <class Build>
void KelvoFacebookSession<Build>::requestDidFailWithError(platform::social::FBRequest& request,
                                                          const platform::social::FBError& error) {
    m_statusLine = "Error(" + std::to_string(error.code) + ") " + error.description;
    if (request.method() == kSetStatusMethod && error.code == kMissingPermissionCode) {
        // With a limit of 3, the first failure finds 1 and posts again, the second finds 2 and
        // posts again, and the third finds 3 and gives up.
        if (m_statusTries < kMostStatusTries) {
            setStatus();
        } else {
            // The permission was not granted: the status is given up.
            m_statusLine = "Problem setting status";
            bkf::DebugPrintf("[social] %s", m_statusLine.c_str());
            endFlow();
        }
    }
    stopActivityIndicator();
}

template <class Build> void KelvoFacebookSession<Build>::dialogDidFailWithError(const platform::social::FBError&) {
    stopActivityIndicator();
}

// The header declares these two instantiations extern and the member bodies are only here, so a
// further build type needs a line in both places.
template class KelvoFacebookSession<KelvoPhoneBuild>;
template class KelvoFacebookSession<KelvoPadBuild>;
