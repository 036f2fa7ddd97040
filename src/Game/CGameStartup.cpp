// The game's start-up: the first stage on the game thread (Startup, LoadCorePacks, CreateLevelServices),
// the second stage of the loading screen (LoadGameData, BindTemplateData), the first menus, the text
// tables, and the shut-down of what start-up made.

#include "BKXPlayer/src/Online/ServerConfigStore.h"
#include "Data/CDataStream.h"
#include "Data/CGameFileSystem.h"
#include "Data/CSaveCipher.h"
#include "Device/DeviceInfo.h"
#include "Device/DeviceOptions.h"
#include "Device/ScreenSize.h"
#include "Events/GlobalEventManager.h"
#include "Game/AccountFriendClient.h"
#include "Game/CGame.h"
#include "Game/GameDelegateServices.h"
#include "Game/GameLanguages.h"
#include "Game/GamePacks.h"
#include "Game/LocationsFile.h"
#include "Game/MoviePlayback.h"
#include "GameThread/GameThreadState.h"
#include "GameThread/GameTime.h"
#include "HUD/CGameTiltProcessor.h"
#include "HUD/CRootTouchZone.h"
#include "HUD/CSpriteManager.h"
#include "HUD/CStringTable.h"
#include "HUD/CTutorial.h"
#include "HUD/SpriteClipRect.h"
#include "IO/Network/ConclaveManager/CQuorra.h"
#include "IO/Network/ConclaveManager/ConclaveManager.h"
#include "IO/Network/WLan/Reachability.h"
#include "Menu/CMenuManager.h"
#include "Multiplayer/COnlineHub.h"
#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/MpEventLog.h"
#include "Objects/CDecalManager.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/Records/CComponentSkinColorPreset.h"
#include "Physics/CPhysicsWorld.h"
#include "Player/CWeaponUpgrades.h"
#include "Progress/CConsumableInventory.h"
#include "Progress/CLevelCatalogue.h"
#include "Progress/CPlayerStats.h"
#include "Render/CCustomColladaFactory.h"
#include "Render/CCustomIrradianceManager.h"
#include "Render/CEffectsManager.h"
#include "Render/CTextureMipPolicy.h"
#include "Render/CTrailManager.h"
#include "Render/GameVersion.h"
#include "Save/SaveFileContainer.h"
#include "Save/SaveFileKeeper.h"
#include "Screens/CInvitationState.h"
#include "Screens/CKelvoLoginState.h"
#include "Screens/CLoadingState.h"
#include "Screens/COnlineHubState.h"
#include "Screens/CLogoVideoState.h"
#include "Screens/CRoomListState.h"
#include "Screens/COnlineRoomState.h"
#include "Screens/CTournamentState.h"
#include "Sound/CMotionProcessor.h"
#include "Sound/CSoundManager.h"
#include "Store/CInAppStoreController.h"
#include "bkot/TrackingManager.h"
#include "platform/app/UIApplication.h"

#include "bkf/DebugOutput.h"
#include "vantor/CDevice.h"
#include "vantor/io/IFileSystem.h"
#include "vantor/memory/ProcessBuffer.h"
#include "vantor/video/CTextureManager.h"
#include "vantor/video/IVideoDriver.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// BundleDirectory compares the bundle's last path part with this name, ignoring case, and puts the
// name in its place when the two differ.
constexpr const char* kBundleFolder = "vesk3.app";
constexpr int32_t kSkinColorPresetTemplate = 240018;

// The skin colour presets go to the session as ARGB colours; a profile without a chosen colour takes them.
void HandOverSkinColorPresets(GameMpManager& multiplayer, const IComponentData* data, CGameSettings& settings) {
    // A null result leaves the session's presets and the profile colour as they were.
    const auto* presets = ComponentDataCast<CComponentSkinColorPreset>(data);
    if (presets == nullptr) {
        return;
    }
    std::vector<uint32_t> colors;
    for (const CContainerColor& color : presets->colors) {
        // The channels are unpacked in the order r, g, b, a but packed with alpha on top: 255,
        // 128, 0, 255 becomes 0xFFFF8000. The casts keep the shifts unsigned, so an alpha of 128
        // or more does not run into a sign bit.
        const auto& [r, g, b, a] = color.channels;
        colors.push_back(static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 |
                         static_cast<uint32_t>(g) << 8 | b);
    }
    multiplayer.SetSkinColorPreset(colors, settings.skinColors, settings.currentSkin);
    // Read only after the call above, which is handed the settings' skin colours and current skin:
    // the profile colour then reflects what that call left in the settings.
    multiplayer.SetProfileColor(settings.GetCurrentSkinColor());
}
constexpr int32_t kFrameRate = 30;
constexpr const char* kEventParametersFile = "eventParameters.xml";
// The game sends to the live tracking server; the bundle's settings name it.
constexpr int32_t kLiveTrackingServer = 1;
constexpr const char* kLocationsFile = "locations.bin";
constexpr const char* kDocumentsFolder = "../Documents";
// Level-pack names are built in a buffer of this size; longer names are not mounted.
constexpr std::size_t kPackNameSize = 1024;
// Given to the menu manager's Update as one single step before the first screen is opened.
constexpr int32_t kMenuWarmUpMs = 5000;
constexpr int32_t kSkipTextString = 1220;

