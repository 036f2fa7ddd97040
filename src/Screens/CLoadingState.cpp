#include "Screens/CLoadingState.h"

#include "Device/DeviceOptions.h"
#include "Device/ScreenSize.h"
#include "Events/EventIds.h"
#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Game/CGame.h"
#include "Game/GameDelegateServices.h"
#include "Game/GameFonts.h"
#include "GameThread/GameThreadState.h"
#include "GameThread/GameTime.h"
#include "HUD/CFont.h"
#include "HUD/CSprite.h"
#include "HUD/CSpriteManager.h"
#include "HUD/SpriteClipRect.h"
#include "Level/CLevel.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CDecalManager.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/Records/CComponentCollisionTypesInfos.h"
#include "Physics/CPhysicsWorld.h"
#include "Player/CWeaponUpgrades.h"
#include "Progress/CLevelCatalogue.h"
#include "Render/CPostEffectManager.h"
#include "Render/CTrailManager.h"
#include "Screens/CGameplayState.h"
#include "Screens/CMenuLoadingState.h"
#include "Screens/LoadingTips.h"
#include "Screens/MatchLoadingPanel.h"
#include "Screens/MatchStartTracking.h"
#include "Sound/CSoundManager.h"

#include "bkf/DebugOutput.h"
#include "bkot/TrackingManager.h"
#include "platform/app/UIApplication.h"
#include "vantor/CDevice.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/video/IVideoDriver.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// The game mode whose match starts at the synchronised countdown.
constexpr int32_t kSynchronisedStartMode = 7;
// The object library's template that holds the surface types of the physics world.
constexpr int32_t kSurfaceTypesTemplateId = 4527;
// No frame pacing while loading; the level's own rate after.
constexpr int32_t kLoadingFrameRate = 1000;
constexpr int32_t kLevelFrameRate = 20;
// Step 6 runs ten frames: the scene's animation pass on its first.
constexpr int32_t kSceneSettleLastFrame = 9;
// Step 8 hands the player over on its first frame and restarts the frame clock on its third.
constexpr int32_t kClockRestartFrame = 2;
constexpr int32_t kPlayerHandOverLastFrame = 3;
// Texts: the progress caption and the ready prompt.
constexpr int32_t kProgressTextId = 299;
constexpr int32_t kReadyTextId = 1241;
// Anchors: right and vertically centred; centred at the bottom; centred at the top.
constexpr int kCaptionAnchor = 33;
constexpr int kPromptAnchor = 66;
constexpr int kTitleAnchor = 2;
constexpr int kMediumFontKind = 1;
// Opaque black under the in-place caption.
constexpr uint32_t kInPlaceBlack = 0xFF000000u;
constexpr int kSmallFontKind = 2;
// Tracking: the campaign level played, and the first campaign play of the install.
constexpr int32_t kTrackCampaignLevel = 28194;
constexpr int32_t kTrackFirstCampaignPlay = 22379;
constexpr int32_t kFirstCampaignPlayValue = 32227;
// The title music, which turns to its loading part while a level loads and fades out as the screen goes.
constexpr const char* kLoadingTitleMusic = "m_title.sqn";
constexpr int kLoadingTitleMusicFadeMs = 2000;
// The spinner's sheet, no longer needed once a level plays.
constexpr const char* kLoadingSpinnerSprite = "loading.bsprite";
// The language whose description is drawn spaced out, with its spacings in screen-scale units.
constexpr int32_t kSpacedDescriptionLanguage = 7;
constexpr float kSpacedDescriptionCharSpacing = 2.0f;
constexpr float kSpacedDescriptionLineSpacing = 3.0f;

int CountBits(uint32_t mask) {
    int count = 0;
    for (; mask != 0; mask &= mask - 1) {
        ++count;
    }
    return count;
}

CFont* FontOfKind(int kind) {
    const CSpriteManager* sprites = CSpriteManager::Get();
    return sprites != nullptr ? sprites->GetFont(kind) : nullptr;
}

