/*
 * Handles both directions of a match invitation. For a received one, MayAcceptPendingMatchInvite
 * judges by the top state whether now is a good moment, and AcceptPendingMatchInvite replaces the
 * whole state stack with the menu loading state. For sending, SendInviteMessage builds the title
 * and text, passes them to the online message service and records a tracking event.
 */
#include "Screens/MatchInviteActions.h"

#include "BKXPlayer/src/Online/BKXPlayerMessage.h"
#include "Game/CGame.h"
#include "GameThread/GameThreadState.h"
#include "Menu/CMenuManager.h"
#include "Multiplayer/CLobbySkin.h"
#include "Multiplayer/CMatchServices.h"
#include "Multiplayer/COnlineHub.h"
#include "Screens/CMenuLoadingState.h"
#include "Screens/CStateStack.h"
#include "Screens/MatchInvite.h"
#include "Screens/StateTypeIds.h"
#include "Screens/gxGameState.h"

#include "bkf/DataTextFormat.h"
#include "bkot/TrackingManager.h"

#include <cstdio>
#include <string>

namespace {

// The social feature's loading screen.
constexpr int kSocialLoadingType = 34;
// While one of these is the top state, an invitation is not accepted.
constexpr int kCalmlessTops[] = {StateTypeId::kKelvo,       StateTypeId::kLoading,     kSocialLoadingType,
                                 StateTypeId::kMenuLoading, StateTypeId::kStartupData, StateTypeId::kLogoVideo};

constexpr const char* kInviteGameName = "VESK 3";
constexpr size_t kInviteTitleBytes = 64;
constexpr size_t kInviteTextBytes = 128;
constexpr int kInviteMessageKind = 8;
constexpr int kInviteNoLevel = -1;
constexpr int32_t kInviteSentEvent = 22372;
constexpr int32_t kInviteSentValue = 22381;

} // namespace

bool MayAcceptPendingMatchInvite(const gxGameState* top) {
    if (top == nullptr) {
        return true;
    }
    for (const int type : kCalmlessTops) {
        if (top->IsType(type)) {
            return false;
        }
    }
    return true;
}

void AcceptPendingMatchInvite() {
    // Done before the early return, so the invitation stops reading as pending even when there is
    // no game yet.
    SetPendingInviteState(INVITE_HANDLED);
    if (COnlineHub* hub = COnlineHub::Get()) {
        hub->SetInvitationState(0);
    }
    CGame* game = GetGameIfCreated();
    if (game == nullptr) {
        return;
    }
    CStateStack& stack = game->GetStateStack();
    // Asked before Clear, since the emptied stack could no longer tell whether the main menu was
    // there.
    if (stack.ContainsKind(StateTypeId::kMainMenu) != 0) {
        if (CMenuManager* menus = CMenuManager::Get()) {
            menus->Unload();
        }
    }
    stack.Clear();
    stack.PushState(new CMenuLoadingState(false, false));
}

void SendMatchInvite() {
    // The recipient is the user stored with the pending invitation. The temporary string lives
    // until the call returns, so its pointer stays valid throughout.
    SendInviteMessage(GetPendingInviteUser().c_str());
}

void SendInviteMessage(const char* userName) {
    COnlineHub* hub = COnlineHub::Get();
    CMatchServices* services = hub != nullptr ? hub->GetMatchServices() : nullptr;
    // Services can only be non-null when the hub is, so this one test also covers the use of the
    // hub below.
    if (services == nullptr) {
        return;
    }
    // Both texts are cut to their buffers, whatever the user name's length.
    char title[kInviteTitleBytes] = {};
    std::snprintf(title, sizeof(title), "%s", kInviteGameName);
    // The text names the player through the checked formatter, cut to its buffer.
    const std::string text =
        bkf::FormatDataTextString("%s invites you to play %s", hub->GetLobby().GetUserName(), kInviteGameName)
            .substr(0, kInviteTextBytes - 1);
    // The text holds at most 127 bytes here, one less than kInviteTextBytes.
    services->messages().SendOnlineMessage(userName, kInviteMessageKind, title, text.c_str(), kInviteNoLevel, false);
    // Recorded without looking at the outcome of the send, but not when the match services are
    // missing.
    if (bkot::TrackingManager* tracker = bkot::TrackingManager::GetInstance()) {
        tracker->AddEvent(kInviteSentEvent, 0, {kInviteSentValue});
    }
}