// Sound groups the settings' volumes go to.
constexpr int kEffectsGroup = 204;
constexpr int kVoiceGroup = 48;
constexpr int kMusicGroup = 2;

// Menu screens of the front end.
constexpr int32_t kScreenMain = 150056;
constexpr int32_t kScreenSocialLogin = 150165;
constexpr int32_t kScreenOnline = 150072;
constexpr int32_t kScreenTournament = 150750;
constexpr int32_t kScreenInvitation = 150335;
constexpr int32_t kScreenMatchList = 150380;
constexpr int32_t kScreenRoom = 150408;
constexpr int32_t kScreenLocalGame = 150487;
constexpr int32_t kScreenWiFiGames = 150481;
constexpr int32_t kScreenNoWiFi = 150161;

// One row of a mount table: the pack's plain file name and the variant flags passed with it to
// MountGamePack. The tables are walked from top to bottom, so the order of the rows is the order
// of mounting.
struct SPackMount {
    const char* name;
    SPackVariants variants;
};

// Variants: format variant, variant 5, variant 6, skip the plain name.
constexpr SPackMount kCorePacks[] = {
    {"sprites.bka", {true, false, false, false}},
    {"strings.bka", {false, false, false, false}},
    {"effects.bka", {false, false, false, false}},
    {"lut.bka", {true, false, false, true}},
};

// Mounted by LoadGameData, after the core packs. The flags go by position: weapons.bka with {true,
// true, false, false} asks for the format variant and variant 5, while particlesystems.bka, with
// the last flag set, skips its plain name.
constexpr SPackMount kGamePacks[] = {
    {"actors.bka", {true, false, false, false}},         {"actors_stream.bka", {true, false, false, false}},
    {"weapons.bka", {true, true, false, false}},         {"weapons_stream.bka", {true, true, false, false}},
    {"particlesystems.bka", {true, false, false, true}}, {"levels.bka", {false, false, false, false}},
};

// Shared by both packs of each location named in locations.bin: format variant and variant 6, with
// the plain name still allowed.
constexpr SPackVariants kLocationPack{true, false, true, false};
constexpr SPackVariants kMenuPack{true, false, false, false};

// The working directory inside the bundle: the bundle's folder with the bundle name. The device's
// file system ignores case; this one does not, so a bundle folder whose name matches in another case
// keeps its own spelling.
std::string BundleDirectory(const char* bundlePath) {
    std::string path(bundlePath);
    // The path is split at its last slash. "/apps/Vesk3.app" gives the parent "/apps" and the last
    // part "Vesk3.app", which matches without regard to case and is kept: "/apps/Vesk3.app/".
    // "/apps/Other.app" does not match and becomes "/apps/vesk3.app/".
    const std::string::size_type slash = path.find_last_of('/');
    const std::string parent = slash == std::string::npos ? std::string() : path.substr(0, slash);
    const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    // The lengths must be equal first: strncasecmp looks only at last.size() characters, so a mere
    // beginning such as "vesk3" would otherwise count as the same name.
    const bool sameName =
        last.size() == std::strlen(kBundleFolder) && strncasecmp(last.c_str(), kBundleFolder, last.size()) == 0;
    return parent + "/" + (sameName ? last : std::string(kBundleFolder)) + "/";
}

// The whole file through the engine's file system; empty when it cannot be read.
bool ReadWholeFile(vantor::io::IFileSystem& fileSystem, const char* name, std::string& content) {
    const vantor::Ptr<vantor::io::IReadFile> file = fileSystem.createAndOpenFile(name);
    if (file == nullptr || file->getSize() < 0) {
        return false;
    }
    // The string gets its full size first because the read below writes straight into its storage.
    content.assign(static_cast<std::size_t>(file->getSize()), '\0');
    // An empty file succeeds without a read. A short read returns false but leaves the string at
    // the file's size, so a caller must go by the result and not by whether the content is empty.
    return content.empty() || file->read(content.data(), file->getSize()) == file->getSize();
}

// The balance the tracking events report; 0 while there is no upgrades service. LoadGameData reads
// the upgrades file before it sends those events.
int32_t CurrentCredits() {
    CWeaponUpgrades* upgrades = CWeaponUpgrades::Get();
    return upgrades != nullptr ? upgrades->GetCredits() : 0;
}

// Opens the lobby part of the front end up to the lobby state.
void OpenLobby(CStateStack& stack, CMenuManager* menus) {
    if (COnlineHub* lobby = COnlineHub::Get()) {
        lobby->SetLaunchMode(1);
    }
    // Screens and states advance in pairs: the login screen belongs to the login state, the online
    // screen to the hub state. The menu half is skipped without a menu manager, but the states are
    // pushed all the same, so the stack has the same shape either way.
    if (menus != nullptr) {
        menus->Update(kMenuWarmUpMs);
        menus->GoToScreenById(kScreenMain);
    }
    stack.PushState(new CKelvoLoginState);
    if (menus != nullptr) {
        menus->GoToScreenById(kScreenSocialLogin);
        menus->GoToScreenById(kScreenOnline);
    }
    stack.PushState(new COnlineHubState);
}