const char* TextOf(int32_t textId) {
    const CGame* game = GetGameIfCreated();
    const char* text = game != nullptr ? game->GetString(textId) : nullptr;
    return text != nullptr ? text : "";
}
} // namespace

CLoadingState::CLoadingState(std::string levelFile, uint32_t levelSplitMask, int32_t startSpawnPoint)
    : m_levelFile(std::move(levelFile)), m_levelSplitMask(levelSplitMask != 0 ? levelSplitMask : 1),
      m_startSpawnPoint(startSpawnPoint) {}

// The receiver's own destructor takes it off the event manager.
CLoadingState::~CLoadingState() {
    UnloadPicture();
}

void CLoadingState::UnloadPicture() {
    if (CSpriteManager* sprites = CSpriteManager::Get(); sprites != nullptr && m_picture != nullptr) {
        sprites->UnloadSpriteObject(m_picture);
    }
    m_picture = nullptr;
}

void CLoadingState::KeepPlayerPlacement(const vantor::core::vector3df& position,
                                        const vantor::core::quaternion& rotation, int32_t weapon) {
    m_inPlace = true;
    m_placementPosition = position;
    m_placementRotation = rotation;
    m_placementWeapon = weapon;
}

bool CLoadingState::IsLoaded() const {
    return CountBits(m_completedSteps) >= kStepCount - 1;
}

int CLoadingState::CaptionFontKind(int32_t screenLongSide) {
    return screenLongSide == 2048 ? kSmallFontKind : kMediumFontKind;
}

int CLoadingState::Enter() {
    m_subStep = 0;
    m_step = 0;
    m_stepDone = false;
    m_completedSteps = 0;
    m_continueRequested = false;
    m_blinkMs = 0;
    if (CSoundManager* sound = CSoundManager::Get()) {
        sound->SetMusicStateByName(kLoadingTitleMusic, "loading");
    }
    CLevelCatalogue* catalogue = CLevelCatalogue::Get();
    if (catalogue != nullptr) {
        catalogue->SetCurrentCampaignLevelByName(m_levelFile);
    }
    m_tipTextId = 0;
    if (m_inPlace) {
        return 1;
    }
    if (const GameMpManager* match = GameMpManager::GetMultiplayerGame()) {
        m_tipTextId = ChooseLoadingTip(match->GetGameMode());
        if (catalogue != nullptr) {
            const int32_t map = std::max(catalogue->FindLevelB(m_levelFile), 0);
            catalogue->SetCurrentLevel(map);
            m_titleTextId = catalogue->GetLevelNameId(map);
        }
    } else if (catalogue != nullptr) {
        const int32_t level = catalogue->GetCurrentCampaignLevel();
        m_titleTextId = catalogue->GetLevelNameIdA(level);
        // The text of the level's key is its description.
        m_descriptionTextId = catalogue->GetKeyId(level);
        if (level >= 0 && level < catalogue->GetCampaignLevelCount()) {
            m_pictureFile = std::string("LOADING_") + catalogue->GetLoadingNameA(level).c_str() + ".bsprite";
        }
    }
    // A missing picture leaves only the picture out.
    if (CSpriteManager* sprites = CSpriteManager::Get(); sprites != nullptr && !m_pictureFile.empty()) {
        sprites->LoadSprite(m_pictureFile.c_str(), false, true, 0, -1);
        m_picture = sprites->GetSprite(m_pictureFile.c_str());
    }
    return 1;
}

void CLoadingState::Exit() {
    if (CSoundManager* sound = CSoundManager::Get()) {
        sound->StopSoundAll(sound->GetSoundId(kLoadingTitleMusic), kLoadingTitleMusicFadeMs);
    }
}

void CLoadingState::OnEvent(const EventRecord* event, EventManager* /*sender*/) {
    if (event->GetId() == EVENT_TOUCH_SCREEN_PRESS && static_cast<const EvTouchScreenPress*>(event)->pressed == 0) {
        m_continueRequested = true;
    }
}

