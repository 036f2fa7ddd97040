/*
 * Wraps the HackingPlay simulation in a full-screen state. Enter has to load the sheet first,
 * because the button positions and the board geometry take their sizes from its frames; the board
 * is read last and started with that geometry. Update feeds Frame the frame's time, while touches
 * come in separately through m_receiver and go straight to m_play. A finished play or a forced end
 * makes IsFinished true, and a later Frame then posts the result and sets m_left, after which
 * frames and touches are ignored. Painting only reads the play and its board.
 */
#include "Screens/CHackingMinigameState.h"

#include "Data/CDataStream.h"
#include "Device/ScreenSize.h"
#include "Events/EventIds.h"
#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Game/CGame.h"
#include "HUD/CButtonSpr.h"
#include "HUD/CFont.h"
#include "HUD/CPainter2D.h"
#include "HUD/CSprite.h"
#include "HUD/CSpriteManager.h"
#include "HUD/SpriteClipRect.h"
#include "Save/SaveFileContainer.h"
#include "Screens/ChatboardDialog.h"
#include "Sound/CSoundManager.h"

#include "vantor/io/IFileSystem.h"
#include "vantor/io/IReadFile.h"
#include "vantor/os/Printer.h"
#include "vantor/video/IVideoDriver.h"

#include <algorithm>
#include <vector>

namespace {

// Frames of the minigame sheet.
constexpr int kMinigameBoardFrame = 0;
// ComputeGeometry takes the packet size from this frame's width alone, so a different frame here
// also changes the geometry the play runs with.
constexpr int kMinigamePacketFrame = 1;
constexpr int kMinigameQuitFrame = 15;
constexpr int kMinigameQuitPressedFrame = 16;
constexpr int kMinigameHelpFrame = 17;
constexpr int kMinigameHelpPressedFrame = 18;
constexpr int kMinigameLostPacketFrame = 30;
// The close button of the help overlay, on the chat board sheet.
constexpr int kMinigameCloseFrame = 26;
// BuildButtons places the close button by the height of this frame, not of the unpressed one.
constexpr int kMinigameClosePressedFrame = 27;
constexpr int32_t kMinigameCloseText = 387;
constexpr int32_t kMinigameHelpText = 940;
constexpr int32_t kMinigameButtonSoundKind = 1;
constexpr int32_t kMinigameCloseSoundKind = 3;
constexpr int kMinigameCentredAnchor = 34;
constexpr int kMinigameSmallFont = 2;
constexpr uint32_t kMinigameBlack = 0xFF000000u;
// The alpha byte 0xC8 is 200 of 255, so about 78 percent black: the board stays faintly visible
// behind the help text.
constexpr uint32_t kMinigameHelpVeil = 0xC8000000u;
constexpr int32_t kMinigameHelpTextCapacity = 4096;

// Handed to m_play.Start as a plain function; without a sound manager it does nothing.
void PlayMinigameSound(const char* name) {
    if (CSoundManager* sound = CSoundManager::Get()) {
        sound->PlaySoundByName(name, -1, 0);
    }
}

} // namespace

CHackingMinigameState::CHackingMinigameState(int32_t objectId) : m_objectId(objectId), m_receiver(*this) {
    if (GlobalEventManager* events = GlobalEventManager::Get()) {
        // Registration lasts as long as the object, not from Enter to Exit, so a touch may reach
        // OnEvent before any board has been loaded.
        events->AddReceiver(EVENT_TOUCH_SCREEN_PRESS, &m_receiver);
        events->AddReceiver(EVENT_TOUCH_SCREEN_MOVE, &m_receiver);
    }
}

CHackingMinigameState::~CHackingMinigameState() {
    if (GlobalEventManager* events = GlobalEventManager::Get()) {
        // Both registrations have to be undone here, because the receiver is a member and its
        // address dies with this state.
        events->RemoveReceiver(EVENT_TOUCH_SCREEN_PRESS, &m_receiver);
        events->RemoveReceiver(EVENT_TOUCH_SCREEN_MOVE, &m_receiver);
    }
}

HackingPlay::SGeometry CHackingMinigameState::ComputeGeometry() const {
    HackingPlay::SGeometry geometry;
    // Without the cached sheet the sizes stay as SGeometry sets them, and the margin is worked out
    // from those.
    if (const CSprite* sheet = CSpriteManager::GetCachedSprite(kSpriteFile)) {
        geometry.boardWidth = sheet->GetFrameWidth(kMinigameBoardFrame);
        geometry.boardHeight = sheet->GetFrameHeight(kMinigameBoardFrame);
        geometry.packetSize = sheet->GetFrameWidth(kMinigamePacketFrame);
    }
    // The board sits at the right of the screen, its right margin equal to its top margin.
    const int32_t margin = (ScreenHeight - geometry.boardHeight) / 2;
    // For example, a 300 x 300 board on a 480 x 320 screen gives a margin of (320 - 300) / 2 = 10,
    // so boardX is 480 - 300 - 10 = 170 and boardY is 10.
    geometry.boardX = ScreenWidth - geometry.boardWidth - margin;
    geometry.boardY = margin;
    return geometry;
}