// The game's id on the maker's servers: the bundle's "PRX" setting, 0 without one.
int32_t TrackingGameId() {
    const std::string& text = ServerConfigStore::Instance().GetBundleSetting("PRX");
    int32_t id = 0;
    // The whole setting must be a number that fits: "1234" gives 1234, while "12a" stops before
    // the end and gives 0. An empty text or one too large for 32 bits reports an error and also
    // gives 0.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    return error == std::errc() && end == text.data() + text.size() ? id : 0;
}

// Lets StartFrontEnd open screens without testing for a menu manager at each step.
void GoToScreen(CMenuManager* menus, int32_t screen) {
    if (menus != nullptr) {
        menus->GoToScreenById(screen);
    }
}

} // namespace

// --- First stage -----------------------------------------------------------------------------------------

void CGame::Startup(vantor::CDevice& device) {
    char bundlePath[kBundlePathSize];
    GetBundlePath(bundlePath);
    // Without a bundle path the working directory stays as it is. A failed change is only logged,
    // and start-up goes on.
    if (bundlePath[0] != '\0') {
        const std::string directory = BundleDirectory(bundlePath);
        if (chdir(directory.c_str()) != 0) {
            bkf::Printf("Cannot change into the bundle directory %s", directory.c_str());
        }
    }
    // Comes after the change of directory, so that relative paths given to the system from here on
    // start in the bundle.
    LoadCorePacks(device);
}

void CGame::LoadCorePacks(vantor::CDevice& device) {
    // Made before anything else here. ShutdownServices takes a cipher that exists as the sign that
    // this function ran, and only then destroys the tracker made further down.
    m_saveCipher = std::make_unique<CSaveCipher>();
    m_saveCipher->InitFromBundle();
    vantor::core::setProcessBufferSize(kGameThreadProcessBufferSize);

    vantor::video::IVideoDriver* driver = device.getVideoDriver();
    if (const vantor::video::IRenderTarget* target = driver != nullptr ? driver->getCurrentRenderTarget() : nullptr) {
        const int32_t width = target->getViewport().getWidth();
        const int32_t height = target->getViewport().getHeight();
        // The longer side becomes the width whichever way the viewport is turned: 768 by 1024
        // gives a screen of 1024 by 768. Without a render target both values stay as they were.
        // This must precede the root touch zone, which is built with them.
        ScreenWidth = std::max(width, height);
        ScreenHeight = std::min(width, height);
    }

    m_rootTouchZone = std::make_unique<CRootTouchZone>(0, 0, ScreenWidth, ScreenHeight);
    m_tiltProcessor = std::make_unique<CGameTiltProcessor>();
    m_motionProcessor = std::make_unique<CMotionProcessor>();
    // The driver asks the game's irradiance manager for the light of the level's volumes; it owns the manager.
    if (driver != nullptr) {
        driver->setIrradianceManager(std::make_unique<CCustomIrradianceManager>(&device));
    }
    if (vantor::video::CTextureManager* textures = driver != nullptr ? driver->getTextureManager() : nullptr) {
        textures->setPolicyHolder(std::make_unique<CTextureMipPolicy>(CTextureMipPolicy::kStartupBudget,
                                                                      vantor::video::getTextureResidency()));
    }

    m_stateStack.SetChangeStamp(-1);
    // Creates the table objects, with slot 0 as the current one. LoadGameData fills that one later
    // through LoadLanguageTable, which does nothing without a current table.
    CreateStringTables();
    m_spriteManager = std::make_unique<CSpriteManager>();
    m_lastFrameTime = GetTimeMs();

    m_globalEventManager = std::make_unique<GlobalEventManager>();
    m_effectsManager = std::make_unique<CEffectsManager>(&device);
    m_multiplayerManager = std::make_unique<GameMpManager>();
    // The session's event lines carry the program's frame.
    SetMpEventFrameSource([]() -> int64_t {
        // Looked up at each call instead of being captured, so a time without an application
        // object simply gives frame 0.
        const platform::app::UIApplication* application = platform::app::UIApplication::sharedApplication();
        return application != nullptr ? static_cast<int64_t>(application->frameCount()) : 0;
    });
    char version[16];
    GetGameVersionString(version, sizeof version);
    // The online hub asks for the server configuration now; the account exists once it is ready.
    InstallOnlineHubHost();
    m_lobbyClient = std::make_unique<COnlineHub>();
    m_lobbyClient->Init(version);
    // The match screens' friends are the account's.
    SetOnlineFriendClient(&CAccountFriendClient::Get());
    // Takes the user name and password from the online hub, so the hub must be created and
    // initialised first.
    m_backEndManager = std::make_unique<ConclaveManager>(m_lobbyClient->GetUserName(), m_lobbyClient->GetPassword());
    GameMpManager::SetScoreRequestHook([](int32_t coins) {
        // The manager and its storage are looked up when a score arrives, not when the hook is
        // set. A score that comes while either is missing is dropped.
        ConclaveManager* conclave = ConclaveManager::Get();
        if (CQuorra* storage = conclave != nullptr ? conclave->GetStorage() : nullptr) {
            storage->QueueScoreRequest(coins);
        }
    });
    m_physicsWorld = std::make_unique<CPhysicsWorld>();
    m_tutorial = std::make_unique<CTutorial>();
    m_tutorial->Init();
    m_decalManager = std::make_unique<CDecalManager>();
    m_decalManager->Init();
    m_trailManager = std::make_unique<CTrailManager>();
    SetFrameRate(kFrameRate);

    // This must run before the loop below mounts packs, because the texture choice decides which
    // file a pack with a format variant uses. A device with another kind of file system skips both
    // calls.
    if (auto* gameFileSystem = dynamic_cast<CGameFileSystem*>(device.getFileSystem())) {
        // Textures are ".pvr" on this device, and the packs with a texture-format variant mount their "3" file.
        gameFileSystem->UsePvrTextures();
        gameFileSystem->Prepare();
    }
    for (const SPackMount& pack : kCorePacks) {
        // A pack that fails to mount does not stop start-up; only a missing sprites pack is
        // reported here.
        const bool mounted = MountGamePack(pack.name, pack.variants);
        if (!mounted && std::strcmp(pack.name, "sprites.bka") == 0) {
            bkf::Printf("could not find sprites pack!");
        }
        if (mounted && std::strcmp(pack.name, "lut.bka") == 0) {
            // The archive's index can be asked for only once its pack is mounted, hence inside the
            // loop and only after success.
            if (const auto* gameFileSystem = dynamic_cast<const CGameFileSystem*>(device.getFileSystem())) {
                SetColorLookupArchiveIndex(gameFileSystem->GetArchiveIndex(pack.name, true));
            }
        }
    }

    // Read after the core packs are mounted, so that a copy inside a pack can be found. The
    // tracker is handed a pointer into this local string, whose bytes last only until this
    // function returns.
    std::string eventParameters;
    vantor::io::IFileSystem* fileSystem = device.getFileSystem();
    const bool haveDefinitions =
        fileSystem != nullptr && ReadWholeFile(*fileSystem, kEventParametersFile, eventParameters);
    // The tracker keeps its queues in Documents, and writes them only while the storage flag allows. Without
    // the definitions from the packs it reads the bundle's own file.
    bkot::TrackingManager::SetDocumentFolder(SaveFilePlatformPath(kDocumentsFolder));
    bkot::TrackingManager::SetStorageCheck(&GetLowMemoryCheckDone);
    // The pointer is not kept: later code reaches the tracker through GetInstance, and
    // ShutdownServices ends it with DestroyInstance. The document folder and the storage check are
    // set first, so they are in place when the constructor runs.
    new bkot::TrackingManager(version, TrackingGameId(), kLiveTrackingServer,
                              haveDefinitions ? eventParameters.data() : nullptr,
                              haveDefinitions ? eventParameters.size() : 0);

    m_stateStack.PushState(new CLogoVideoState);
    m_settings.Load();
    m_storeGlue = std::make_unique<CInAppStoreController>();
    m_playerStats = std::make_unique<CPlayerStats>();
    m_consumables = std::make_unique<CConsumableInventory>();
}

