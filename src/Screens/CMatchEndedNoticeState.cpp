/*
 * Shows a notice with a single OK button and ends the multiplayer match when it is chosen. The
 * kind given at construction decides everything that varies: the message, the tracking event and
 * whether the game below is painted and dimmed. Enter builds the button and Exit destroys it, so
 * Update and Paint test for it. Paint draws either the notice for an external display or the full
 * panel, within one 2D scene.
 */
#include "Screens/CMatchEndedNoticeState.h"

#include "Device/ScreenSize.h"
#include "Game/CGame.h"
#include "GameThread/GameThreadState.h"
#include "HUD/CButtonSpr.h"
#include "HUD/CFont.h"
#include "HUD/CPainter2D.h"
#include "HUD/CSprite.h"
#include "HUD/CSpriteManager.h"
#include "HUD/LayoutScale.h"
#include "Multiplayer/GameMpManager.h"
#include "Screens/ChatboardDialog.h"
#include "Screens/OnlineMatchExit.h"
#include "Sound/CSoundManager.h"

#include "vantor/CDevice.h"
#include "vantor/video/IVideoDriver.h"

#include <iterator>

namespace {

constexpr int32_t kMatchEndedOkLabel = 300;
constexpr int32_t kMatchEndedCentreXAnchor = 34;
constexpr int32_t kMatchEndedTitleString = 474;
// Undimmed, the title sits this many pixels from the top of the screen.
constexpr int32_t kMatchEndedUndimmedTitleY = 30;
constexpr int32_t kMatchEndedMessageWrapWidth = 400;
constexpr size_t kMatchEndedWrappedMessageBytes = 1024;

} // namespace

// Kind 0 is the only one shown undimmed. The lobby is left as soon as the object is built, before
// Enter runs.
CMatchEndedNoticeState::CMatchEndedNoticeState(int32_t kind) : m_kind(kind), m_dimBackground(kind != 0) {
    online_match_exit::LeaveLobby();
}

CMatchEndedNoticeState::~CMatchEndedNoticeState() = default;

int32_t CMatchEndedNoticeState::MessageOf(int32_t kind) {
    // The kind is the index into this table: 1 gives 766 and 6 gives 1242. Kinds outside 0 to 6
    // give -1, and Paint then leaves the message out.
    static constexpr int32_t kMessages[] = {767, 766, 765, 768, 769, 475, 1242};
    return kind >= 0 && kind < static_cast<int32_t>(std::size(kMessages)) ? kMessages[kind] : -1;
}

int32_t CMatchEndedNoticeState::TrackingEventOf(int32_t kind) {
    // Kinds 1, 2 and 5 have events of their own; all others, those outside the message table
    // included, share the default.
    switch (kind) {
    case 1:
        return 28694;
    case 2:
        return 28314;
    case 5:
        return 28308;
    default:
        return 28310;
    }
}

int32_t CMatchEndedNoticeState::GetTitleY() const {
    // The dimmed position is in layout units and converted to the screen, whereas the undimmed one
    // is already in pixels and does not scale.
    return m_dimBackground ? LayoutToScreenY(34) : kMatchEndedUndimmedTitleY;
}

int CMatchEndedNoticeState::Enter() {
    const CSprite* chatboard = ChatboardDialog::FindSheet();
    // Half the button's frame width is taken off layout column 240 to centre the button there.
    // Without the sheet the width is unknown and the button starts at the column itself.
    const int32_t halfWidth = chatboard != nullptr ? chatboard->GetFrameWidth(ChatboardDialog::kOkFrame) / 2 : 0;
    m_okButton = std::make_unique<CButtonSpr>(
        LayoutToScreenX(240) - halfWidth, LayoutToScreenY(258), ChatboardDialog::kSprite, ChatboardDialog::kOkFrame,
        ChatboardDialog::kOkPressedFrame, kMatchEndedOkLabel, ChatboardDialog::kOkFeedbackKind);
    m_okButton->SetTextAnchor(kMatchEndedCentreXAnchor);
    if (CSoundManager* sound = CSoundManager::Get()) {
        sound->StopEffects();
    }
    return 1;
}

void CMatchEndedNoticeState::Exit() {
    m_okButton.reset();
    vantor::CDevice* device = GetEngineDevice();
    if (vantor::video::IVideoDriver* driver = device != nullptr ? device->getVideoDriver() : nullptr) {
        driver->releaseResources();
    }
}

void CMatchEndedNoticeState::Update() {
    // The button exists only between Enter and Exit, so an update outside that span does nothing.
    if (m_okButton == nullptr) {
        return;
    }
    m_okButton->Update();
    if (m_okButton->IsActivated()) {
        if (GameMpManager* session = GameMpManager::Get()) {
            session->SetGameKind(0);
        }
        // The tournament question is answered before EndMatch runs, since the arguments are
        // evaluated for this call.
        ChatboardDialog::SendTrackingEvent(TrackingEventOf(m_kind), ChatboardDialog::IsOnlineTournamentMatch());
        online_match_exit::EndMatch();
        // Clears the stack, this notice included: nothing of it is touched after.
        ChatboardDialog::ReturnToMenus();
    }
}

void CMatchEndedNoticeState::Paint() {
    // The state below paints before this one opens its own 2D scene, so that the veil and the
    // panel come out on top of it.
    if (m_dimBackground) {
        if (gxGameState* below = GetPreviousState(0)) {
            below->Paint();
        }
    }
    int32_t width = 0;
    int32_t height = 0;
    vantor::video::IVideoDriver* driver = GetPaintDriver(width, height);
    if (driver != nullptr) {
        driver->beginScene2D();
    }
    if (ChatboardDialog::IsExternalDisplayFrame()) {
        ChatboardDialog::PaintExternalDisplayNotice();
    } else {
        // The order matters: the veil darkens the game, the panel covers the veil, and the texts
        // and the button follow on top.
        if (m_dimBackground) {
            ChatboardDialog::FillVeil(width, height);
            if (CSprite* chatboard = ChatboardDialog::FindSheet()) {
                chatboard->PaintFrame(ChatboardDialog::kDialogFrame, static_cast<float>(LayoutToScreenX(0)),
                                      static_cast<float>(LayoutToScreenY(0)), 0, 255);
            }
        }
        ChatboardDialog::DrawText(ChatboardDialog::LocalisedString(kMatchEndedTitleString), LayoutToScreenX(240),
                                  GetTitleY(), kMatchEndedCentreXAnchor);
        const int32_t message = MessageOf(m_kind);
        CFont* font = CSpriteManager::GetCachedFont(ChatboardDialog::kMediumFont);
        // The text is wrapped at 400 into a fixed buffer whose size is handed along, so a longer
        // translation needs a look at kMatchEndedWrappedMessageBytes. A kind without a message, or
        // a missing font, leaves only the title and the button.
        if (message >= 0 && font != nullptr) {
            char wrapped[kMatchEndedWrappedMessageBytes] = {};
            font->WrapText(ChatboardDialog::LocalisedString(message), wrapped, sizeof(wrapped),
                           kMatchEndedMessageWrapWidth, ' ');
            ChatboardDialog::DrawText(wrapped, LayoutToScreenX(240), LayoutToScreenY(120), CFont::kAnchorCenterX);
        }
        if (m_okButton != nullptr) {
            m_okButton->Paint(255);
        }
        PaintAdditiveFrames(driver, false);
    }
    // Pairs with beginScene2D under the same null test; both paint branches reach it, so neither
    // may return early.
    if (driver != nullptr) {
        driver->endScene2D();
    }
}
