#pragma once

#include "BKXPlayer/src/Online/BKXPlayerWebComponent.h"
#include "BKXPlayer/src/Online/RssFeed.h"
#include "BKXPlayer/src/Online/WebReplyFields.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// User records on the web service: device registration (115), the online user count (116), the
// player's state (97), avatars (101), users by name (70); and the readers of every user reply, which
// fill the result fields below before the observer hears the success.
class BKXPlayerUser : public BKXPlayerWebComponent {
public:
    enum : int {
        kFunctionUserByName = 70,
        kFunctionProfile = 81,
        kFunctionReplyMode = 84,
        kFunctionNews = 88,
        kFunctionSetState = 97,
        kFunctionAvatar = 101,
        kFunctionDeviceInfo = 115,
        kFunctionOnlineCount = 116,
        kFunctionSecondNews = 204,
        kFunctionGameCode = 217,
    };
    // The refusal of a device registration without its texts.
    static constexpr int kMissingText = 98;
    // The service's user word for requests made before anyone signs in, unless the bundle's settings
    // ("oconf.bar") name another under this key.
    static constexpr const char* kServiceUserSetting = "ServiceUser";
    static constexpr const char* kDefaultServiceUser = "Brenmark";

    static constexpr size_t kSubjectLimit = 15;
    static constexpr size_t kTextLimit = 127;
    static constexpr size_t kShortTextLimit = 31;
    static constexpr size_t kCodeLimit = 7;
    // A reply is read from at most this many fields.
    static constexpr size_t kMaxFields = 2048;

    // A user, its avatar id, title and picture address.
    struct UserRecord {
        std::string avatar;
        std::string title;
        std::string url;
    };
    // One entry of the name-pair lists (63, 103).
    struct NamePair {
        std::string first;
        std::string second;
        int32_t value = 0;
    };
    // The fourteen values of a profile reply (81), in order: two short texts, a text, a flag, three
    // texts, a number, two texts, a flag, a text, two numbers.
    struct Profile {
        std::array<std::string, 9> texts; // values 1, 2, 3, 5, 6, 7, 9, 10, 12
        std::array<int32_t, 5> numbers{}; // values 4 (flag), 8, 11 (flag), 13, 14
    };

    // Plain HTTP by default; secure makes its client speak verified TLS, as the account's components do
    // on the service that signs the player in.
    explicit BKXPlayerUser(bool secure = false);

    // Registers the device: mac, device name, the "free" or "full" edition, language. A missing text
    // reports failure 98 and sends nothing.
    int sendAppleUserInfo(const char* mac, const char* device, bool free, const char* language);
    int sendGetOnlineUserCount();
    // Only states 2 and 3; another reports failure -100 and sends nothing.
    int sendSetUserState(int state);
    int sendGetUserAvatar(const char* name);
    // The own record without a name, else that user's (by player or account name).
    int sendGetUserByName(const char* name, bool byAccountName);

    int OnResponse(int function) override;
    // Reads a reply's payload for the function into the result fields.
    void ReadReply(int function, std::string_view payload);

    // What the replies left, by the function that names them.
    const std::string& GetSubject() const { return m_subject; }
    const UserRecord& GetOwnUser() const { return m_own; }
    const UserRecord& GetOtherUser() const { return m_other; }
    // The own avatar text of function 101 (Base64 of the picture).
    const char* GetLastResponse() const { return m_ownAvatarText.c_str(); }
    const std::string& GetOtherAvatarText() const { return m_otherAvatarText; }
    const Profile& GetProfile() const { return m_profile; }
    const WebTriple& GetScore() const { return m_score; }
    int32_t GetCounter() const { return m_counter; }
    const std::string& GetText() const { return m_text; }
    const std::vector<NamePair>& GetNamePairs() const { return m_namePairs; }
    const std::vector<NamePair>& GetShortNamePairs() const { return m_shortNamePairs; }
    const std::vector<rss::channel>& GetNews() const { return m_news; }
    const std::vector<rss::channel>& GetSecondNews() const { return m_secondNews; }
    // A copy of the payload of functions 58, 89, 99, 205 and 219; empty when none came.
    const std::string& GetPayloadCopy(int function) const;
    int32_t GetOnlineUserCount() const { return m_onlineUserCount; }
    int32_t GetReplyGameId() const { return m_replyGameId; }
    const std::string& GetReplyCode() const { return m_replyCode; }
    // Function 84 and 90's texts; the caller sets the mode before asking (-1 reads nothing).
    void SetReplyMode(int mode) { m_replyMode = mode; }
    const std::string& GetFirstText() const { return m_firstText; }
    const std::string& GetSecondText() const { return m_secondText; }
    int32_t GetTitleNumber() const { return m_titleNumber; }
    int32_t GetStateNumber() const { return m_stateNumber; }
    const std::string& GetKeyText() const { return m_keyText; }
    const std::string& GetDeviceText() const { return m_deviceText; }
    const std::string& GetTitleText() const { return m_titleText; }

private:
    class Reader;
    void ReadUser(Reader& reader, bool prefixed);
    void ReadNamePairs(std::string_view payload, bool prefixed, size_t limit, std::vector<NamePair>& out);
    void ReadFirstKey(Reader& reader);
    void ReadReplyMode(std::string_view payload);

    std::string m_subject;
    UserRecord m_own;
    UserRecord m_other;
    std::string m_ownAvatarText;
    std::string m_otherAvatarText;
    Profile m_profile;
    WebTriple m_score;
    int32_t m_counter = 0;
    std::string m_text;
    std::vector<NamePair> m_namePairs;
    std::vector<NamePair> m_shortNamePairs;
    std::vector<rss::channel> m_news;
    std::vector<rss::channel> m_secondNews;
    std::map<int, std::string> m_payloadCopies;
    int32_t m_onlineUserCount = 0;
    int32_t m_replyGameId = 0;
    std::string m_replyCode;
    int m_replyMode = -1;
    std::string m_firstText;
    std::string m_secondText;
    int32_t m_titleNumber = 0;
    int32_t m_stateNumber = 0;
    std::string m_keyText;
    std::string m_deviceText;
    std::string m_titleText;
};