void CGame::CreateLevelServices() {
    ResetClipRect();
    // The catalogue gets its levels only later, when BindTemplateData calls Build. The menu
    // manager must exist before StartMenus or StartFrontEnd, which otherwise push their states
    // without opening a screen.
    m_levelCatalogue = std::make_unique<CLevelCatalogue>();
    m_menuManager = std::make_unique<CMenuManager>();
}

// --- Second stage ----------------------------------------------------------------------------------------

void CGame::TrackLaunchDetails(bkot::TrackingManager& tracker) const {
    // Kind 0 sends nothing. LoadGameData calls this right after the statistics event and again
    // after the first-launch event, so one run can send the details twice if both apply.
    const int32_t kind = GetLaunchKind();
    if (kind == 0) {
        return;
    }
    const int32_t value = kind == 1 ? TRACK_VALUE_INVITATION : TRACK_VALUE_OTHER;
    // Three events go out with the same value and a different code each. Kind 1 sends the
    // invitation value three times; another nonzero kind sends the other value three times.
    for (const int32_t code : {TRACK_CODE_LAUNCH_1, TRACK_CODE_LAUNCH_2, TRACK_CODE_LAUNCH_3}) {
        tracker.AddEvent(TRACK_LAUNCH_DETAIL, 0, {code, value});
    }
}

