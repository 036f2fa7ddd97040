/*
 * Lists the account's friends and loads their avatars one after another while the screen is open.
 * The first update builds the rows and a fetch record for each friend; later updates advance a
 * small state machine driven by the account's own state. One request is under way at a time,
 * m_fetching tells whose it is, and m_fetchCount counts the friends dealt with until none is left.
 * Commands run after that step, and one that changes the state stack ends the update.
 */
#include "Screens/CFriendsListState.h"

#include "Device/ScreenSize.h"
#include "Game/CGame.h"
#include "Game/GameLanguages.h"
#include "Menu/CMenuList.h"
#include "Menu/CMenuManager.h"
#include "Menu/CMenuSlide.h"
#include "Menu/CMenuText.h"
#include "Menu/IMenuObject.h"
#include "Multiplayer/CKelvo.h"
#include "Multiplayer/COnlineHub.h"
#include "Screens/CKelvoState.h"
#include "Screens/MenuScriptArgs.h"
#include "Screens/OnlineAvatarPicture.h"
#include "Screens/SocialPanelLink.h"

#include "vantor/video/ITexture.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

// The trailing space is part of the prefix, so the number starts right behind it.
constexpr const char* kSelectFriendCommand = "SelectFriend ";
// Small screens in Korean show the name with the presence in the status line.
constexpr int32_t kFriendsSmallScreenHeight = 320;

// Statuses other than 2, 3 and 4 share one text. A string the game does not have becomes an empty
// one, because the result is turned into a std::string, which must not be built from null.
const char* FriendPresenceText(int32_t status) {
    int32_t text = CFriendsListState::kStatusOtherText;
    switch (status) {
    case 2:
        text = CFriendsListState::kStatusTwoText;
        break;
    case 3:
        text = CFriendsListState::kStatusThreeText;
        break;
    case 4:
        text = CFriendsListState::kStatusFourText;
        break;
    default:
        break;
    }
    const char* shown = GetGame()->GetString(text);
    return shown != nullptr ? shown : "";
}

// A row without that widget, or with one that is not a text, is left as it is.
void SetFriendRowText(CMenuList& list, int32_t row, int32_t widgetId, const std::string& text) {
    if (auto* widget = dynamic_cast<CMenuText*>(list.FindRowWidget(row, widgetId))) {
        widget->SetText(text);
    }
}

} // namespace

// Empties the picture parameter in each row, where the avatar fetch may have put a texture, so the
// rows stop referring to it once this screen is gone.
CFriendsListState::~CFriendsListState() {
    CMenuList* list = FindMenuWidget<CMenuList>(kListWidget);
    for (int32_t row = 0; list != nullptr && row < list->GetRowCount(); ++row) {
        if (IMenuObject* picture = list->FindRowWidget(row, kPictureWidget)) {
            picture->SetKindParameter({});
        }
    }
}

// An account set in m_account takes precedence; otherwise it is looked up in the hub on each call
// and can be null.
CKelvo* CFriendsListState::Account() const {
    if (m_account != nullptr) {
        return m_account;
    }
    COnlineHub* hub = COnlineHub::Get();
    return hub != nullptr ? hub->GetKelvo() : nullptr;
}

// An index outside the list is answered with kNotFetched instead of reading past the records.
CFriendsListState::EFetch CFriendsListState::GetFetchState(int32_t friendIndex) const {
    return friendIndex >= 0 && friendIndex < GetFriendCount() ? m_fetch[static_cast<size_t>(friendIndex)] : kNotFetched;
}

void CFriendsListState::Update() {
    CMenuGameState::Update();
    if (CheckConnectionLost() != 0) {
        return;
    }
    CKelvo* account = Account();
    // The flag is set before filling and regardless of the result, so the rows are built once,
    // even if there is no account at that moment.
    if (!m_filled) {
        m_filled = true;
        Fill(account);
    }
    // Once every friend has an outcome, the account's state is no longer touched from here.
    if (account != nullptr && m_fetchCount < GetFriendCount()) {
        StepAvatarFetch(*account);
    }
    for (const vantor::core::stringc& command : TakePendingCommands()) {
        // True means the stack has changed and this state may be gone, so the remaining commands
        // are dropped and no member is used afterwards.
        if (RunCommand(command, account)) {
            return;
        }
    }
}

