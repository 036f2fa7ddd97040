/*
 * Shows a message held in a fixed buffer over the states below it, and closes when its OK button
 * is activated. The constructor fills the buffer, Enter builds the button and Exit destroys it, so
 * Update and Paint both allow for a missing button. Positions are given in layout coordinates and
 * go through LayoutToScreenX and LayoutToScreenY.
 */
#include "Screens/CMessageNoticeState.h"

#include "Game/CGame.h"
#include "GameThread/GameThreadState.h"
#include "HUD/CButtonSpr.h"
#include "HUD/CPainter2D.h"
#include "HUD/CSprite.h"
#include "HUD/LayoutScale.h"
#include "Screens/ChatboardDialog.h"

#include "bkf/DebugOutput.h"
#include "vantor/video/IVideoDriver.h"

#include <cstring>

namespace {

constexpr int32_t kNoticeOkLabel = 386;
constexpr int32_t kNoticeTitleString = 1227;
constexpr int32_t kNoticeTextAnchor = 34;

} // namespace

CMessageNoticeState::CMessageNoticeState(const char* text) {
    const size_t length = text != nullptr ? std::strlen(text) : 0;
    if (length >= kTextCapacity) {
        bkf::Printf("[screens] message notice of %zu bytes cut to %zu", length, kTextCapacity - 1);
    }
    // The buffer starts zeroed and at most kTextCapacity - 1 bytes are copied, so the last byte
    // stays the terminator: a text of 1500 bytes keeps its first 1023. A null or empty text leaves
    // an empty string.
    if (length > 0) {
        std::memcpy(m_text, text, length < kTextCapacity ? length : kTextCapacity - 1);
    }
}

CMessageNoticeState::~CMessageNoticeState() = default;

int CMessageNoticeState::Enter() {
    const CSprite* chatboard = ChatboardDialog::FindSheet();
    // The button is placed by its left edge, so half the frame width is taken off to centre it on
    // x 240; without the sheet the offset is 0.
    const int32_t halfWidth = chatboard != nullptr ? chatboard->GetFrameWidth(ChatboardDialog::kOkFrame) / 2 : 0;
    m_okButton = std::make_unique<CButtonSpr>(
        LayoutToScreenX(240) - halfWidth, LayoutToScreenY(258), ChatboardDialog::kSprite, ChatboardDialog::kOkFrame,
        ChatboardDialog::kOkPressedFrame, kNoticeOkLabel, ChatboardDialog::kOkFeedbackKind);
    m_okButton->SetTextAnchor(kNoticeTextAnchor);
    return 1;
}

void CMessageNoticeState::Exit() {
    m_okButton.reset();
}

void CMessageNoticeState::Update() {
    const gxGameState* below = GetPreviousState(0);
    if (below == nullptr || !below->IsType(StateTypeId::kMatchResults)) {
        if (gxGameState* game = GetPreviousState(1)) {
            game->Update();
        }
    }
    CGame* game = GetGameIfCreated();
    // Checked after the game below has been updated, since that update may have changed the stack;
    // input counts only while this state is on top.
    if (game == nullptr || game->GetStateStack().GetTop() != this || m_okButton == nullptr) {
        return;
    }
    m_okButton->Update();
    if (m_okButton->IsActivated()) {
        game->GetStateStack().PopState();
    }
}

void CMessageNoticeState::Paint() {
    if (gxGameState* game = GetPreviousState(1)) {
        game->Paint();
    }
    int32_t width = 0;
    int32_t height = 0;
    vantor::video::IVideoDriver* driver = GetPaintDriver(width, height);
    if (driver != nullptr) {
        driver->beginScene2D();
    }
    ChatboardDialog::FillVeil(width, height);
    if (CSprite* chatboard = ChatboardDialog::FindSheet()) {
        chatboard->PaintFrame(ChatboardDialog::kDialogFrame, static_cast<float>(LayoutToScreenX(0)),
                              static_cast<float>(LayoutToScreenY(0)), 0, 255);
    }
    ChatboardDialog::DrawText(ChatboardDialog::LocalisedString(kNoticeTitleString), LayoutToScreenX(240),
                              LayoutToScreenY(34), kNoticeTextAnchor);
    ChatboardDialog::DrawText(m_text, LayoutToScreenX(240), LayoutToScreenY(120), kNoticeTextAnchor);
    if (m_okButton != nullptr) {
        m_okButton->Paint(255);
    }
    PaintAdditiveFrames(driver, false);
    if (driver != nullptr) {
        driver->endScene2D();
    }
}