void CGame::LoadGameData() {
    for (const SPackMount& pack : kGamePacks) {
        // The result is not looked at: a pack that cannot be mounted leaves the remaining ones to
        // be tried.
        MountGamePack(pack.name, pack.variants);
    }
    if (DeviceOptions* profiles = DeviceOptions::GetInstance()) {
        // The tables are loaded before the profile is applied, and both follow the game packs'
        // mounting.
        profiles->LoadDeviceTables();
        profiles->ApplyDeviceProfile();
    }
    if (m_effectsManager != nullptr) {
        m_effectsManager->CreateParticlePool();
    }

    vantor::io::IFileSystem* fileSystem = GetSaveFileSystem();
    if (const vantor::Ptr<vantor::io::IReadFile> locations =
            fileSystem != nullptr ? fileSystem->createAndOpenFile(kLocationsFile) : nullptr) {
        CDataStream stream(std::max(locations->getSize(), 0));
        // The stream is given its full size before the read, which writes directly into its data
        // and does not grow it.
        stream.Reserve(locations->getSize());
        stream.SetSize(locations->getSize());
        // A short read drops the list as a whole: no location pack is mounted and m_packNames
        // keeps its earlier content. A file read in full but found damaged still contributes the
        // entries that could be read.
        if (locations->read(stream.GetData(), stream.GetSize()) == stream.GetSize()) {
            SLocationsFile file = ReadLocationsFile(stream);
            for (const vantor::core::stringc& base : file.locations) {
                // Each entry stands for two packs: the base "harbor" gives "harbor.bka" and
                // "harbor_stream.bka".
                const std::string packs[] = {std::string(base) + ".bka", std::string(base) + "_stream.bka"};
                for (const std::string& pack : packs) {
                    // The strict comparison leaves room for the terminating zero: a name of 1023
                    // characters is mounted, one of 1024 is only logged, cut to its first 64
                    // characters. The two names are tested separately, so a base may have its
                    // plain pack mounted and its longer stream pack left out.
                    if (pack.size() < kPackNameSize) {
                        MountGamePack(pack.c_str(), kLocationPack);
                    } else {
                        bkf::Printf("Level pack name too long: %.64s...", pack.c_str());
                    }
                }
            }
            m_packNames = std::move(file.packNames);
            if (file.damaged) {
                bkf::Printf("%s is damaged: only its readable entries were used", kLocationsFile);
            }
        }
    }

    MountGamePack("menus.bka", kMenuPack);
    if (m_effectsManager != nullptr) {
        m_effectsManager->Load("effects.bin");
    }

    bkot::TrackingManager* tracker = bkot::TrackingManager::GetInstance();
    // LoadStatistics sets m_statisticsRead only when the file reads correctly. It is therefore set
    // again below for a run without a file; otherwise SaveStatisticsIfRead would write nothing
    // until a later load succeeded.
    const bool statisticsLoaded = LoadStatistics();
    // Read or not (a first run has none), the balance in memory is the player's from now on.
    m_statisticsRead = true;
    if (m_weaponUpgrades != nullptr) {
        // Read whole once per run (the balance, the bought upgrades and the pick-ups collected per level);
        // later reads on resume take the balance only. Also without statistics: a run ended before it wrote
        // them may have saved credits and delivered purchases, which the next save would otherwise overwrite.
        m_weaponUpgrades->LoadFile(0);
    }
    // Sent after the upgrades file is read, because the event carries the credits. Without loaded
    // statistics the play time and the minutes since the last save have no file behind them, so
    // this event is left out.
    if (statisticsLoaded) {
        if (tracker != nullptr) {
            tracker->AddEvent(TRACK_STATISTICS_LOADED, 0,
                              {1, CurrentCredits(), SecondsRoundedUp(m_playTimeSinceReport), m_minutesSinceLastSave});
            TrackLaunchDetails(*tracker);
        }
    }
    if (IsFirstLaunch() && tracker != nullptr) {
        tracker->AddEvent(TRACK_FIRST_LAUNCH, 0);
        TrackLaunchDetails(*tracker);
    }
    const int32_t launchKind = GetLaunchKind();
    if (tracker != nullptr && launchKind >= 1 && launchKind <= 4) {
        // Two independent choices cover the four kinds. Kind 1 is an invitation with the first
        // code, 2 a promotion with the first code, 3 an invitation with the second code, 4 a
        // promotion with the second code. Other kinds were turned away above.
        const int32_t event = launchKind == 1 || launchKind == 3 ? TRACK_LAUNCH_INVITATION : TRACK_LAUNCH_PROMOTION;
        const int32_t code = launchKind <= 2 ? TRACK_CODE_LAUNCH_1 : TRACK_CODE_LAUNCH_2;
        tracker->AddEvent(event, 0,
                          {code, CurrentCredits(), SecondsRoundedUp(m_playTimeSinceReport), m_minutesSinceLastSave});
    }
    // Cleared only after the events above have taken the value, and also when there is no tracker.
    // Clearing it earlier would report 0 seconds.
    m_playTimeSinceReport = 0;

    // A language already chosen is kept; only an unchosen one is taken from the device. It has to
    // be settled before the next call, since LoadLanguageTable returns at once for a language not
    // chosen.
    if (m_language == kLanguageNotChosen) {
        char code[16];
        GetPreferredLanguage(code, sizeof code);
        m_language = LanguageFromDeviceCode(code);
    }
    LoadLanguageTable("MAIN", false, false);
    // The movie player's skip button carries text 1220.
    if (m_currentStringTable != nullptr) {
        // Needs the table loaded just above, since the text comes out of it in the language just
        // settled.
        SetMovieSkipText(m_currentStringTable->GetString(kSkipTextString));
    }

    if (CSoundManager* sound = CSoundManager::Get()) {
        // The effects and voice groups share one setting, the sound effects volume. The settings
        // were loaded at the end of LoadCorePacks, so the player's own values are in force here.
        sound->SetGroupGain(kEffectsGroup, m_settings.sfxVolume, 0);
        sound->SetGroupGain(kVoiceGroup, m_settings.sfxVolume, 0);
        sound->SetGroupGain(kMusicGroup, m_settings.musicVolume, 0);
        sound->SetMasterGain(m_settings.masterVolume, 0);
        sound->SetEnabled(m_settings.gameSound);
    }
}