void CLoadingState::Update() {
    const CGame* game = GetGameIfCreated();
    m_blinkMs += game != nullptr ? game->GetFrameRealDelta() : 0;
    if (m_blinkMs > kBlinkPeriodMs) {
        m_blinkMs = 0;
    }
    switch (m_step) {
    case 0:
        PrepareTexts();
        break;
    case 1:
        m_stepDone = true;
        break;
    case 2:
        MakeLevel();
        break;
    case 3:
        ReadRecords();
        break;
    case 4:
        SettleRecords();
        break;
    case 5:
        PreloadEffectPools();
        break;
    case 6:
        SettleScene();
        ++m_subStep;
        break;
    case 7:
        RunPostLoad();
        ++m_subStep;
        break;
    case 8:
        HandOverPlayerAndClock();
        ++m_subStep;
        break;
    case 9:
        WaitForStart();
        break;
    case 10:
        if (m_continueRequested || m_inPlace || m_startsWithoutTap) {
            Finish();
        }
        return;
    default:
        return;
    }
    if (m_stepDone && !m_failed) {
        m_subStep = 0;
        m_stepDone = false;
        m_completedSteps |= 1u << m_step;
        ++m_step;
    }
}

// The fonts of the language with their outlines, and the level's description wrapped to the screen:
// the text of the level's key for the saved checkpoint when the tables have one, else the level's own.
void CLoadingState::PrepareTexts() {
    ReloadFontsForLanguage(true);
    m_textFont = FontOfKind(kMediumFontKind);
    for (int kind = 0; kind < kFontKindCount; ++kind) {
        CFont* font = FontOfKind(kind);
        if (font == nullptr) {
            continue;
        }
        // The small and medium fonts take their colour pass again on each draw.
        if (kind != 0) {
            font->SetColorOverride(1);
        }
        font->SetOutline(1);
    }
    m_stepDone = true;
    CGame* game = GetGameIfCreated();
    const CLevelCatalogue* catalogue = CLevelCatalogue::Get();
    if (m_inPlace || GameMpManager::IsMultiplayerGame() || m_textFont == nullptr || game == nullptr ||
        catalogue == nullptr || m_descriptionTextId == -1) {
        return;
    }
    const std::string key =
        std::string(catalogue->GetCurrentLevelKey().c_str()) + "_" + std::to_string(game->GetCheckpointLevel());
    const int32_t keyed = game->GetStringByKey(key.c_str());
    const int32_t textId = keyed != -1 ? keyed : m_descriptionTextId;
    const int32_t width = ScreenWidth - ScreenWidth / 10;
    // The description keeps to its room: wrapping stops at the last word that fits.
    std::array<char, kDescriptionCapacity> wrapped{};
    m_textFont->WrapText(TextOf(textId), wrapped.data(), wrapped.size(), width, ' ');
    m_descriptionText = wrapped.data();
}