int CHackingMinigameState::Enter() {
    if (CSpriteManager* sprites = CSpriteManager::Get()) {
        // Only a result of 1 sets the flag, and Exit unloads the sheet only when it is set, so a
        // load that did not succeed is not answered with an unload.
        m_spriteLoaded = sprites->LoadSprite(kSpriteFile, false, false, 0, 0) == 1;
    }
    BuildButtons();
    const HackingPlay::SGeometry geometry = ComputeGeometry();
    OpenBoard(geometry);
    if (CSoundManager* sound = CSoundManager::Get()) {
        // The matching resume is in PostResultAndLeave, not in Exit.
        sound->PauseAllButMusic();
    }
    return 1;
}

void CHackingMinigameState::BuildButtons() {
    const CSprite* sheet = CSpriteManager::GetCachedSprite(kSpriteFile);
    const CSprite* chatboard = ChatboardDialog::FindSheet();
    // A missing sheet counts as height 0, so all three buttons are created in any case; ShowHelp
    // relies on them existing together.
    const int32_t quitHeight = sheet != nullptr ? sheet->GetFrameHeight(kMinigameQuitFrame) : 0;
    const int32_t helpHeight = sheet != nullptr ? sheet->GetFrameHeight(kMinigameHelpFrame) : 0;
    const int32_t closeHeight = chatboard != nullptr ? chatboard->GetFrameHeight(kMinigameClosePressedFrame) : 0;
    m_quitButton = std::make_unique<CButtonSpr>(10, ScreenHeight - quitHeight - 10, kSpriteFile, kMinigameQuitFrame,
                                                kMinigameQuitPressedFrame, -1, kMinigameButtonSoundKind);
    // Sits one quit-button height and a gap of 10 above the quit button: with both frames 40 high
    // on a 320 high screen, quit is at y 270 and help at y 220.
    m_helpButton = std::make_unique<CButtonSpr>(10, ScreenHeight - quitHeight - helpHeight - 20, kSpriteFile,
                                                kMinigameHelpFrame, kMinigameHelpPressedFrame, -1, kMinigameButtonSoundKind);
    m_closeButton = std::make_unique<CButtonSpr>(0, ScreenHeight - closeHeight, ChatboardDialog::kSprite, kMinigameCloseFrame,
                                                 kMinigameClosePressedFrame, kMinigameCloseText, kMinigameCloseSoundKind);
    for (CButtonSpr* button : {m_quitButton.get(), m_helpButton.get(), m_closeButton.get()}) {
        button->SetTextAnchor(kMinigameCentredAnchor);
    }
    // The close button answers only while the help overlay is shown.
    m_closeButton->SetEnabled(false);
}

void CHackingMinigameState::OpenBoard(const HackingPlay::SGeometry& geometry) {
    vantor::io::IFileSystem* fileSystem = GetSaveFileSystem();
    // The pointer stays null without a file system, without a board name or when opening fails;
    // the code below then goes on with an empty buffer.
    const vantor::Ptr<vantor::io::IReadFile> file =
        fileSystem != nullptr && !m_boardFile.empty() ? fileSystem->createAndOpenFile(m_boardFile.c_str()) : nullptr;
    std::vector<char> bytes;
    if (file != nullptr && file->getSize() > 0) {
        bytes.resize(static_cast<size_t>(file->getSize()));
        // A short read throws away what did arrive, so a partly read board is never parsed. Every
        // failure thus reaches LoadBoard as a stream of 0 bytes, and the error is logged in one
        // place.
        if (file->read(bytes.data(), file->getSize()) != file->getSize()) {
            bytes.clear();
        }
    }
    CDataStream stream(bytes.data(), static_cast<int>(bytes.size()), false);
    LoadBoard(stream, geometry);
}

bool CHackingMinigameState::LoadBoard(CDataStream& stream, const HackingPlay::SGeometry& geometry) {
    // The board is parsed into a local first, so a failed load leaves m_play as it was. Finish
    // then records a forced loss, which Frame posts later through the normal ending.
    HackingBoard board;
    if (!board.Load(stream)) {
        vantor::os::Printer::logf(vantor::ELL_ERROR,
                                  "Hacking board %s is missing, cut short or has no start cell; the game ends\n",
                                  m_boardFile.c_str());
        Finish(false);
        return false;
    }
    m_play.Start(board, geometry, PlayMinigameSound);
    return true;
}

