/*
 * Lays two text fields over a menu panel and keeps COnlineHub's login info in step with them. The
 * fields are filled from the hub when created, and their text is copied back on each working
 * Update and again before they are dropped, so the hub holds what was typed. The pending invite
 * state and the session's armory request decide whether Update checks the credentials by itself.
 * Commands come last in Update, and those that change the stack return at once.
 */
#include "Screens/CKelvoLoginState.h"

#include "Device/ScreenSize.h"
#include "Game/CGame.h"
#include "Game/GameDelegateServices.h"
#include "HUD/CSprite.h"
#include "Menu/CMenuManager.h"
#include "Menu/CMenuScreen.h"
#include "Menu/CMenuSwitch.h"
#include "Multiplayer/CKelvo.h"
#include "Multiplayer/COnlineHub.h"
#include "Multiplayer/GameMpManager.h"
#include "Screens/COnlineSignInState.h"
#include "Screens/CKelvoState.h"
#include "Screens/CStateStack.h"
#include "Screens/MatchInvite.h"
#include "Screens/OnlineMatchExit.h"

#include "vantor/scene/ICameraSceneNode.h"

#include <string>

namespace {

// The panel's layout: frame 24 of menu sprite 2, whose modules 8 and 9 frame the user name and 11 and 12 the
// password.
constexpr int32_t kLoginSprite = 2;
constexpr int32_t kLoginFrame = 24;
constexpr int kUserTopLeftModule = 8;
constexpr int kUserBottomRightModule = 9;
constexpr int kPasswordTopLeftModule = 11;
constexpr int kPasswordBottomRightModule = 12;
// The view's design size the field positions are given in (a 1024 x 768 screen takes them as they are).
constexpr int32_t kLoginDesignWidth = 480;
constexpr int32_t kLoginDesignHeight = 320;
constexpr float kLoginFieldAngle = 0.5f;
// The social feature's start modes.
constexpr int32_t kStartCreateAccount = 1;
constexpr int32_t kStartForgotPassword = 2;
// Room for whatever a field holds, before it is cut to the session's field.
constexpr size_t kTypedTextBytes = 64;

std::string TypedText(const TextInputHandle& field) {
    // Zeroed, so the result is an empty string if nothing is written into it.
    char text[kTypedTextBytes] = {};
    GetTextInputText(field, text, sizeof(text));
    return text;
}

void DropField(TextInputHandle& field) {
    // A field already dropped is skipped, so dropping twice is harmless. The handle is needed for
    // removal and release, so it is reset last.
    if (field.textInput != nullptr) {
        RemoveTextInput(field);
        ReleaseTextInput(field);
        field.textInput.reset();
    }
}

} // namespace

CKelvoLoginState::~CKelvoLoginState() {
    // Covers a state destroyed without Exit; after an Exit the fields are already gone and this
    // changes nothing.
    SetTextFieldsVisible(false);
}

int CKelvoLoginState::Enter() {
    // Makes the first Update after entering return at once, so commands and checks wait one frame.
    m_skipNextUpdate = true;
    m_fieldsHidden = false;
    COnlineHub* hub = COnlineHub::Get();
    // Only a completely empty login turns remember-me on, in the hub and on the menu's switch
    // alike so that the two agree. With either value stored, the earlier choice stays.
    if (hub != nullptr && hub->GetUserName().empty() && hub->GetPassword().empty()) {
        hub->SetLoginInfo(hub->GetUserName(), hub->GetPassword(), true);
        CMenuManager* menus = CMenuManager::Get();
        if (auto* remember =
                menus != nullptr ? dynamic_cast<CMenuSwitch*>(menus->FindWidget(kRememberMeSwitch)) : nullptr) {
            remember->SetOn(true);
        }
    }
    return 1;
}

void CKelvoLoginState::Exit() {
    SetTextFieldsVisible(false);
}

void CKelvoLoginState::Suspend() {
    SetTextFieldsVisible(false);
    // Keeps a pending refresh in Update from rebuilding the fields while another screen is on top.
    m_fieldsHidden = true;
}

void CKelvoLoginState::Resume() {
    m_fieldsHidden = false;
    SetTextFieldsVisible(true);
}

void CKelvoLoginState::SetTextFieldsVisible(bool on) {
    if (!on) {
        // Hiding destroys the fields instead of disabling them, so their text has to reach the hub
        // first; showing them again fills new ones from there.
        CopyTypedText();
        DropField(m_userField);
        DropField(m_passwordField);
        return;
    }
    if (!HasTextFields()) {
        CreateTextFields();
    }
    // Asked again because CreateTextFields creates nothing while an invite check is running.
    if (HasTextFields()) {
        EnableTextInput(m_userField);
        EnableTextInput(m_passwordField);
    }
}