void CGame::BindTemplateData() {
    {
        // The inner block bounds the library's life. The record pointers that the lambda returns
        // belong to it, and the lambda refers to it, so neither may be used after the closing
        // brace.
        CGameObjectManager library(0);
        const auto data = [&library](int32_t templateId, int32_t typeId) {
            return library.GetComponentData(templateId, typeId);
        };
        if (CLevelCatalogue* catalogue = CLevelCatalogue::Get()) {
            // The catalogue is built from the level records first and given the player's records
            // afterwards. The records are passed on as they come, without a test for null here.
            catalogue->Build(data(CLevelCatalogue::kLevelsTemplate, CLevelCatalogue::kGameLevelsType),
                             data(CLevelCatalogue::kLevelsTemplate, CLevelCatalogue::kMultiplayerLevelsType));
            catalogue->SetPlayerData(data(1002, 1), data(1002, 12), data(1002, 45));
        }
        // The records belong to this temporary library: every service keeps its own copy.
        if (GameMpManager* multiplayer = GameMpManager::Get()) {
            multiplayer->LoadXpGainTable(data(2538, 117));
            // The unlock tables share one loader; the second argument tells it which table the
            // records are for, and it is not a running count: 0, 1, 4, 6, 10.
            multiplayer->LoadUnlockTable(data(2578, 125), 0);
            multiplayer->LoadUnlockTable(data(2581, 125), 1);
            multiplayer->LoadUnlockTable(data(2579, 128), 4);
            multiplayer->LoadUnlockTable(data(159009, 126), 6);
            multiplayer->LoadUnlockTable(data(2580, 127), 10);
            multiplayer->LoadLevelXpTable(data(GameMpManager::kLevelXpTemplate, 132));
            multiplayer->LoadRankTable(data(GameMpManager::kRankTemplate, 133));
            HandOverSkinColorPresets(*multiplayer, data(kSkinColorPresetTemplate, CComponentSkinColorPreset::kTypeId),
                                     m_settings);
            multiplayer->LoadLoadoutData(data(GameMpManager::kLoadoutTemplate, 58));
            multiplayer->LoadRadarDefines(data(GameMpManager::kRadarTemplate, 158));
            multiplayer->LoadSoundFiles(data(GameMpManager::kSoundFilesTemplate, 118));
            multiplayer->LoadWeaponManagerData(data(GameMpManager::kWeaponManagerTemplate, 70));
            multiplayer->LoadKillSignaturesTable(data(GameMpManager::kKillSignaturesTemplate, 129));
            multiplayer->LoadKillchainsTable(data(GameMpManager::kKillchainsTemplate, 130));
            multiplayer->LoadPresetsTable(data(GameMpManager::kPresetsTemplate, 131));
            multiplayer->LoadPowerManagerData(data(GameMpManager::kPowerManagerTemplate, 73));
            multiplayer->LoadChatInfo(data(GameMpManager::kChatTemplateId, 119));
            // Runs last of the multiplayer calls, when the tables, presets and skin colours above
            // have been handed over.
            multiplayer->LoadMpProfile();
        }
        if (CPlayerStats* stats = CPlayerStats::Get()) {
            stats->Reset();
            stats->SetDefinitions(data(CPlayerStats::kDefinitionsTemplate, CPlayerStats::kDefinitionsType));
        }
        if (CConsumableInventory* consumables = CConsumableInventory::Get()) {
            // The inventory is loaded before it receives its definitions, while the player
            // statistics above are reset and then given theirs.
            consumables->Load();
            consumables->SetDefinitions(
                data(CConsumableInventory::kDefinitionsTemplate, CConsumableInventory::kDefinitionsType));
        }
    }
}

// --- First menus -----------------------------------------------------------------------------------------

void CGame::StartMenus() {
    if (GameMpManager* multiplayer = GameMpManager::Get()) {
        multiplayer->SetArmoryRequested(true);
    }
    if (m_menuManager != nullptr) {
        // The menus are reset and given their long first step before any screen is opened. The
        // login screen goes on top of the main one, matching the login state pushed at the end.
        m_menuManager->Reset();
        m_menuManager->Update(kMenuWarmUpMs);
        m_menuManager->GoToScreenById(kScreenMain);
        m_menuManager->GoToScreenById(kScreenSocialLogin);
    }
    m_stateStack.PushState(new CKelvoLoginState);
}

bool CGame::StartRequestedLevel() {
    const platform::app::UIApplication* application = platform::app::UIApplication::sharedApplication();
    // False means that no level was asked for, so the caller can go on with the normal menus. True
    // means that the request was dealt with here, either by loading or by ending the run.
    if (application == nullptr || application->settings().level.empty()) {
        return false;
    }
    const std::string file = application->settings().level + ".lvc";
    vantor::io::IFileSystem* fileSystem = GetSaveFileSystem();
    if (fileSystem == nullptr || !fileSystem->fileExists(file.c_str())) {
        std::fprintf(stderr, "vesk3: no level named \"%s\": the bundle has no %s\n",
                     application->settings().level.c_str(), file.c_str());
        bkf::Printf("[level] %s is not in the bundle", file.c_str());
        platform::app::UIApplication::requestExit(1);
        // A missing level also counts as dealt with: the run has been asked to exit with status 1,
        // and the caller must not open the menus in the meantime.
        return true;
    }
    auto* loading = new CLoadingState(file);
    // Both options are set before the state goes on the stack, so they hold from its first moment
    // there.
    loading->EndRunOnFailure();
    loading->StartWithoutTap();
    // In place of the state that asked (the start-up data state).
    if (m_stateStack.GetTop() != nullptr) {
        m_stateStack.ChangeState(loading, true);
    } else {
        m_stateStack.PushState(loading);
    }
    return true;
}