void CLoadingState::MakeLevel() {
    m_level = std::make_unique<CLevel>();
    m_textFont = FontOfKind(kMediumFontKind);
    m_level->SetLevelSplitMask(m_levelSplitMask);
    if (m_startSpawnPoint >= 0) {
        m_level->SetRespawnSpawnPoint(m_startSpawnPoint);
        m_level->SetLevelStartSpawnPoint(m_startSpawnPoint);
        CLevel::SetStartSpawnChosen(true);
    }
    if (vantor::scene::CSceneManager* scene = GetSceneManager()) {
        scene->clear();
    }
    // The estimate only paces the settle step (a valid file may announce fewer records); the level says whether
    // its header was refused.
    m_recordEstimate = m_level->BeginLoad(m_levelFile.c_str());
    if (m_level->HasLoadFailed()) {
        Fail();
        return;
    }
    CGame* game = GetGameIfCreated();
    if (game != nullptr) {
        game->SelectStringTable(0);
        game->SetFrameRate(kLoadingFrameRate);
    }
    if (CPhysicsWorld* physics = CPhysicsWorld::Get()) {
        // The level's world, with the surface materials of its object library; the game's up axis is +z.
        physics->CreateWorld();
        const CGameObjectManager* library = m_level->GetObjectLibrary();
        physics->LoadMaterialTable(library != nullptr
                                       ? ComponentDataCast<CComponentCollisionTypesInfos>(library->GetComponentData(
                                             kSurfaceTypesTemplateId, CComponentCollisionTypesInfos::kTypeId))
                                       : nullptr);
        physics->SetGravity({0.0f, 0.0f, -9.8f});
    }
    // The level's decal pool ("Max Decals" nodes), and the tyre-track trail its vehicles lay.
    if (CDecalManager* decals = CDecalManager::Get()) {
        const DeviceOptions* options = DeviceOptions::GetInstance();
        const int32_t count = options != nullptr ? options->maxDecals : 0;
        decals->Setup(count, count > 0);
    }
    if (CTrailManager* trails = CTrailManager::Get()) {
        trails->SetTexture(0, kTrailTexture);
        trails->AddTrail(kTrailPoints, 0, kTrailWidth, kTrailMinimumStep, 0, false);
    }
    bkf::Printf("[level] loading %s (%d steps)", m_levelFile.c_str(), m_recordEstimate);
    m_stepDone = true;
}

int32_t CLoadingState::SliceNow() const {
    return m_sliceClock ? m_sliceClock() : GetTimeMs();
}

// The records in a slice of at most kSliceMs; a slice always reads one.
void CLoadingState::ReadRecords() {
    const int32_t start = SliceNow();
    bool more = true;
    do {
        more = m_level->LoadStep(m_inPlace);
        if (more) {
            ++m_subStep;
        }
    } while (more && SliceNow() - start < kSliceMs);
    if (more) {
        return;
    }
    if (m_level->HasLoadFailed()) {
        Fail();
        return;
    }
    m_recordsRead = m_subStep;
    m_recordEstimate -= m_subStep;
    bkf::Printf("[level] %s loaded: %d records, %zu zones", m_levelFile.c_str(), m_recordsRead,
                m_level->GetZoneManager()->GetZones().size());
    m_stepDone = true;
}

// The screen holds one frame per kSettleRecordsPerFrame records the header announced beyond those read.
void CLoadingState::SettleRecords() {
    m_subStep += kSettleRecordsPerFrame;
    m_stepDone = m_subStep > m_recordEstimate;
}

// The effect pools the level's objects and scripts use get their ready effects one pool at a time, in slices of
// the same length as the records', so that play never builds an effect on its first use.
void CLoadingState::PreloadEffectPools() {
    const int32_t start = SliceNow();
    const int32_t poolCount = static_cast<int32_t>(m_level->GetEffectPools().size());
    while (m_subStep < poolCount) {
        m_level->PreloadEffects(m_subStep, m_subStep + 1);
        ++m_subStep;
        if (SliceNow() - start >= kSliceMs) {
            return;
        }
    }
    m_stepDone = true;
}

// The player and its weapons are built after the records, and their shots name their hit effects then: pools that
// gained their first users after the effects step get their ready effects now, before play. Pools already built
// are left as they are (an effect may be playing).
void CLoadingState::PreloadLateEffectPools() {
    const std::vector<CObjectPoolManager::TEffectsPool>& pools = m_level->GetEffectPools();
    for (size_t i = 0; i < pools.size(); ++i) {
        if (pools[i].pool != nullptr && pools[i].users > 0 && pools[i].pool->GetCapacity() == 0) {
            m_level->PreloadEffects(static_cast<int32_t>(i), static_cast<int32_t>(i) + 1);
        }
    }
}

void CLoadingState::SettleScene() {
    if (m_subStep == 0) {
        if (vantor::scene::CSceneManager* scene = GetSceneManager()) {
            scene->onAnimate(0.0f, false);
        }
    }
    m_stepDone = m_subStep >= kSceneSettleLastFrame;
}

