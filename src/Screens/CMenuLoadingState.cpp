/*
 * Loads the front end's menus a step per frame, so that the loading picture can be painted in
 * between. Enter resets the step counter and Update runs the current step and moves on, except
 * that the load step repeats until the menu manager reports it done. The container opened by the
 * first of these steps stays in m_stream to feed the load step. The last step replaces this state
 * with the main menu and decides what appears on top of it.
 */
#include "Screens/CMenuLoadingState.h"

#include "Data/CDataStream.h"
#include "Device/ScreenSize.h"
#include "Game/CGame.h"
#include "Game/GameFonts.h"
#include "Game/HudSprites.h"
#include "GameThread/GameThreadState.h"
#include "HUD/CFont.h"
#include "HUD/CSprite.h"
#include "HUD/CSpriteManager.h"
#include "HUD/SpriteClipRect.h"
#include "Menu/CMenuManager.h"
#include "Multiplayer/GameMpManager.h"
#include "Save/SaveFileContainer.h"
#include "Screens/CMainMenuState.h"
#include "Screens/CTitleSplashState.h"
#include "Sound/CSoundManager.h"

#include "bkf/DebugOutput.h"
#include "vantor/CDevice.h"
#include "vantor/io/IFileSystem.h"
#include "vantor/video/IVideoDriver.h"

#include <cstdio>

namespace {

constexpr int kMenuLoadingFont = 1;
constexpr int32_t kMenuLoadingTextId = 299;
constexpr int kMenuLoadingTextAnchor = 0x21;
constexpr const char* kMenuLoadingSprite = "loading.bsprite";
constexpr const char* kTitleMusic = "m_title.sqn";
constexpr const char* kTitleMusicMenuState = "mmenu";
// The fixed screens of a jump into the front end.
constexpr int32_t kJumpScreenFirst = 150567;
constexpr int32_t kJumpScreenSecond = 150573;
constexpr int32_t kMenuSettleMs = 3000;
constexpr uint32_t kMenuLoadingBackground = 0xFF000000u;

} // namespace

CMenuLoadingState::CMenuLoadingState(bool pushTitleSplash, bool jumpToScreens)
    : m_pushTitleSplash(pushTitleSplash), m_jumpToScreens(jumpToScreens) {}

CMenuLoadingState::~CMenuLoadingState() = default;

int CMenuLoadingState::Enter() {
    ReloadFontsForLanguage(false);
    m_step = 0;
    m_elapsedMs = 0;
    return 1;
}

void CMenuLoadingState::Exit() {
    // The title music moves on to its menu part as the menus appear.
    if (CSoundManager* sound = CSoundManager::Get()) {
        sound->SetMusicStateByName(kTitleMusic, kTitleMusicMenuState);
    }
    m_stream.reset();
    vantor::CDevice* device = GetEngineDevice();
    if (vantor::video::IVideoDriver* driver = device != nullptr ? device->getVideoDriver() : nullptr) {
        driver->releaseResources();
    }
}

// Reads the whole container into memory and checks its header. Each failure is logged and answers
// null, which does not stop the loading: Update carries on through its steps to the main menu.
std::unique_ptr<CDataStream> CMenuLoadingState::OpenContainer() {
    vantor::io::IFileSystem* fileSystem = GetSaveFileSystem();
    const vantor::Ptr<vantor::io::IReadFile> file =
        fileSystem != nullptr ? fileSystem->createAndOpenFile(kContainerFile) : nullptr;
    if (file == nullptr) {
        bkf::Printf("[menus] %s is missing: the front end runs without menus", kContainerFile);
        return nullptr;
    }
    const int32_t size = file->getSize();
    // A negative size must also stop here, since the cast below would turn it into a huge
    // allocation.
    if (size <= 0) {
        bkf::Printf("[menus] %s is empty: the front end runs without menus", kContainerFile);
        return nullptr;
    }
    auto stream = std::make_unique<CDataStream>(new char[static_cast<size_t>(size)], size, true);
    // A short read counts as a failure, so a partly filled buffer never reaches the menu manager.
    if (file->read(stream->GetData(), size) != size) {
        bkf::Printf("[menus] %s could not be read: the front end runs without menus", kContainerFile);
        return nullptr;
    }
    if (!CMenuManager::ReadContainerHeader(*stream)) {
        bkf::Printf("[menus] %s is not a menu container: the front end runs without menus", kContainerFile);
        return nullptr;
    }
    return stream;
}