void CKelvoLoginState::ComputeFieldRects() {
    CSprite* sprite = CMenuManager::GetMenuSprite(kLoginSprite);
    // Without the sprite both rectangles keep their earlier values.
    if (sprite == nullptr) {
        return;
    }
    // The panel's corners are points of its menu screen: the card they lie on is projected to the screen's
    // pixels (the camera's view brought up to date first). A screen without a card takes them as they are.
    const CMenuManager* menus = CMenuManager::Get();
    const CMenuScreen* top = menus != nullptr ? menus->GetTopScreen() : nullptr;
    const CMenuScreen* panel = top != nullptr && top->GetDisplayNode() != nullptr ? top : nullptr;
    if (menus != nullptr) {
        if (const vantor::Ptr<vantor::scene::ICameraSceneNode> camera = menus->GetCardCamera()) {
            camera->recalculateViewMatrix();
        }
    }
    // A field spans two modules: the first gives its left and top, the second its right and
    // bottom. If the projection fails, the point stays in the menu screen's coordinates.
    const auto corner = [sprite, panel](int module, bool topLeft, int32_t& x, int32_t& y) {
        SSpriteRect rect;
        sprite->GetFModuleRect(rect, kLoginFrame, module, 0, 0, 0);
        x = topLeft ? rect.left : rect.right;
        y = topLeft ? rect.top : rect.bottom;
        float deviceX = 0.0f;
        float deviceY = 0.0f;
        if (panel != nullptr && panel->ScreenToDevice(static_cast<float>(x), static_cast<float>(y), deviceX, deviceY)) {
            x = static_cast<int32_t>(deviceX);
            y = static_cast<int32_t>(deviceY);
        }
    };
    corner(kUserTopLeftModule, true, m_userRect.left, m_userRect.top);
    corner(kUserBottomRightModule, false, m_userRect.right, m_userRect.bottom);
    corner(kPasswordTopLeftModule, true, m_passwordRect.left, m_passwordRect.top);
    corner(kPasswordBottomRightModule, false, m_passwordRect.right, m_passwordRect.bottom);
}

void CKelvoLoginState::CreateTextFields() {
    ComputeFieldRects();
    if (GetPendingInviteState() == kInviteChecking) {
        // Nobody types over a running check.
        return;
    }
    // The order matters: the old fields' text goes to the hub, the fields are dropped, and the new
    // ones are then filled from the hub. Reading the hub first would bring back older text.
    CopyTypedText();
    DropField(m_userField);
    DropField(m_passwordField);
    COnlineHub* hub = COnlineHub::Get();
    CGame* game = GetGameIfCreated();
    const int32_t orientation = game != nullptr ? game->GetSettings().orientation : 3;
    const bool designScreen = ScreenWidth == 1024 && ScreenHeight == 768;
    // Converts pixels to design units. On a 960 x 640 screen both scales are 2, so a rectangle
    // from (100, 50) to (300, 80) becomes x 50, y 25, width 100, height 15. A screen size of 0 or
    // less uses scale 1, which avoids dividing by zero.
    const auto view = [designScreen](const SFieldRect& rect, int32_t& x, int32_t& y, int32_t& w, int32_t& h) {
        const float scaleX =
            designScreen || ScreenWidth <= 0 ? 1.0f : static_cast<float>(ScreenWidth) / kLoginDesignWidth;
        const float scaleY =
            designScreen || ScreenHeight <= 0 ? 1.0f : static_cast<float>(ScreenHeight) / kLoginDesignHeight;
        x = static_cast<int32_t>(static_cast<float>(rect.left) / scaleX);
        y = static_cast<int32_t>(static_cast<float>(rect.top) / scaleY);
        w = static_cast<int32_t>(static_cast<float>(rect.right - rect.left) / scaleX);
        h = static_cast<int32_t>(static_cast<float>(rect.bottom - rect.top) / scaleY);
    };
    const std::string user = hub != nullptr ? hub->GetUserName() : std::string();
    const std::string password = hub != nullptr ? hub->GetPassword() : std::string();
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;
    view(m_userRect, x, y, w, h);
    CreateTextInput(m_userField, user.c_str(), kFieldBytes, x, y, w, h, false, orientation, ScreenWidth, ScreenHeight,
                    kLoginFieldAngle);
    view(m_passwordRect, x, y, w, h);
    CreateTextInput(m_passwordField, password.c_str(), kFieldBytes, x, y, w, h, true, orientation, ScreenWidth,
                    ScreenHeight, kLoginFieldAngle);
}