void CLoadingState::RunPostLoad() {
    if (!m_level->PostLoad(m_subStep)) {
        return;
    }
    if (CPhysicsWorld* physics = CPhysicsWorld::Get()) {
        physics->OptimizeBroadphase();
    }
    PreloadLateEffectPools();
    m_stepDone = true;
}

void CLoadingState::HandOverPlayerAndClock() {
    if (m_subStep == 0 && m_inPlace) {
        m_level->SetPendingPlayerPlacement(m_placementPosition, m_placementRotation, m_placementWeapon);
    }
    if (m_subStep == kClockRestartFrame) {
        // The loading's frames are not counted as one long frame of the level.
        if (CGame* game = GetGameIfCreated()) {
            game->SetFrameRate(kLevelFrameRate);
            game->SetLastFrameTime(GetTimeMs());
        }
    }
    m_stepDone = m_subStep >= kPlayerHandOverLastFrame;
}

// Single player starts on a tap. A match starts together: in mode 7 at the synchronised start, else the host at
// once (the session is playing from here) and a client once its clock is synchronised with the host's. A lifted
// finger counts from here on.
void CLoadingState::WaitForStart() {
    if (GameMpManager* session = GameMpManager::GetMultiplayerGame()) {
        bool ready = false;
        if (session->GetGameMode() == kSynchronisedStartMode) {
            ready = session->SyncStart();
        } else if (session->IsServer()) {
            session->SetPlaying();
            ready = true;
        } else {
            ready = session->UpdateClientLoading();
        }
        if (!ready) {
            return;
        }
        m_continueRequested = true;
    }
    m_stepDone = true;
    if (GlobalEventManager* events = GlobalEventManager::Get(); events != nullptr && !m_listening) {
        m_listening = true;
        events->AddReceiver(EVENT_TOUCH_SCREEN_PRESS, this);
    }
}

void CLoadingState::Finish() {
    if (GlobalEventManager* events = GlobalEventManager::Get(); events != nullptr && m_listening) {
        m_listening = false;
        events->RemoveReceiver(EVENT_TOUCH_SCREEN_PRESS, this);
    }
    if (CSoundManager* sound = CSoundManager::Get()) {
        sound->StopAllSounds();
    }
    if (CPostEffectManager* postEffects = CPostEffectManager::FindInstance()) {
        postEffects->DisableAll();
    }
    UnloadPicture();
    if (vantor::CDevice* device = GetEngineDevice(); device != nullptr && device->getVideoDriver() != nullptr) {
        device->getVideoDriver()->releaseResources();
    }
    CGame* game = GetGameIfCreated();
    if (game == nullptr) {
        return;
    }
    game->SetFrameRate(kLevelFrameRate);
    if (!m_inPlace && !GameMpManager::IsMultiplayerGame()) {
        TrackCampaignPlay();
    } else if (const GameMpManager* session = GameMpManager::GetMultiplayerGame(); !m_inPlace && session != nullptr) {
        TrackMatchStart(*session, m_titleTextId);
    }
    // The game-play state takes this one's place at once, and this one is gone: nothing below reads it.
    game->GetStateStack().ChangeState(new CGameplayState(std::move(m_level)), true);
    // The theme the stop above cut plays again; the spinner's sheet goes, and the weapons take their saved
    // upgrades.
    if (CSoundManager* sound = CSoundManager::Get()) {
        sound->RestartThemeSound();
    }
    if (CSpriteManager* sprites = CSpriteManager::Get()) {
        sprites->UnloadSprite(kLoadingSpinnerSprite);
    }
    if (CWeaponUpgrades* upgrades = game->GetWeaponUpgrades()) {
        upgrades->LoadFile(0);
    }
}