void CMenuLoadingState::Update() {
    CGame* game = GetGame();
    // This time only drives the caption's dots in Paint; the steps advance by frame, not by time.
    m_elapsedMs += game->GetFrameRealDelta();
    CMenuManager* menus = CMenuManager::Get();
    switch (m_step) {
    case kOpenStep:
        m_stream = OpenContainer();
        break;
    case kSpritesStep:
        LoadHudSprites();
        break;
    case kRestartStep:
        if (menus != nullptr) {
            menus->RestartLoading();
        }
        break;
    case kLoadStep:
        // Returns without advancing, so the same step runs again next frame until LoadStep answers
        // something other than 0. Without a menu manager the step is passed over.
        if (menus != nullptr && menus->LoadStep(m_stream.get()) == 0) {
            return;
        }
        break;
    case kActivateStep:
        if (menus != nullptr) {
            menus->Activate();
        }
        break;
    case kHandOverStep:
        // Returns at once because HandOver has deleted this object, and advancing m_step would
        // write to freed memory.
        HandOver();
        return;
    default:
        break;
    }
    ++m_step;
}

void CMenuLoadingState::HandOver() {
    // This object is deleted by the replacement: what follows uses locals only.
    const bool pushTitleSplash = m_pushTitleSplash;
    const bool jumpToScreens = m_jumpToScreens;
    CGame* game = GetGame();
    CStateStack& stack = game->GetStateStack();
    // The main menu goes in first, so that a title splash pushed afterwards lies above it and
    // uncovers it when it leaves.
    stack.ChangeState(new CMainMenuState, true);
    if (CSpriteManager* sprites = CSpriteManager::Get()) {
        sprites->UnloadSprite(kMenuLoadingSprite);
    }
    CMenuManager* menus = CMenuManager::Get();
    // The splash wins when both flags are set; the jump is then not made.
    if (pushTitleSplash) {
        stack.PushState(new CTitleSplashState);
    } else if (jumpToScreens) {
        if (menus != nullptr) {
            // Moves the menus 3000 ms ahead in a single call before any screen is opened. The
            // second screen is then requested after the first.
            menus->Update(kMenuSettleMs);
            menus->RefreshVisibleScreens();
            // The menus were entered straight from a finished campaign: their info text says so (text 896).
            menus->SetDirectEntry(true);
            menus->GoToScreenById(kJumpScreenFirst);
            menus->GoToScreenById(kJumpScreenSecond);
        }
    } else {
        game->StartFrontEnd();
    }
    // The news ticker starts again from its standing texts in the language now loaded.
    if (GameMpManager* multiplayer = GameMpManager::Get()) {
        multiplayer->RebuildRotatingTexts();
    }
}

void CMenuLoadingState::Paint() {
    int32_t width = 0;
    int32_t height = 0;
    vantor::video::IVideoDriver* driver = GetPaintDriver(width, height);
    if (driver != nullptr) {
        driver->beginScene2D();
    }
    FillRect2D(kMenuLoadingBackground, SClipRect{0, 0, ScreenWidth, ScreenHeight});
    CSpriteManager* sprites = CSpriteManager::Get();
    CFont* font = sprites != nullptr ? sprites->GetFont(kMenuLoadingFont) : nullptr;
    if (font != nullptr) {
        static const char* const kFormats[] = {"%s...", "%s.", "%s..", "%s"};
        const char* text = GetGame()->GetString(kMenuLoadingTextId);
        char caption[1024];
        // For a time of 0 or more, the remainder stays between 0 and 3 and so always picks one of
        // the four formats.
        std::snprintf(caption, sizeof caption, kFormats[(m_elapsedMs % 200) % 4], text);
        int textWidth = 0;
        int textHeight = 0;
        // Measures the text without its dots, so the caption keeps its starting point while the
        // dots change.
        font->GetTextSize(text, textWidth, textHeight, nullptr);
        // The margins are meant for a 480 by 320 screen and grow with the real one: at 960 by 640
        // the caption's y is 640 - 70 = 570.
        const float scaleX = width / 480.0f;
        const float scaleY = height / 320.0f;
        const int y = static_cast<int>(height - 35 * scaleY);
        // The animation is placed at the middle of the text. With a text 100 wide on a 960 screen,
        // the caption starts at 810 and the animation is at 860.
        GetGame()->DrawLoadingAnimation(static_cast<int>(width - textWidth / 2.0f - 25 * scaleX), y);
        SetClipRect(0, 0, width, height);
        font->DrawString(caption, static_cast<int>(width - textWidth - 25 * scaleX), y, kMenuLoadingTextAnchor, 255, 0,
                         CFont::kWholeText, nullptr, false);
    }
    if (driver != nullptr) {
        driver->endScene2D();
    }
}