void CKelvoLoginState::CopyTypedText() {
    COnlineHub* hub = COnlineHub::Get();
    // Without fields there is nothing typed, and going on would overwrite the stored login. The
    // remember-me choice is passed back unchanged below.
    if (hub == nullptr || !HasTextFields()) {
        return;
    }
    hub->SetLoginInfo(TypedText(m_userField), TypedText(m_passwordField), hub->IsRememberMe());
}

// With both values present the two callers get the same sign-in. They differ when one is missing:
// the invite check (markMissing true) opens a screen naming the gap, while the armory request
// (false) just shows the fields for typing.
void CKelvoLoginState::CheckCredentials(bool markMissing) {
    COnlineHub* hub = COnlineHub::Get();
    CMenuManager* menus = CMenuManager::Get();
    const bool hasUser = hub != nullptr && !hub->GetUserName().empty();
    const bool hasPassword = hub != nullptr && !hub->GetPassword().empty();
    if (hasUser && hasPassword) {
        if (menus != nullptr) {
            menus->RequestGoToScreen(kSigningInScreen);
        }
        // The push is left to Update's command loop, which handles this same string.
        OnCommand("ChangeState: LoginPanel");
        return;
    }
    if (!markMissing) {
        m_fieldsHidden = false;
        SetTextFieldsVisible(true);
        return;
    }
    if (menus != nullptr) {
        // At least one value is missing here, so hasUser means that the password is. With both
        // missing, the user name is reported first.
        menus->RequestGoToScreen(hasUser ? kNoPasswordScreen : kNoUserNameScreen);
    }
    // Moves the invite out of the checking state, so Update does not repeat the check every frame.
    SetPendingInviteState(kInviteCredentialsMissing);
}

void CKelvoLoginState::Leave() {
    // The invite and the armory request are withdrawn so that neither starts another credential
    // check after the player has backed out.
    SetPendingInviteState(INVITE_NONE);
    if (GameMpManager* session = GameMpManager::Get()) {
        session->SetArmoryRequested(false);
    }
    online_match_exit::DropLobbyClient();
    if (COnlineHub* hub = COnlineHub::Get(); hub != nullptr && hub->GetKelvo() != nullptr) {
        hub->GetKelvo()->Cancel(true);
    }
    // Deletes this state: nothing of it is touched after.
    GetGame()->GetStateStack().PopState();
}

void CKelvoLoginState::Update() {
    if (m_skipNextUpdate) {
        m_skipNextUpdate = false;
        return;
    }
    CMenuGameState::Update();
    // Copied before the checks below, so they judge what is in the fields now and not the text of
    // the frame before.
    CopyTypedText();
    // Showing alone would keep the existing fields, so a refresh hides them first to have them
    // rebuilt. One asked for while they are hidden stays pending until they may be seen.
    if (m_refreshPending && !m_fieldsHidden) {
        SetTextFieldsVisible(false);
        SetTextFieldsVisible(true);
        m_refreshPending = false;
    }
    // A running invite check goes first; the armory request is looked at only when there is none.
    if (GetPendingInviteState() == kInviteChecking) {
        CheckCredentials(true);
    } else if (const GameMpManager* session = GameMpManager::Get(); session != nullptr && session->IsArmoryRequested()) {
        CheckCredentials(false);
    }
    for (const vantor::core::stringc& command : TakePendingCommands()) {
        if (command == "PopState") {
            Leave();
            return;
        }
        if (command == "ChangeState: LoginPanel") {
            // Signing in after a report of missing credentials puts the invite back under check,
            // so a later Update here judges the new text.
            if (GetPendingInviteState() == kInviteCredentialsMissing) {
                SetPendingInviteState(kInviteChecking);
            }
            GetGame()->GetStateStack().PushState(new COnlineSignInState);
            return;
        }
        if (command == "Kelvo: CreateAccount" || command == "Kelvo: ForgetPassword") {
            SetTextFieldsVisible(false);
            SetKelvoStartMode(command == "Kelvo: CreateAccount" ? kStartCreateAccount : kStartForgotPassword);
            GetGame()->GetStateStack().PushState(new CKelvoState);
            if (CMenuManager* menus = CMenuManager::Get()) {
                menus->Unload();
            }
            return;
        }
        if (command == "HideTextFields") {
            SetTextFieldsVisible(false);
            // Set along with the dropping so that a pending refresh does not bring the fields
            // back. Unlike the stack commands, hiding and showing let the loop go on to the next
            // command.
            m_fieldsHidden = true;
        } else if (command == "ShowTextFields") {
            SetTextFieldsVisible(true);
            m_fieldsHidden = false;
        }
    }
}