void CHackingMinigameState::Exit() {
    // The buttons go before the sheet they were built on. Frame, Paint and ShowHelp all accept
    // null buttons, so calls after this do no harm.
    m_quitButton.reset();
    m_helpButton.reset();
    m_closeButton.reset();
    if (CSpriteManager* sprites = CSpriteManager::Get(); sprites != nullptr && m_spriteLoaded) {
        sprites->UnloadSprite(kSpriteFile);
        m_spriteLoaded = false;
    }
}

void CHackingMinigameState::Update() {
    const CGame* game = GetGameIfCreated();
    // Without a game the elapsed time is 0: the buttons and the ending are still handled, but the
    // play gets no time.
    Frame(game != nullptr ? game->GetFrameRealDelta() : 0);
}

void CHackingMinigameState::Finish(bool won) {
    // The first ending counts. Finish(false) after the play has already ended by itself leaves the
    // play's own result in force, and a second forced end does not overwrite the first.
    if (!m_forcedEnd && !m_play.IsFinished()) {
        m_forcedEnd = true;
        m_forcedResult = won ? 1 : 0;
    }
}

void CHackingMinigameState::ShowHelp(bool shown) {
    m_helpShown = shown;
    // One check covers all three buttons, since BuildButtons creates them together and Exit drops
    // them together. Enabling is swapped, so either the close button answers or the other two do.
    if (m_quitButton != nullptr) {
        m_quitButton->SetEnabled(!shown);
        m_helpButton->SetEnabled(!shown);
        m_closeButton->SetEnabled(shown);
    }
}

// The branches are in order of priority: open help, ending, help button, quit button, play. While
// the help is open the play gets no time, and an end forced meanwhile is posted only after the
// overlay closes.
void CHackingMinigameState::Frame(int32_t elapsedMs) {
    // The pop asked for on leaving is only pending, so more frames may come. Without this guard
    // each of them would post the result again and ask for another pop.
    if (m_left) {
        return;
    }
    // The buttons are updated before the branches below ask whether they were activated.
    for (CButtonSpr* button : {m_quitButton.get(), m_helpButton.get(), m_closeButton.get()}) {
        if (button != nullptr) {
            button->Update();
        }
    }
    if (m_helpShown) {
        if (m_closeButton != nullptr && m_closeButton->IsActivated()) {
            ShowHelp(false);
        }
    } else if (IsFinished()) {
        PostResultAndLeave();
    } else if (m_helpButton != nullptr && m_helpButton->IsActivated()) {
        ShowHelp(true);
    } else {
        if (m_quitButton != nullptr && m_quitButton->IsActivated()) {
            // Quitting only records the loss; the next Frame posts it through the IsFinished
            // branch. The return keeps the play from advancing once more in between.
            Finish(false);
            return;
        }
        m_play.Tick(elapsedMs);
    }
}

void CHackingMinigameState::PostResultAndLeave() {
    // Set before the event goes out, so whatever its receivers may trigger in this state already
    // finds it left.
    m_left = true;
    if (GlobalEventManager* events = GlobalEventManager::Get()) {
        EvMinigame result;
        // m_forcedEnd is set only while the play is unfinished, so a forced result never hides one
        // the play reached earlier.
        result.won = m_forcedEnd ? m_forcedResult : m_play.GetResult();
        result.objectId = m_objectId;
        events->PostEvent(result);
    }
    if (CSoundManager* sound = CSoundManager::Get()) {
        sound->ResumeAllButMusic();
    }
    if (CGame* game = GetGameIfCreated()) {
        // Only asks for a pop. Popping the stack here could delete this state while its own Frame
        // is still running.
        game->AddPendingPops(1);
    }
}

void CHackingMinigameState::OnEvent(const EventRecord* event) {
    // IsFinished also covers the forced end, so no touch reaches the play after a quit or a failed
    // board load.
    if (IsFinished() || m_left || event == nullptr) {
        return;
    }
    if (event->id == EVENT_TOUCH_SCREEN_PRESS) {
        const auto* touch = static_cast<const EvTouchScreenPress*>(event);
        // One event id reports both the finger going down and its lifting; a pressed value of 0 is
        // the release.
        if (touch->pressed != 0) {
            m_play.Press(touch->x, touch->y);
        } else {
            m_play.Release();
        }
    } else if (event->id == EVENT_TOUCH_SCREEN_MOVE) {
        const auto* touch = static_cast<const EvTouchScreenMove*>(event);
        m_play.Move(touch->x, touch->y);
    }
}

