/*
 * Shows why a multiplayer connection ended and leads back to the main menu. The constructor
 * requests the menu screen and keeps the message widget. Each update then runs the base menu
 * update, sets the message and note from the fixed kind, and drains the pending commands. The one
 * command acted on tears down the match, the lobby client and the session before it touches the
 * state stack.
 */
#include "Screens/CConnectionLostState.h"

#include "Game/CGame.h"
#include "Menu/CMenuManager.h"
#include "Menu/CMenuTextBox.h"
#include "Multiplayer/GameMpManager.h"
#include "Screens/ChatboardDialog.h"
#include "Screens/OnlineMatchExit.h"
#include "Screens/StateTypeIds.h"
#include "Sound/CSoundManager.h"

#include "bkf/DebugOutput.h"

CConnectionLostState::CConnectionLostState(int32_t kind) : m_kind(kind) {
    if (CMenuManager* menus = CMenuManager::Get()) {
        menus->RequestGoToScreen(kScreen);
        m_textWidget = menus->FindWidget(kTextWidget);
    }
}

int32_t CConnectionLostState::MessageOf(int32_t kind) {
    switch (kind) {
    case 1:
        return 766;
    case 2:
        return 765;
    case 3:
        return 768;
    case 4:
        return 769;
    case 5:
        return kNetworkLostMessage;
    default:
        return -1;
    }
}

int CConnectionLostState::Enter() {
    if (CSoundManager* sound = CSoundManager::Get()) {
        sound->StopEffects();
    }
    return 1;
}

// Runs on every update, so the widgets follow the kind even if something else changed them in
// between. Kind 0 maps to -1: the text widget is hidden and its string left as it was. Kind 5 maps
// to 475: the text shows and the note is hidden. A text widget that is not a text box still gets
// its visibility.
void CConnectionLostState::ShowMessage() {
    const int32_t message = MessageOf(m_kind);
    if (m_textWidget != nullptr) {
        m_textWidget->SetVisible(message >= 0);
        if (auto* box = dynamic_cast<CMenuTextBox*>(m_textWidget); box != nullptr && message >= 0) {
            box->SetStringId(message);
        }
    }
    CMenuManager* menus = CMenuManager::Get();
    if (IMenuObject* note = menus != nullptr ? menus->FindWidget(kNoteWidget) : nullptr) {
        note->SetVisible(message != kNetworkLostMessage);
    }
}

void CConnectionLostState::Update() {
    CMenuGameState::Update();
    ShowMessage();
    for (const vantor::core::stringc& command : TakePendingCommands()) {
        if (command == "ReturnToMainMenu") {
            // Leaves the state: the commands behind it are dropped and nothing of it is touched after.
            ReturnToMainMenu();
            return;
        }
    }
}

// The stack is changed last because popping or clearing it takes this state away; the session and
// menu work has to be finished by then.
void CConnectionLostState::ReturnToMainMenu() {
    if (GameMpManager* session = GameMpManager::Get()) {
        session->SetGameKind(0);
    }
    online_match_exit::DropLobbyClient();
    online_match_exit::EndSession();
    if (CMenuManager* menus = CMenuManager::Get()) {
        menus->Reset();
    }
    CStateStack& stack = GetGame()->GetStateStack();
    if (stack.ContainsKind(StateTypeId::kMainMenu) != 0) {
        stack.PopToKind(StateTypeId::kMainMenu);
        return;
    }
    // Popping toward a main menu that is not there would leave nothing to show: the menus load afresh.
    bkf::Printf("[screens] no main menu under the connection-lost screen: the menus load again");
    ChatboardDialog::ReturnToMenus();
}