// The rows and the fetch records are cleared before the account is tested, so without an account
// both end up empty and nothing is fetched.
void CFriendsListState::Fill(CKelvo* account) {
    CMenuList* list = FindMenuWidget<CMenuList>(kListWidget);
    if (list != nullptr) {
        list->ClearRows();
    }
    m_fetch.clear();
    m_fetchCount = 0;
    if (account == nullptr) {
        return;
    }
    const BKXPlayerUserFriend& friends = account->friends();
    // The count the service sent is not trusted beyond the friends its reply held.
    const int32_t count = std::clamp(friends.GetFriendCount(), 0, static_cast<int32_t>(friends.GetFriends().size()));
    // Each friend gets a record even if no row can be made for it below. If the service reports 50
    // friends but its reply held 20, there are 20 records.
    m_fetch.assign(static_cast<size_t>(count), kNotFetched);
    const bool smallKorean = ScreenHeight <= kFriendsSmallScreenHeight && GetGame()->GetLanguage() == kLanguageKorean;
    for (int32_t i = 0; i < count; ++i) {
        if (list == nullptr || list->AddRowFromTemplate(kRowTemplate) == nullptr) {
            continue;
        }
        const int32_t row = list->GetRowCount() - 1;
        const char* name = friends.GetFriendName(i);
        const std::string shownName = name != nullptr ? name : "";
        const std::string presence = FriendPresenceText(friends.GetFriendStatus(i));
        // In the compact form the name field holds a single space and the status line carries both
        // parts, such as "Mina (Online)".
        if (smallKorean) {
            SetFriendRowText(*list, row, kNameWidget, " ");
            SetFriendRowText(*list, row, kStatusWidget, shownName + " (" + presence + ")");
        } else {
            SetFriendRowText(*list, row, kNameWidget, shownName);
            SetFriendRowText(*list, row, kStatusWidget, presence);
        }
    }
    // Starts the avatar fetching: StepAvatarFetch picks its first friend when it finds the account
    // in this state. With no friends the account is left as it was.
    if (count > 0) {
        account->SetState(CKelvo::kStateAvatarWanted, CKelvo::kStateIdle);
    }
}

// Searches from the list's current row and wraps around, so the friends the player is looking at
// come first. With 5 friends and current row 3 the order is 3, 4, 0, 1, 2. A current row outside
// the list starts the search at 0, and -1 means that no friend is left.
int32_t CFriendsListState::NextToFetch() const {
    const CMenuList* list = FindMenuWidget<CMenuList>(kListWidget);
    const int32_t count = GetFriendCount();
    const int32_t shown = list != nullptr ? list->GetCurrentRow() : 0;
    const int32_t start = shown >= 0 && shown < count ? shown : 0;
    for (int32_t step = 0; step < count; ++step) {
        const int32_t index = (start + step) % count;
        if (m_fetch[static_cast<size_t>(index)] == kNotFetched) {
            return index;
        }
    }
    return -1;
}