void CHackingMinigameState::PaintBoard() const {
    CSprite* sheet = CSpriteManager::GetCachedSprite(kSpriteFile);
    if (sheet == nullptr) {
        return;
    }
    const HackingPlay::SGeometry& geometry = m_play.GetGeometry();
    const HackingBoard& board = m_play.GetBoard();
    // The packet states are compared by their order: pieces take their success look only from
    // kEndAnimation onwards, and only when the result is a win.
    const bool success = m_play.GetPacketState() >= HackingPlay::kEndAnimation && m_play.GetResult() == 1;
    sheet->PaintFrame(kMinigameBoardFrame, static_cast<float>(geometry.boardX), static_cast<float>(geometry.boardY), 0, 255);
    for (int row = 0; row < HackingBoard::kRows; ++row) {
        for (int column = 0; column < HackingBoard::kColumns; ++column) {
            // The cell pointer is used unchecked, so the loops have to stay within kRows and
            // kColumns.
            const HackingBoard::SCell* cell = board.At(row, column);
            char parameter = cell->parameter;
            // A held corner shows the orientation its pending turn would give.
            if (row == m_play.GetHeldRow() && column == m_play.GetHeldColumn() && cell->type == 'A') {
                // Only the local copy is turned, so the preview leaves the board itself unchanged.
                parameter = HackingBoard::RotatedOrientation(parameter, m_play.GetPendingRotation());
            }
            const auto x = static_cast<float>(m_play.CellCentreX(column));
            const auto y = static_cast<float>(m_play.CellCentreY(row));
            // A negative frame means that the cell has no piece to draw.
            if (const int piece = HackingBoard::PieceFrame(cell->type, parameter, success); piece >= 0) {
                sheet->PaintFrame(piece, x, y, 0, 255);
            }
        }
    }
    // The beams get a pass of their own so that they lie over all the pieces; in a single loop a
    // piece painted later could cover the beam of its neighbour.
    for (int row = 0; row < HackingBoard::kRows; ++row) {
        for (int column = 0; column < HackingBoard::kColumns; ++column) {
            if (const int beam = HackingBoard::BeamFrame(board.At(row, column)->lit); beam >= 0) {
                sheet->PaintFrame(beam, static_cast<float>(m_play.CellCentreX(column)),
                                  static_cast<float>(m_play.CellCentreY(row)), 0, 255);
            }
        }
    }
    const int packet = m_play.HasFailed() ? kMinigameLostPacketFrame : kMinigamePacketFrame;
    sheet->PaintFrame(packet, static_cast<float>(m_play.GetPacketX()), static_cast<float>(m_play.GetPacketY()), 0,
                      255);
}

void CHackingMinigameState::Paint() {
    int32_t width = 0;
    int32_t height = 0;
    // Fills in width and height, which the clip rectangle, the backgrounds and the help text's
    // layout then use.
    vantor::video::IVideoDriver* driver = GetPaintDriver(width, height);
    if (driver != nullptr) {
        driver->beginScene2D();
    }
    const SClipRect screen{0, 0, width, height};
    SetClipRectFrom(screen);
    CPainter2D::Get().FillRect2D(kMinigameBlack, screen);
    PaintBoard();
    for (CButtonSpr* button : {m_quitButton.get(), m_helpButton.get()}) {
        if (button != nullptr && !m_helpShown) {
            button->Paint(255);
        }
    }
    if (m_helpShown) {
        // Painted after the board and before the text and the close button, so it dims only what
        // lies behind them.
        CPainter2D::Get().FillRect2D(kMinigameHelpVeil, screen);
        const CGame* game = GetGameIfCreated();
        CFont* font = CSpriteManager::GetCachedFont(kMinigameSmallFont);
        const CSprite* sheet = CSpriteManager::GetCachedSprite(kSpriteFile);
        if (font != nullptr && game != nullptr) {
            // The wrapped copy, its terminator included, has to fit this buffer, whose size is
            // passed along. It starts zeroed, so it is a valid empty string before anything is
            // written.
            std::vector<char> wrapped(kMinigameHelpTextCapacity, '\0');
            font->WrapText(game->GetString(kMinigameHelpText), wrapped.data(), wrapped.size(), width, '\n');
            const int32_t quitHeight = sheet != nullptr ? sheet->GetFrameHeight(kMinigameQuitFrame) : 0;
            // Centred in the height left above the quit button's frame: on a 320 high screen with
            // a 40 high frame, y is (320 - 40) / 2 = 140.
            font->DrawString(wrapped.data(), width / 2, (height - quitHeight) / 2, kMinigameCentredAnchor, 255, 0,
                             CFont::kWholeText, nullptr, false);
        }
        if (m_closeButton != nullptr) {
            m_closeButton->Paint(255);
        }
    }
    PaintAdditiveFrames(driver, false);
    if (driver != nullptr) {
        driver->endScene2D();
    }
}