void CLoadingState::TrackCampaignPlay() const {
    bkot::TrackingManager* tracker = bkot::TrackingManager::GetInstance();
    if (tracker == nullptr) {
        return;
    }
    if (const int32_t value = CampaignLevelTrackingValue(m_titleTextId); value != 0) {
        tracker->AddEvent(kTrackCampaignLevel, 0, {value});
    }
    if (!IsPlayedInCampaign()) {
        tracker->AddEvent(kTrackFirstCampaignPlay, 0, {kFirstCampaignPlayValue});
        SetPlayedInCampaign();
    }
}

void CLoadingState::Fail() {
    bkf::Printf("[level] %s could not be loaded", m_levelFile.c_str());
    m_failed = true;
    m_level.reset();
    if (m_endsRunOnFailure) {
        std::fprintf(stderr, "vesk3: the level %s cannot be played: it is damaged (the log says where)\n",
                     m_levelFile.c_str());
        platform::app::UIApplication::requestExit(1);
        // The state leaves the stack at the frame's safe point, after its update.
        if (CGame* game = GetGameIfCreated()) {
            game->AddPendingPops(1);
        }
        return;
    }
    ReturnToMenus();
}

// A level that cannot be played never reaches play: the stack empties and the menus load again.
void CLoadingState::ReturnToMenus() {
    CGame* game = GetGameIfCreated();
    if (game == nullptr) {
        return;
    }
    game->GetStateStack().Clear();
    game->GetStateStack().PushState(new CMenuLoadingState(false, false));
}

void CLoadingState::Paint() {
    int32_t width = 0;
    int32_t height = 0;
    vantor::video::IVideoDriver* driver = GetPaintDriver(width, height);
    if (m_inPlace) {
        PaintInPlace(driver, width, height);
        return;
    }
    if (driver != nullptr) {
        // Black where the picture is missing.
        if (m_picture == nullptr) {
            driver->setClearColor(vantor::video::SColor(0xFF000000u));
            driver->clearBuffers(vantor::video::ECB_COLOR);
        }
        driver->beginScene2D();
    }
    PaintPicture(width, height);
    if (!IsLoaded()) {
        PaintProgress(width, height, CaptionFontKind(ScreenWidth));
    } else if (!GameMpManager::IsMultiplayerGame() && m_blinkMs > kBlinkPeriodMs / 2 && m_textFont != nullptr) {
        const float scale = std::max(width / 480.0f, height / 320.0f);
        const int s = static_cast<int>(std::ceil(scale - 0.5f));
        m_textFont->DrawString(TextOf(kReadyTextId), width / 2, static_cast<int>(height - 7.5f * s), kPromptAnchor, 255,
                               0, CFont::kWholeText, nullptr, false);
    }
    if (const GameMpManager* session = GameMpManager::GetMultiplayerGame()) {
        MatchLoadingPanel::Paint(*session, m_titleTextId, m_tipTextId, width, height);
    } else if (m_textFont != nullptr) {
        if (m_titleTextId != -1) {
            m_textFont->DrawString(TextOf(m_titleTextId), width / 2, 30, kTitleAnchor, 255, 0, CFont::kWholeText,
                                   nullptr, false);
        }
        if (!m_descriptionText.empty()) {
            PaintDescription(width, height);
        }
    }
    if (driver != nullptr) {
        driver->endScene2D();
    }
}

// In place only the caption shows: over the level's last picture, which the post effects kept in their first target
// and run once more to the screen, or over black when the section load asked for it or there are no post effects.
void CLoadingState::PaintInPlace(vantor::video::IVideoDriver* driver, int32_t width, int32_t height) {
    CPostEffectManager* postEffects = CPostEffectManager::FindInstance();
    const DeviceOptions* profile = DeviceOptions::GetInstance();
    const bool lastPicture = postEffects != nullptr && profile != nullptr && profile->postEffects != 0 &&
                             CLevel::GetPostEffectParameter() == 0.0f;
    if (lastPicture) {
        postEffects->BeginFrame();
        postEffects->RunChain(CPostEffectManager::kWholeChain);
    } else if (driver != nullptr) {
        driver->beginScene2D();
        FillRect2D(kInPlaceBlack, SClipRect{0, 0, width, height});
        driver->endScene2D();
    }
    if (driver != nullptr) {
        driver->beginScene2D();
    }
    PaintProgress(width, height, kMediumFontKind);
    if (driver != nullptr) {
        driver->endScene2D();
    }
}