// Takes at most one step per update. A friend passes through two requests, the user record and
// then the avatar, because the second needs the id returned by the first.
void CFriendsListState::StepAvatarFetch(CKelvo& account) {
    // Closes the current friend with an outcome and puts the account back to the wanted state,
    // from which the next update picks another friend. It must run once per friend, since each
    // call raises the count that ends the fetching.
    const auto finish = [&](EFetch outcome) {
        if (m_fetching >= 0 && m_fetching < GetFriendCount()) {
            m_fetch[static_cast<size_t>(m_fetching)] = outcome;
        }
        m_fetching = -1;
        ++m_fetchCount;
        account.SetState(CKelvo::kStateAvatarWanted, CKelvo::kStateIdle);
    };
    switch (account.state()) {
    case CKelvo::kStateAvatarWanted: {
        m_fetching = NextToFetch();
        // Nobody is left to ask, so the count is raised to the full number and Update stops
        // calling this method.
        if (m_fetching < 0) {
            m_fetchCount = GetFriendCount();
            return;
        }
        const char* name = account.friends().GetFriendName(m_fetching);
        if (name == nullptr || !account.RequestUserByName(name)) {
            // A request that cannot go out counts as a friend without an avatar, never asked again.
            finish(kNoAvatar);
            return;
        }
        // Set only once the request was accepted. The following updates then fall through to the
        // default case until the account reports the record as received.
        account.SetState(CKelvo::kStateUserRecordSent, CKelvo::kStateIdle);
        return;
    }
    case CKelvo::kStateUserRecordReceived:
        if (!account.RequestUserAvatar(account.lastUserRecordId())) {
            finish(kNoAvatar);
            return;
        }
        account.SetState(CKelvo::kStateAvatarSent, CKelvo::kStateIdle);
        return;
    case CKelvo::kStateAvatarReceived: {
        // The reply is copied before use. An empty one skips making a texture and ends as
        // kNoAvatar; otherwise the texture is named after the friend's index, such as "avatar_4".
        const std::string reply = account.lastAvatarReply();
        const std::string name = "avatar_" + std::to_string(m_fetching);
        vantor::Ptr<vantor::video::ITexture> texture =
            reply.empty() ? nullptr : MakeOnlineAvatarTexture(reply, name.c_str());
        // The placeholder gives way only when there is a texture to show, so a friend whose
        // picture could not be made keeps it. The friend's index serves as the row number here.
        if (texture != nullptr) {
            CMenuList* list = FindMenuWidget<CMenuList>(kListWidget);
            IMenuObject* picture = list != nullptr ? list->FindRowWidget(m_fetching, kPictureWidget) : nullptr;
            if (picture != nullptr) {
                picture->SetKindParameter({.texture = texture.get()});
                picture->SetVisible(true);
            }
            if (IMenuObject* placeholder =
                    list != nullptr ? list->FindRowWidget(m_fetching, kPlaceholderWidget) : nullptr) {
                placeholder->SetVisible(false);
            }
        }
        finish(texture != nullptr ? kFetched : kNoAvatar);
        return;
    }
    default:
        // A request on its way.
        return;
    }
}

// Returns true when the command changed the state stack, and false when it was unknown or selected
// nobody, in which case the caller goes on to the next command.
bool CFriendsListState::RunCommand(const vantor::core::stringc& command, CKelvo* account) {
    CStateStack& stack = GetGame()->GetStateStack();
    const std::string text = command.c_str();
    if (text.rfind(kSelectFriendCommand, 0) == 0) {
        // 1-based, read as atoi reads it but without its overflow (strtol saturates); 0, a number past the
        // list and no number at all select nobody.
        const long index =
            std::strtol(text.c_str() + std::char_traits<char>::length(kSelectFriendCommand), nullptr, 10);
        const SSocialPanelLink& panel = GetSocialPanelLink();
        // The command counts from 1 and the friend list from 0: "SelectFriend 3" reads the friend
        // at index 2. The range test comes first, so the narrowing to int cannot lose anything.
        const char* name = account != nullptr && index >= 1 && index <= GetFriendCount()
                               ? account->friends().GetFriendName(static_cast<int>(index - 1))
                               : nullptr;
        if (name == nullptr || panel.makeState == nullptr) {
            return false;
        }
        if (CMenuManager* menus = CMenuManager::Get()) {
            // The panel's screen is set before its state replaces this one, as nothing of this
            // state may be used after the change.
            menus->ChangeScreen(panel.screenId);
        }
        stack.ChangeState(panel.makeState(name), true);
        return true;
    }
    // The menu's way back.
    if (command == "PopState") {
        stack.PopState();
        return true;
    }
    if (command == "StartKelvo") {
        stack.PushState(new CKelvoState);
        // The menus load again once the social views have closed.
        if (CMenuManager* menus = CMenuManager::Get()) {
            menus->Unload();
        }
        return true;
    }
    return false;
}