void CGame::StartFrontEnd() {
    CMenuManager* menus = m_menuManager.get();
    GameMpManager* multiplayer = GameMpManager::Get();
    // Tested first, so a request to return to the menus wins over a pending launch and over the
    // start mode. The request itself is not cleared here.
    if (m_returnToMenuRequest == 2) {
        if (menus != nullptr) {
            menus->Update(kMenuWarmUpMs);
        }
        GoToScreen(menus, kScreenMain);
        GoToScreen(menus, kScreenSocialLogin);
        m_stateStack.PushState(new CKelvoLoginState);
        return;
    }
    if (multiplayer != nullptr && multiplayer->IsLaunchPending()) {
        // A pending launch rebuilds the whole path to a room: login and hub here, then the
        // tournament or the match list, then the room on top. Leaving the room thus finds the
        // screens and states a player would have come through.
        OpenLobby(m_stateStack, menus);
        if (CLevelCatalogue* catalogue = CLevelCatalogue::Get()) {
            catalogue->SetCurrentLevel(multiplayer->GetCurrentMap());
        }
        const COnlineHub* lobby = COnlineHub::Get();
        const bool tournament = lobby != nullptr && lobby->GetTournamentId() != 0;
        if (tournament) {
            multiplayer->SetLaunchPending(false);
            GoToScreen(menus, kScreenTournament);
            m_stateStack.PushState(new CTournamentState);
        } else if (lobby != nullptr && lobby->GetInvitationState() == COnlineHub::kInvitationPending) {
            // This path stops at the invitation: no room is opened, and the launch stays pending
            // because only the two other branches clear it.
            GoToScreen(menus, kScreenInvitation);
            m_stateStack.PushState(new CInvitationState);
            return;
        } else {
            multiplayer->SetLaunchPending(false);
            GoToScreen(menus, kScreenMatchList);
            m_stateStack.PushState(new CRoomListState);
        }
        // Shared by the tournament and the match list branches; the flag tells the room state
        // which of the two lies below it.
        GoToScreen(menus, kScreenRoom);
        m_stateStack.PushState(new COnlineRoomState(tournament));
        return;
    }
    // Without a multiplayer manager the mode counts as 0 and nothing is opened. Mode 3 also pushes
    // states through OpenLobby, whereas modes 2 and 1 only change menu screens.
    switch (multiplayer != nullptr ? multiplayer->GetStartMode() : 0) {
    case 3:
        OpenLobby(m_stateStack, menus);
        break;
    case 2:
        if (menus != nullptr) {
            menus->Update(kMenuWarmUpMs);
        }
        GoToScreen(menus, kScreenMain);
        GoToScreen(menus, kScreenLocalGame);
        break;
    case 1:
        if (menus != nullptr) {
            menus->Update(kMenuWarmUpMs);
        }
        GoToScreen(menus, kScreenMain);
        GoToScreen(menus, IsWiFiConnected() ? kScreenWiFiGames : kScreenNoWiFi);
        break;
    default:
        break;
    }
}

// --- Text tables -----------------------------------------------------------------------------------------

void CGame::LoadLanguageTable(const char* name, bool namesTable, bool append) {
    // A names table does not depend on the language, so it may load while none is chosen; other
    // tables need one.
    if (name == nullptr || m_currentStringTable == nullptr || (!namesTable && m_language == kLanguageNotChosen)) {
        return;
    }
    vantor::io::IFileSystem* fileSystem = GetSaveFileSystem();
    if (fileSystem == nullptr) {
        return;
    }
    const std::string code = namesTable ? "NAMES" : GetLanguageTextCode(m_language);
    // Three files make up a table. For "MAIN" as a names table they are "MAIN_NAMES.bin" for the
    // texts, "MAIN_NAMES.off" for the offsets and "MAIN_map.bin" for the keys. The key file's name
    // carries no language code, so the languages share it.
    const std::string base = std::string(name) + "_" + code;
    const vantor::Ptr<vantor::io::IReadFile> texts = fileSystem->createAndOpenFile((base + ".bin").c_str());
    const vantor::Ptr<vantor::io::IReadFile> offsets =
        texts != nullptr ? fileSystem->createAndOpenFile((base + ".off").c_str()) : nullptr;
    const vantor::Ptr<vantor::io::IReadFile> keys =
        offsets != nullptr ? fileSystem->createAndOpenFile((std::string(name) + "_map.bin").c_str()) : nullptr;
    // Each file is opened only if the one before it was, so this one test covers all three. When
    // any is missing, the table keeps what it held.
    if (keys == nullptr) {
        return;
    }
    if (append) {
        m_currentStringTable->Load(*texts, *offsets, *keys);
    } else {
        m_currentStringTable->Reload(*texts, *offsets, *keys);
    }
}

