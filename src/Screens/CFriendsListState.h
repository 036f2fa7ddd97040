#pragma once

#include "Screens/CMenuGameState.h"

#include <cstdint>
#include <vector>

class CKelvo;
class CMenuList;

// The player's friends on the online service, one row each with the presence text, and their avatars fetched
// in the background one friend at a time, starting at the row the list shows and wrapping. "SelectFriend <n>"
// (1-based) replaces the list by that friend's social panel; "StartKelvo" hands over to the social feature;
// "PopState" goes back.
class CFriendsListState : public CMenuGameState {
public:
    static constexpr int32_t kListWidget = 245120;
    static constexpr int32_t kRowTemplate = 245121;
    static constexpr int32_t kNameWidget = 245128;
    static constexpr int32_t kPictureWidget = 245129;
    static constexpr int32_t kPlaceholderWidget = 245130;
    static constexpr int32_t kStatusWidget = 245131;
    // Presence texts: online elsewhere (status 2), in a match (3), busy (4), offline (any other).
    static constexpr int32_t kStatusTwoText = 5;
    static constexpr int32_t kStatusOtherText = 6;
    static constexpr int32_t kStatusThreeText = 7;
    static constexpr int32_t kStatusFourText = 8;

    // By friend: the avatar not fetched yet, fetched, or the service had none.
    enum EFetch : uint8_t { kNotFetched = 0, kFetched = 1, kNoAvatar = 2 };

    // The account whose friends and avatar requests are used; null: the online hub's.
    explicit CFriendsListState(CKelvo* account = nullptr) : m_account(account) {}
    // The rows' avatar pictures let go of their textures.
    ~CFriendsListState() override;

    int Enter() override { return 1; }
    void Update() override;

    int32_t GetFriendCount() const { return static_cast<int32_t>(m_fetch.size()); }
    int32_t GetFetchCount() const { return m_fetchCount; }
    // kNotFetched outside the friends.
    EFetch GetFetchState(int32_t friendIndex) const;

private:
    CKelvo* Account() const;
    void Fill(CKelvo* account);
    // One step of the avatar fetch through the account's request state.
    void StepAvatarFetch(CKelvo& account);
    // The next friend to fetch from the list's current row on, wrapping; -1 when every one is done.
    int32_t NextToFetch() const;
    void ShowAvatar(int32_t row, const char* reply);
    // True when the command left this state (it is gone then).
    bool RunCommand(const vantor::core::stringc& command, CKelvo* account);

    CKelvo* m_account = nullptr;
    bool m_filled = false;
    std::vector<EFetch> m_fetch;
    int32_t m_fetchCount = 0;
    int32_t m_fetching = -1;
};
