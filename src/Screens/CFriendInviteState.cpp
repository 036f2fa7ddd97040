/*
 * Fills a table with the online friends and invites the one selected. The table is filled once on
 * entering, with the friend at index n in row n, and later the selected row is used directly as
 * the friend index. Each update enables the invite button according to the selection, then handles
 * the pending commands. An invitation first records the friend in the hub, and the message is sent
 * with the name read back from there.
 */
#include "Screens/CFriendInviteState.h"

#include "BKXPlayer/src/Online/BKXPlayerUserFriend.h"
#include "Game/CGame.h"
#include "Menu/CMenuManager.h"
#include "Menu/CMenuTable.h"
#include "Multiplayer/CKelvo.h"
#include "Multiplayer/COnlineHub.h"
#include "Screens/CStateStack.h"
#include "Screens/ChatboardDialog.h"
#include "Screens/MatchInviteActions.h"

#include <string_view>

namespace {

constexpr int32_t kFriendNameColumn = 0;
constexpr int32_t kFriendStatusColumn = 1;
constexpr int32_t kFriendRowFrameKind = 0;

} // namespace

// The list belongs to the hub's CKelvo object, so callers must not delete it, and they must expect
// null when either the hub or that object is absent.
BKXPlayerUserFriend* GetSessionFriendList() {
    COnlineHub* hub = COnlineHub::Get();
    CKelvo* kelvo = hub != nullptr ? hub->GetKelvo() : nullptr;
    return kelvo != nullptr ? &kelvo->friends() : nullptr;
}

// The cast leaves the table null if the widget is missing or of another kind; the methods that use
// the widgets test for that.
CFriendInviteState::CFriendInviteState() {
    if (CMenuManager* menus = CMenuManager::Get()) {
        m_friendTable = dynamic_cast<CMenuTable*>(menus->FindWidget(kFriendTable));
        m_inviteButton = menus->FindWidget(kInviteButton);
    }
}

// The bar is cut off first and the length limit applies to what remains. "Ann|Lee|77" gives
// "Ann|Lee", and a name of 60 characters without a bar keeps its first 49. A null name gives an
// empty one.
std::string CFriendInviteState::ShownName(const char* name) {
    std::string_view shown = name != nullptr ? name : "";
    if (const size_t bar = shown.rfind('|'); bar != std::string_view::npos) {
        shown = shown.substr(0, bar);
    }
    return std::string(shown.substr(0, kShownNameChars));
}

int32_t CFriendInviteState::StatusText(int32_t status) {
    switch (status) {
    case 2:
        return 681;
    case 3:
        return 684;
    default:
        return 680;
    }
}

int CFriendInviteState::Enter() {
    CMenuGameState::Enter();
    FillTable();
    return 1;
}

void CFriendInviteState::FillTable() {
    const BKXPlayerUserFriend* friends = GetSessionFriendList();
    if (m_friendTable == nullptr) {
        return;
    }
    // Without a friend list the count is 0: the table is emptied and the loop, which uses the list
    // without a null test, does not run.
    const int32_t count = friends != nullptr ? friends->GetFriendCount() : 0;
    m_friendTable->SetRowCount(count);
    const int32_t rowFrame = m_friendTable->GetTableFrame(kFriendRowFrameKind);
    for (int32_t row = 0; row < count; ++row) {
        m_friendTable->SetRowFrame(row, rowFrame);
        m_friendTable->SetCellText(row, kFriendNameColumn, ShownName(friends->GetFriendName(row)));
        m_friendTable->SetCellText(row, kFriendStatusColumn,
                                   ChatboardDialog::LocalisedString(StatusText(friends->GetFriendState(row))));
    }
}

void CFriendInviteState::Update() {
    CMenuGameState::Update();
    if (CheckConnectionLost() != 0) {
        return;
    }
    // A valid row is 0 up to the row count less one. With three rows, 0 to 2 enable the button,
    // while -1 and 3 do not.
    const bool selected = m_friendTable != nullptr && m_friendTable->GetSelectedRow() >= 0 &&
                          m_friendTable->GetSelectedRow() < m_friendTable->GetRowCount();
    if (m_inviteButton != nullptr) {
        m_inviteButton->SetEnabled(selected);
    }
    for (const vantor::core::stringc& command : TakePendingCommands()) {
        if (command == "PopState") {
            // Deletes this state: nothing of it is touched after.
            GetGame()->GetStateStack().PopState();
            return;
        }
        if (command == "InviteSelectedFriend") {
            InviteSelectedFriend();
            return;
        }
    }
}

void CFriendInviteState::InviteSelectedFriend() {
    const BKXPlayerUserFriend* friends = GetSessionFriendList();
    COnlineHub* hub = COnlineHub::Get();
    if (friends == nullptr || hub == nullptr || m_friendTable == nullptr) {
        return;
    }
    // The row is not compared with the row count again here; a null name is what stops the
    // invitation.
    const int32_t row = m_friendTable->GetSelectedRow();
    const char* name = friends->GetFriendName(row);
    if (name == nullptr) {
        // No friend in that row: nobody to invite.
        return;
    }
    // Has to come before the message, which takes the name from the hub's record.
    hub->SetInvitedFriend(row, name, friends->GetFriendField(row));
    SendInviteMessage(hub->GetInvitedFriendName().c_str());
}