void CGame::CreateStringTables() {
    for (std::unique_ptr<CStringTable>& table : m_stringTables) {
        table = std::make_unique<CStringTable>();
    }
    // A plain pointer into the array, which owns the table. Replacing or releasing slot 0 means
    // this pointer has to be set anew, as here and in ShutdownServices.
    m_currentStringTable = m_stringTables[0].get();
}

void CGame::UnloadExtraTables() {
    // Starts at 1 so that slot 0, the table made current at start-up, keeps its texts. The others
    // are emptied, not destroyed, so pointers from GetStringTable stay valid.
    for (int index = 1; index < kStringTableCount; ++index) {
        if (m_stringTables[index] != nullptr) {
            m_stringTables[index]->Clear();
        }
    }
}

CStringTable* CGame::GetStringTable(int index) const {
    // Null for an index out of range, and also for a valid one before the tables are created or
    // after shut-down.
    return index >= 0 && index < kStringTableCount ? m_stringTables[index].get() : nullptr;
}

const char* CGame::GetString(int32_t stringId) const {
    return m_currentStringTable != nullptr ? m_currentStringTable->GetString(stringId) : "";
}

int32_t CGame::GetStringByKey(const char* key) const {
    // -1 stands for a missing table or a null key.
    return m_currentStringTable != nullptr && key != nullptr ? m_currentStringTable->GetIndexByKey(key) : -1;
}

void CGame::GetStringCopy(int32_t stringId, char* buffer, size_t size) const {
    if (m_currentStringTable != nullptr) {
        m_currentStringTable->GetKeyName(stringId, buffer, size);
    } else if (buffer != nullptr && size > 0) {
        // Without a table the caller still gets a terminated, empty text, provided the buffer has
        // room for one character.
        buffer[0] = '\0';
    }
}

// --- Shut-down -------------------------------------------------------------------------------------------

void CGame::CreateSoundManager() {
    // Makes a manager only while none is registered, so a repeated call keeps the running one.
    if (CSoundManager::Get() == nullptr) {
        m_soundManager = std::make_unique<CSoundManager>();
    }
}

void CGame::ShutdownServices() {
    m_settings.Save();
    // The game kind and the tournament are read, and the quit event sent, while the multiplayer
    // manager, the hub and the tracker still exist; all three are destroyed further down.
    const bool multiplayer = GameMpManager::IsMultiplayerGame();
    const COnlineHub* lobby = COnlineHub::Get();
    SendLevelTrackingEvent(TRACK_ACTION_QUIT, multiplayer,
                           multiplayer && lobby != nullptr && lobby->GetTournamentId() > 0);
    if (CSoundManager* sound = CSoundManager::Get()) {
        sound->StopAllSounds();
    }
    ClearCheckpointStream();
    // The states go before the services below, so that a state being destroyed can still reach the
    // menus, sprites and sound.
    m_stateStack.Clear();
    // Stops the audio engine's update thread and destroys the engine.
    m_soundManager.reset();
    m_playerStats.reset();
    m_deviceOptions.reset();
    m_weaponUpgrades.reset();
    m_menuManager.reset();
    m_levelCatalogue.reset();
    if (m_globalEventManager != nullptr) {
        m_globalEventManager->Update();
    }
    m_rootTouchZone.reset();
    m_tiltProcessor.reset();
    m_motionProcessor.reset();
    // Cleared before the tables are released, so it does not point at a destroyed one. From here
    // on GetString returns an empty text.
    m_currentStringTable = nullptr;
    for (std::unique_ptr<CStringTable>& table : m_stringTables) {
        table.reset();
    }
    m_spriteManager.reset();
    m_globalEventManager.reset();
    m_effectsManager.reset();
    m_multiplayerManager.reset();
    // The cipher is the first thing LoadCorePacks makes, so it shows whether that function ran.
    // That is why it is released only after this test.
    if (m_saveCipher != nullptr) {
        // The tracker exists only when start-up made it.
        bkot::TrackingManager::DestroyInstance();
    }
    if (m_lobbyClient != nullptr) {
        // The hub is shut down while the friend client and the back end are still in place; then
        // the friend client is withdrawn and the two objects are destroyed.
        m_lobbyClient->Shutdown();
    }
    SetOnlineFriendClient(nullptr);
    m_lobbyClient.reset();
    m_backEndManager.reset();
    m_decalManager.reset();
    m_trailManager.reset();
    m_tutorial.reset();
    m_physicsWorld.reset();
    m_consumables.reset();
    m_storeGlue.reset();
    m_saveCipher.reset();
    // Last: every save above went through the device's file system. The device refers to this
    // object's framework parts (its event manager, its file access), which live until the base is
    // destroyed after this.
    SetSceneManager(nullptr);
    SetEngineDevice(nullptr);
    // The default is process-wide, so it is cleared only when it is still the game's own factory;
    // one set by other code stays.
    if (vantor::collada::CColladaFactory::getDefault() == &CCustomColladaFactory::GetInstance()) {
        vantor::collada::CColladaFactory::setDefault(nullptr);
    }
}