// The description near the bottom; one language has it spaced out by the screen's scale.
void CLoadingState::PaintDescription(int32_t width, int32_t height) {
    CFont* font = FontOfKind(kMediumFontKind);
    if (font == nullptr) {
        return;
    }
    const CGame* game = GetGameIfCreated();
    const bool spaced = game != nullptr && game->GetLanguage() == kSpacedDescriptionLanguage;
    const int charSpacing = font->GetCharSpacing();
    const int lineSpacing = font->GetLineSpacing();
    if (spaced) {
        const float sx = width / 480.0f;
        font->SetCharSpacing(static_cast<int16_t>(kSpacedDescriptionCharSpacing * sx));
        font->SetLineSpacing(static_cast<int16_t>(kSpacedDescriptionLineSpacing * sx));
    }
    font->DrawString(m_descriptionText.c_str(), width / 2, static_cast<int>(0.857f * height), kPromptAnchor, 255, 0,
                     CFont::kWholeText, nullptr, false);
    if (spaced) {
        font->SetCharSpacing(static_cast<int16_t>(charSpacing));
        font->SetLineSpacing(static_cast<int16_t>(lineSpacing));
    }
}

// The picture covers the screen, scaled uniformly and centred.
void CLoadingState::PaintPicture(int32_t width, int32_t height) {
    if (m_picture == nullptr) {
        return;
    }
    if (!m_pictureScaled) {
        m_pictureScaled = true;
        m_picture->SetScale(1.0f, 1.0f);
        m_picture->ComputeFrameBounds();
        const int pictureWidth = std::max(m_picture->GetFrameWidth(0), 1);
        const int pictureHeight = std::max(m_picture->GetFrameHeight(0), 1);
        const float scale =
            std::max(static_cast<float>(width) / pictureWidth, static_cast<float>(height) / pictureHeight);
        m_picture->SetScale(scale, scale);
        m_picture->ComputeFrameBounds();
    }
    const SClipRect clip = SpriteClipRect;
    SetClipRectFrom(SClipRect{0, 0, width, height});
    m_picture->PaintFrame(0, (width - m_picture->GetFrameWidth(0)) / 2.0f,
                          (height - m_picture->GetFrameHeight(0)) / 2.0f, 0, 255);
    SetClipRectFrom(clip);
}

// The caption with its dots, one more each painted frame, and the spinner beside it.
void CLoadingState::PaintProgress(int32_t width, int32_t height, int fontKind) {
    static const char* const kDots[] = {"", ".", "..", "..."};
    const std::string caption = std::string(TextOf(kProgressTextId)) + kDots[m_dotPhase];
    m_dotPhase = (m_dotPhase + 1) % 4;
    CFont* font = FontOfKind(fontKind);
    int textWidth = 0;
    int textHeight = 0;
    if (font != nullptr) {
        font->GetTextSize(TextOf(kProgressTextId), textWidth, textHeight, nullptr);
    }
    const float sx = width / 480.0f;
    const float sy = height / 320.0f;
    const int x = static_cast<int>(width - 15 * sx);
    const int y = static_cast<int>(height - 25 * sy - textHeight / 2.0f);
    if (CGame* game = GetGameIfCreated()) {
        game->DrawLoadingAnimation(x - textWidth / 2, y);
    }
    if (font != nullptr) {
        font->DrawString(caption.c_str(), x - textWidth, static_cast<int>(y - sx), kCaptionAnchor, 255, 0,
                         CFont::kWholeText, nullptr, false);
    }
}
