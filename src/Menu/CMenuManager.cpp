/*
 * Loads the menus from a record container in small steps, then runs them as a stack of screens
 * shown as cards over a 3-D background. LoadStep is called until it returns 1; Activate then
 * subscribes to touch events and pushes the start screen. Navigation arrives as text commands,
 * which are queued, executed at the start of the next Update and turned into pushes and level
 * changes on m_stack. Touches go from OnEvent through DeliverTouch to the overlay screen and the
 * top screen, but not while a navigation command is pending or a card is moving. Screens are owned
 * by m_screens and m_screens2d, while the stack holds plain pointers and the overlay is an index,
 * so both must be reset before those lists are emptied.
 */
#include "Menu/CMenuManager.h"

#include "Data/CDataStream.h"
#include "Device/ScreenSize.h"
#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Game/CGame.h"
#include "Game/GameSaves.h"
#include "GameThread/GameThreadState.h"
#include "HUD/CSpriteManager.h"
#include "Menu/CMenuAnimatedButton.h"
#include "Menu/CMenuCamera.h"
#include "Menu/CMenuContainer.h"
#include "Menu/CMenuObject3d.h"
#include "Menu/CMenuScreen.h"
#include "Menu/CMenuScreen2d.h"
#include "Menu/CMenuScreenDummy.h"
#include "Menu/CMenuWalk.h"
#include "Menu/CRTTMenuObject.h"
#include "Menu/IMenuObject.h"
#include "Menu/MenuObjectFactory.h"
#include "Menu/MenuTemplate.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/Records/CComponentLevelProperties.h"
#include "Progress/CLevelCatalogue.h"
#include "Render/CUnlitQuadSceneNode.h"
#include "Script/CScriptManager.h"

#include "bkf/DebugOutput.h"
#include "vantor/CDevice.h"
#include "vantor/os/Printer.h"
#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/ICameraSceneNode.h"
#include "vantor/video/CGlobalMaterialParameterManager.h"
#include "vantor/video/IVideoDriver.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <utility>

namespace {

// ReadRecord handles this kind apart from the others: the record is read for its script and makes
// no menu object.
constexpr int32_t kKindLevelProperties = 58;
// The far plane of the background's camera in the menus.
constexpr float kBackgroundFarPlane = 10000.0f;
// The menu scene's fog starts and ends far beyond anything it shows.
constexpr float kMenuFogStart = 100000.0f;
constexpr float kMenuFogEnd = 1000000.0f;

// The position is the sprite index that GetMenuSprite takes, so the order matters. The null
// entries keep the named sheets at indices 2 to 4, and the loading and unloading loops skip them.
constexpr const char* kMenuSpriteNames[] = {nullptr, nullptr, "menu_elements_vesk3.bsprite", "Ranks.bsprite",
                                            "kill_signature.bsprite"};
// The sprite manager's font kind (0 big, 1 medium, 2 small) of each menu font index.
constexpr int kMenuFontKinds[] = {0, 0, 1, 1, 2, 2, 0, 0, 0};
// The game's time per frame in ms; 0 without a game.
int32_t CurrentFrameTime() {
    const CGame* game = GetGameIfCreated();
    return game != nullptr ? game->GetFrameTime() : 0;
}

// The menu font index drawn in the highlight colour.
constexpr int32_t kHighlightFontIndex = 5;

// The number after the prefix as sscanf's "%d" reads it (blanks, sign, digits; the rest ignored), kept
// within int32; nothing when the text does not start with the prefix and a number.
std::optional<int32_t> NumberAfter(const std::string& text, const char* prefix) {
    // For "goto_screen:12" and the prefix "goto_screen:" the number starts at character 12 and the
    // result is 12. A text of "goto_screen:" alone has no digits, so strtol leaves end at start
    // and nothing is returned.
    const size_t prefixLength = std::strlen(prefix);
    if (text.compare(0, prefixLength, prefix) != 0) {
        return std::nullopt;
    }
    const char* start = text.c_str() + prefixLength;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(start, &end, 10);
    if (end == start) {
        return std::nullopt;
    }
    // Where long has 64 bits a value such as 99999999999 fits it but not int32, so it is clamped
    // to 2147483647 instead of being cut to its low bits.
    return static_cast<int32_t>(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

// Takes a record's object out of the container it joined while loading.
void LeaveParent(IMenuObject& object) {
    // Both directions of the link are cut: the container forgets the child, and the object no
    // longer names a parent when its holder deletes it.
    if (CMenuContainer* parent = object.GetParent()) {
        parent->RemoveChild(&object);
        object.SetParent(nullptr);
    }
}

} // namespace

// Names the manager constructed last; the destructor clears it only if no later manager has taken
// its place.
CMenuManager* CMenuManager::s_instance = nullptr;

CMenuManager::CMenuManager() {
    s_instance = this;
}

CMenuManager::~CMenuManager() {
    Unload();
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

// --- Loading ------------------------------------------------------------------------------------------

bool CMenuManager::ReadContainerHeader(CDataStream& stream) {
    // The string dictionary comes first in the stream, so it must be read before the magic number
    // and version can be reached.
    stream.ReadHeader();
    if (stream.HasOverrun()) {
        vantor::os::Printer::logf(vantor::ELL_ERROR, "menus: damaged string dictionary\n");
        return false;
    }
    const uint16_t magic = stream.ReadUShort();
    const uint16_t version = stream.ReadUShort();
    // One overrun check after both reads is enough: a stream that ends early is refused whatever
    // values the reads gave.
    if (stream.HasOverrun() || magic != kContainerMagic || version != kContainerVersion) {
        vantor::os::Printer::logf(vantor::ELL_ERROR, "menus: not a menu container (magic 0x%04X, version %u)\n",
                                  magic, version);
        return false;
    }
    return true;
}

// Resets the loading state only and frees nothing, so Unload calls it last. The count of records
// left needs no reset, because step 9 reads it anew.
void CMenuManager::RestartLoading() {
    m_loaded = false;
    m_loadStep = 0;
    m_recordsEnded = false;
    m_recordsRead = 0;
}

// Without a stream the menus count as loaded, so a caller that loops until it gets 1 still
// finishes. The error is logged on the first such call and not repeated.
int CMenuManager::LoadStep(CDataStream* stream) {
    if (stream == nullptr) {
        if (!m_loaded) {
            vantor::os::Printer::logf(vantor::ELL_ERROR, "menus: no menu container to load\n");
            m_loaded = true;
        }
        return 1;
    }
    return LoadStep(*stream);
}

// Runs one step per call and returns 0 while there may be more to do, 1 once everything is loaded.
// Step numbers without a case just advance the counter. The call that runs the last step still
// returns 0; the one after it returns 1.
int CMenuManager::LoadStep(CDataStream& stream) {
    if (m_loaded) {
        return 1;
    }
    switch (m_loadStep) {
    case 1: {
        vantor::core::stringc name;
        int32_t mode = 0;
        ReadProfileHeader(name, mode);
        SetSavedLevel(name.c_str(), mode);
        break;
    }
    case 3:
        // An existing script host is used as it is. m_madeScriptHost remembers whether this
        // manager created one, so that Unload destroys no host that belongs to someone else.
        if (CScriptManager::GetInstance() == nullptr) {
            m_madeScriptHost = CScriptManager::CreateInstance() != nullptr;
        }
        break;
    case 5:
        if (CScriptManager* host = CScriptManager::GetInstance()) {
            // Threads left from earlier use are stopped before step 11, whose level properties
            // records start the menus' own threads.
            host->StopAllThreads();
        }
        break;
    case 7:
        // Clears the selection to its defaults. This must precede step 10, which copies the gyro
        // setting into it.
        m_matchSelection = SMatchSelection{};
        break;
    case 8:
        CreateMenuCamera();
        break;
    case 9: {
        m_recordsLeft = stream.ReadInt();
        // Every record takes at least its 4-byte kind, so a count beyond a quarter of the bytes left lies.
        const int32_t bytesLeft = std::max(stream.GetDataEnd() - stream.GetPosition(), 0);
        // With 100 bytes left, a count of 25 passes and 26 is refused. A refusal ends the records
        // before the first is read, but the later steps still run, so loading finishes with no
        // records.
        if (stream.HasOverrun() || m_recordsLeft < 0 || m_recordsLeft > bytesLeft / 4) {
            EndRecords("record count beyond the data", m_recordsLeft);
        }
        break;
    }
    case 10:
        if (CGame* game = GetGameIfCreated()) {
            m_matchSelection.useGyro = game->GetSettings().useGyro;
        }
        LoadMenuSprites();
        break;
    case 11:
        // Reads at most kRecordsPerStep records per call, then returns 0 without advancing
        // m_loadStep, so the next call resumes here. The loop ends through m_recordsEnded, which
        // the negative end marker or an error sets; m_recordsLeft is merely counted down.
        for (int32_t read = 0; read < kRecordsPerStep && !m_recordsEnded; ++read) {
            if (ReadRecord(stream) == 0) {
                m_recordsEnded = true;
            } else {
                --m_recordsLeft;
            }
        }
        if (!m_recordsEnded) {
            return 0;
        }
        bkf::Printf("[menu] menus.lvc: %d records, %d screens", m_recordsRead, static_cast<int>(m_screens.size()));
        break;
    case 16:
        // The targets take the menu size that LoadMenuSprites set in step 10, so this step must
        // come later. Targets that already exist are kept.
        if (m_renderTargets.empty()) {
            vantor::CDevice* device = GetEngineDevice();
            vantor::video::IVideoDriver* driver = device != nullptr ? device->getVideoDriver() : nullptr;
            for (int32_t i = 0; i < kShownScreens; ++i) {
                m_renderTargets.push_back(std::make_unique<CRTTMenuObject>(driver, m_menuWidth, m_menuHeight));
            }
        }
        break;
    case 17:
        CreateDisplayNodes();
        break;
    case 18:
        // PostLoad waits until all records have been read, so an object can rely on others that
        // came later in the container.
        for (const std::unique_ptr<CMenuCamera>& camera : m_cameras) {
            camera->PostLoad();
        }
        for (const std::unique_ptr<CMenuScreen>& screen : m_screens) {
            screen->PostLoad();
        }
        for (const std::unique_ptr<CMenuBackground3d>& background : m_backgrounds) {
            background->PostLoad();
        }
        for (const std::unique_ptr<CMenuScreen2d>& screen : m_screens2d) {
            screen->PostLoad();
        }
        break;
    case kLastLoadStep:
        m_loaded = true;
        break;
    default:
        break;
    }
    ++m_loadStep;
    return 0;
}

void CMenuManager::LoadMenuSprites() {
    // Widgets lay themselves out in screen pixels (the sheets scale to the screen), so a card's render
    // target is the screen's size, and a card at the front fills the screen.
    if (ScreenWidth > 0 && ScreenHeight > 0) {
        // While the screen size is not known yet, the width and height set before stay in force.
        m_menuWidth = ScreenWidth;
        m_menuHeight = ScreenHeight;
    }
    CSpriteManager* sprites = CSpriteManager::Get();
    if (sprites == nullptr) {
        return;
    }
    for (const char* name : kMenuSpriteNames) {
        if (name != nullptr && sprites->LoadSprite(name, false, true, 0, -1) != 1) {
            vantor::os::Printer::logf(vantor::ELL_WARNING, "menus: sprite sheet %s could not be loaded\n", name);
        }
    }
    // The map choice shows every multiplayer map's loading picture.
    if (const CLevelCatalogue* catalogue = CLevelCatalogue::Get()) {
        for (int32_t level = 0; level < catalogue->GetLevelCount(); ++level) {
            const vantor::core::stringc& picture = catalogue->GetLoadingPicture(level);
            if (!picture.empty() && sprites->LoadSprite(picture.c_str(), false, true, 0, -1) != 1) {
                vantor::os::Printer::logf(vantor::ELL_WARNING, "menus: map picture %s could not be loaded\n",
                                          picture.c_str());
            }
        }
    }
}

// The counterpart of LoadMenuSprites: it walks the same names and the same catalogue pictures. A
// sheet added to the loading there must be unloaded here as well, or it stays in memory after the
// menus.
void CMenuManager::UnloadMenuSprites() {
    CSpriteManager* sprites = CSpriteManager::Get();
    if (sprites == nullptr) {
        return;
    }
    for (const char* name : kMenuSpriteNames) {
        if (name != nullptr) {
            sprites->UnloadSprite(name);
        }
    }
    if (const CLevelCatalogue* catalogue = CLevelCatalogue::Get()) {
        for (int32_t level = 0; level < catalogue->GetLevelCount(); ++level) {
            const vantor::core::stringc& picture = catalogue->GetLoadingPicture(level);
            if (!picture.empty()) {
                sprites->UnloadSprite(picture.c_str());
            }
        }
    }
}

// Ends the reading for good, since ReadRecord returns 0 from now on. The record number is the
// count read so far, so after three whole records a failure is reported at record 3. The second
// argument is just printed; the count check in step 9 passes its count there.
void CMenuManager::EndRecords(const char* reason, int32_t kind) {
    vantor::os::Printer::logf(vantor::ELL_ERROR, "menus: %s at record %d (kind %d); loading ends there\n", reason,
                              m_recordsRead, kind);
    m_recordsEnded = true;
}

// Returns 1 when a record was consumed and the stream stands at the next one, even if its object
// was refused, and 0 when reading is over.
int CMenuManager::ReadRecord(CDataStream& stream) {
    if (m_recordsEnded) {
        return 0;
    }
    const int32_t kind = stream.ReadInt();
    if (stream.HasOverrun()) {
        EndRecords("the data ends without the end marker", kind);
        return 0;
    }
    // A negative kind is the regular end marker, so nothing is logged.
    if (kind < 0) {
        m_recordsEnded = true;
        return 0;
    }
    std::unique_ptr<IMenuObject> object;
    if (kind == kKindLevelProperties) {
        CComponentLevelProperties properties;
        properties.Read(stream);
        // The check comes before the script is used, so a cut-off record never hands a partial
        // script to the host.
        if (!IsMenuRecordWhole(stream)) {
            EndRecords("a record runs past the data", kind);
            return 0;
        }
        CScriptManager* host = CScriptManager::GetInstance();
        if (host != nullptr && !properties.levelScript.empty()) {
            // The chunk is loaded first because it may define the hook looked up next. For a
            // record with id 12 the hook is "Obj12_OnEnter"; if the script has no function of that
            // name, no thread is started.
            host->LoadChunk(properties.levelScript.c_str(), properties.levelScript.size(), "menu", true);
            const std::string hook = "Obj" + std::to_string(properties.id) + "_OnEnter";
            const ScriptRef ref = host->GetFunctionRef(hook.c_str());
            if (ref.IsFunction()) {
                host->StartThread(ref.Get(), 0, nullptr, 0);
            }
        }
        ++m_recordsRead;
        return 1;
    }
    // These kinds have their classes named here. The remaining menu kinds go through the factory,
    // where a null prototype asks for a new object instead of a copy.
    if (kind == IMenuObject::kKindScreen) {
        object = std::make_unique<CMenuScreen>();
    } else if (kind == CMenuScreen2d::kKind) {
        object = std::make_unique<CMenuScreen2d>();
    } else if (kind == CMenuScreenDummy::kKind) {
        object = std::make_unique<CMenuScreenDummy>();
    } else if (kind == CMenuBackground3d::kKind) {
        object = std::make_unique<CMenuBackground3d>();
    } else if (kind == CMenuCamera::kKind) {
        object = std::make_unique<CMenuCamera>();
    } else if (kind == CMenuObject3d::kKind) {
        object = std::make_unique<CMenuObject3d>();
    } else if (IsFactoryMenuKind(kind)) {
        object.reset(CreateMenuObject(kind, nullptr));
    }
    if (object == nullptr) {
        // Its length is unknown: nothing after it can be read in step.
        stream.MarkUnreadable();
        EndRecords("unknown record kind", kind);
        return 0;
    }
    // The result is kept and judged after the length check: a record that overran ends the
    // reading, while one that was refused but read whole costs only itself.
    const bool loaded = object->Load(stream);
    // An object belongs to the menus only once its record has been read whole and accepted. Each Load
    // judges its record before applying it; should one have joined a container all the same, it leaves
    // it here before it is deleted, so that no screen keeps a freed child.
    if (!IsMenuRecordWhole(stream)) {
        LeaveParent(*object);
        EndRecords("a record runs past the data", kind);
        return 0;
    }
    ++m_recordsRead;
    // The stream is still in step after a refused record, so 1 is returned and reading goes on.
    // The object is deleted when the unique_ptr leaves scope, hence the parting from its container
    // first.
    if (!loaded) {
        LeaveParent(*object);
        return 1;
    }
    // The kind chose the class above, which makes these downcasts valid. From here on each branch
    // settles who owns the object.
    if (kind == IMenuObject::kKindScreen) {
        m_screens.emplace_back(static_cast<CMenuScreen*>(object.release()));
    } else if (kind == CMenuScreen2d::kKind) {
        m_screens2d.emplace_back(static_cast<CMenuScreen2d*>(object.release()));
    } else if (StoreSceneObject(object)) {
        // The manager's lists of the 3-D scene own it.
    } else if (object->GetParent() == nullptr) {
        vantor::os::Printer::logf(vantor::ELL_WARNING,
                                  "menus: object %d (kind %d) names no container as its parent; not shown\n",
                                  object->GetId(), kind);
        // Kept alive until Unload although no screen shows it.
        m_orphans.push_back(std::move(object));
    } else {
        // Its parent container owns it now.
        (void)object.release();
    }
    return 1;
}

// May be called again after Deactivate, or twice in a row: m_subscribed prevents double
// registration, and a stack that still holds screens is left as it was.
void CMenuManager::Activate() {
    m_frameDeltaMs = CurrentFrameTime();
    PushFogAway();
    if (GlobalEventManager* events = GlobalEventManager::Get(); events != nullptr && !m_subscribed) {
        events->AddReceiver(EVENT_TOUCH_SCREEN_PRESS, this);
        events->AddReceiver(EVENT_TOUCH_SCREEN_MOVE, this);
        m_subscribed = true;
    }
    // A finger already down before the menus became active does not count as the first touch.
    m_touch1Id = kNoTouch;
    if (!m_cameras.empty()) {
        m_cameras.front()->SetEnabled(true);
    }
    if (!m_backgrounds.empty()) {
        CMenuBackground3d& background = *m_backgrounds.front();
        background.SetEnabled(true);
        vantor::scene::CSceneManager* scene = GetSceneManager();
        // The scene renders through the background's own camera. Its far plane is set here on each
        // activation, and only when there is both a camera node and a scene manager.
        if (auto* camera = static_cast<vantor::scene::ICameraSceneNode*>(background.GetCameraNode());
            camera != nullptr && scene != nullptr) {
            scene->setActiveCamera(vantor::Ptr<vantor::scene::ICameraSceneNode>(camera));
            camera->setZFar(kBackgroundFarPlane);
        }
    }
    for (const std::unique_ptr<CMenuObject3d>& object : m_objects3d) {
        object->SetEnabled(true);
    }
    // StartScreen may give null when no screen was loaded; PushScreen ignores that and the stack
    // stays empty.
    if (m_stack.empty()) {
        PushScreen(StartScreen());
    }
}

void CMenuManager::PushFogAway() {
    vantor::CDevice* device = GetEngineDevice();
    const vantor::video::IVideoDriver* driver = device != nullptr ? device->getVideoDriver() : nullptr;
    vantor::video::CGlobalMaterialParameterManager* globals =
        driver != nullptr ? driver->getGlobalMaterialParameterManager() : nullptr;
    // kNoId means the driver has no fog parameters. Without this test the offset below would be
    // added to an invalid id and address some other parameter.
    if (globals == nullptr || driver->getFirstFogId() == vantor::video::CGlobalMaterialParameterManager::kNoId) {
        return;
    }
    // The fog's colour, density and range follow each other from the first fog id; the range is (start, end,
    // 1 / (end - start)). A level's fog would otherwise veil the menu scene.
    const uint16_t range = driver->getFirstFogId() + 2;
    // The third component is 1 / 900000 with these constants. It must be changed along with start
    // and end, which is why it is computed from them.
    globals->setParameterVector3(
        range, 0, vantor::core::vector3df(kMenuFogStart, kMenuFogEnd, 1.0f / (kMenuFogEnd - kMenuFogStart)));
}

// Stops the touch events but keeps the screens, the stack and the scene, so Activate can carry on
// from the same place. The flag is cleared even when the event manager is already gone.
void CMenuManager::Deactivate() {
    if (GlobalEventManager* events = GlobalEventManager::Get(); events != nullptr && m_subscribed) {
        events->RemoveReceiver(EVENT_TOUCH_SCREEN_PRESS, this);
        events->RemoveReceiver(EVENT_TOUCH_SCREEN_MOVE, this);
    }
    m_subscribed = false;
}

// The order matters: the stack and the overlay index refer to the screens and go first, then the
// objects, then the script host that they may use, and last the sprite sheets and driver
// resources.
void CMenuManager::Unload() {
    m_popupOpen = false;
    m_stack.clear();
    m_overlayIndex = -1;
    m_screens.clear();
    m_screens2d.clear();
    m_orphans.clear();
    ReleaseScene();
    m_renderTargets.clear();
    // The library's objects may still name the script host.
    m_objectLibrary.reset();
    // A host that existed before the menus were loaded is left running for its owner.
    if (m_madeScriptHost) {
        CScriptManager::DestroyInstance();
        m_madeScriptHost = false;
    }
    // A level needs none of the menus' sheets; the driver then drops the textures only they held.
    UnloadMenuSprites();
    if (vantor::CDevice* device = GetEngineDevice(); device != nullptr && device->getVideoDriver() != nullptr) {
        device->getVideoDriver()->releaseResources();
    }
    m_screenCommands.clear();
    m_commandPending = false;
    ReleaseStoreFonts(m_storeFonts);
    ClearStoreFonts(m_storeFonts);
    // Nothing is loaded any more: the next LoadStep reads the container again from its first step.
    RestartLoading();
}

// Creates an empty library on first use. The manager keeps ownership, so the pointer is dead after
// Unload or after SetObjectLibrary puts another library in its place.
CGameObjectManager* CMenuManager::GetObjectLibrary() {
    if (m_objectLibrary == nullptr) {
        m_objectLibrary = std::make_unique<CGameObjectManager>(0);
    }
    return m_objectLibrary.get();
}

void CMenuManager::SetObjectLibrary(std::unique_ptr<CGameObjectManager> library) {
    m_objectLibrary = std::move(library);
}

// --- Frame --------------------------------------------------------------------------------------------

void CMenuManager::Update(int32_t dtMs) {
    // SetScreen and PrevScreenImmediate call Update themselves and may be reached from inside a
    // running update. Such a call is stored and run once the current pass is over: a SetScreen
    // during Update(16) gives a pass of 16 ms, then one of 10000 ms.
    if (m_updating) {
        m_deferredUpdates.push_back(dtMs);
        return;
    }
    m_updating = true;
    RunUpdate(dtMs);
    // Counted by index, with the size read again each time, because a deferred pass can add
    // further entries and make the vector reallocate.
    for (size_t i = 0; i < m_deferredUpdates.size(); ++i) {
        RunUpdate(m_deferredUpdates[i]);
    }
    m_deferredUpdates.clear();
    m_updating = false;
}

void CMenuManager::RunUpdate(int32_t dtMs) {
    std::vector<std::string> commands;
    // Taking the whole list first lets a command queue new ones without disturbing this loop;
    // those wait for the next pass.
    commands.swap(m_screenCommands);
    for (const std::string& command : commands) {
        ExecuteCommand(command);
    }
    if (dtMs < 0) {
        // The frame's own time: the last delta given would stay 0 for menus only ever updated this way.
        dtMs = CurrentFrameTime();
    }
    m_frameDeltaMs = dtMs;
    // Only the top screen gets a full update. The cards behind it just have their placement moved
    // on below.
    if (CMenuScreen* top = GetTopScreen()) {
        top->Update(dtMs);
    }
    const size_t count = m_stack.size();
    // Starts at the lowest shown card: if three were shown, a stack of five would start at index
    // 2. The comparison keeps the unsigned subtraction from wrapping when the stack is shorter.
    for (size_t i = count > kShownScreens ? count - kShownScreens : 0; i < m_stack.size(); ++i) {
        m_stack[i]->UpdatePlacement(dtMs);
        // A screen can be pushed or popped during its placement update, which makes the index and
        // the count stale. The loop then stops, after giving the new top its placement for this
        // frame.
        if (m_stack.size() != count) {
            if (CMenuScreen* top = GetTopScreen()) {
                top->UpdatePlacement(dtMs);
            }
            break;
        }
    }
    // -1 means no overlay. The upper bound guards against an index that outlived a change of the
    // list.
    if (m_overlayIndex >= 0 && static_cast<size_t>(m_overlayIndex) < m_screens2d.size()) {
        m_screens2d[static_cast<size_t>(m_overlayIndex)]->Update(dtMs);
    }
    // Scripts run last and so see the stack and card placements as this pass left them.
    if (CScriptManager* host = CScriptManager::GetInstance()) {
        host->Update(dtMs);
    }
}

// Layout variant 0 turns on the scene and variant 1 the cards; without a game both are drawn. The
// top screen draws before the scene and the cards, and the overlay comes last so that it lies over
// everything.
void CMenuManager::Draw() {
    const CGame* game = GetGameIfCreated();
    const bool scene = game == nullptr || game->IsLayoutVariantActive(0);
    const bool cards = game == nullptr || game->IsLayoutVariantActive(1);
    if (!scene && !cards) {
        return;
    }
    if (cards && m_inputEnabled) {
        if (CMenuScreen* top = GetTopScreen()) {
            top->Draw();
        }
    }
    if (scene) {
        DrawBackgroundScene();
    }
    if (m_inputEnabled) {
        DrawCards(cards);
    }
    if (cards && m_overlayIndex >= 0 && static_cast<size_t>(m_overlayIndex) < m_screens2d.size()) {
        m_screens2d[static_cast<size_t>(m_overlayIndex)]->Draw();
    }
}

// --- The screen stack ---------------------------------------------------------------------------------

CMenuScreen* CMenuManager::FindScreen(int32_t id) const {
    // The first screen in loading order wins if an id occurs twice. The screen stays owned by
    // m_screens.
    for (const std::unique_ptr<CMenuScreen>& screen : m_screens) {
        if (screen->GetId() == id) {
            return screen.get();
        }
    }
    return nullptr;
}

CMenuScreen* CMenuManager::ScreenForCommand(int32_t id, const char* command) const {
    CMenuScreen* screen = FindScreen(id);
    if (screen == nullptr) {
        vantor::os::Printer::logf(vantor::ELL_WARNING, "menus: %s %d names no screen; ignored\n", command, id);
    }
    return screen;
}

// Gives a position in m_screens2d, not an id: overlay id 7 held by the third 2-D screen gives 2.
// An id below 1, an unknown id and a null screen all give -1.
int32_t CMenuManager::OverlayIndexOf(const CMenuScreen* screen) const {
    if (screen == nullptr || screen->GetOverlayScreenId() < 1) {
        return -1;
    }
    for (size_t i = 0; i < m_screens2d.size(); ++i) {
        if (m_screens2d[i]->GetId() == screen->GetOverlayScreenId()) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// An unknown id leaves no overlay rather than the former one. The choice lasts until the next
// push, pop or step back, each of which sets the index again.
void CMenuManager::SelectOverlayScreen(int32_t id) {
    m_overlayIndex = -1;
    if (id <= 0) {
        return;
    }
    for (size_t i = 0; i < m_screens2d.size(); ++i) {
        if (m_screens2d[i]->GetId() == id) {
            m_overlayIndex = static_cast<int32_t>(i);
            return;
        }
    }
}

// The sign selects the action: -1 steps back, any other negative id is stored as a deferred
// request, and the rest are pushed now. So -12 stores 12. INT32_MIN has no positive counterpart,
// so INT32_MAX is stored for it.
void CMenuManager::GoToScreen(int32_t id) {
    if (id == -1) {
        PrevScreen();
    } else if (id < 0) {
        m_deferredRequest = true;
        m_deferredScreenId = id == INT32_MIN ? INT32_MAX : -id;
    } else if (CMenuScreen* screen = ScreenForCommand(id, "goto_screen")) {
        PushScreen(screen);
    }
}

// The screen is looked up first, so an unknown id leaves the stack untouched. PrevScreen only
// lowers the target levels; PopScreen then removes the top without waiting for its movement. With
// A and B stacked, changing to C leaves A and C.
void CMenuManager::ChangeScreen(int32_t id) {
    if (CMenuScreen* screen = ScreenForCommand(id, "change_screen")) {
        PrevScreen();
        PopScreen();
        PushScreen(screen);
    }
}

// The id enters the history before the lookup, whether or not a screen has it. Unlike GoToScreen
// this goes through SetScreen, which follows the push with a long update.
void CMenuManager::GoToScreenById(int32_t screenId) {
    m_screenHistory.push_back(screenId);
    if (CMenuScreen* screen = ScreenForCommand(screenId, "screen")) {
        SetScreen(screen);
    }
}

// Shared by the push variants. Level 1 is the front and higher levels lie further back. With
// targets A 2 and B 1, pushing C from target 0 gives A 3, B 2, C 1 when all move; A 2, B 2, C 1
// when just the old top moves; and A 2, B 1, C 1 when neither flag is set, as for a popup.
void CMenuManager::PushOnto(CMenuScreen* screen, bool moveAllBack, bool moveTopBack) {
    m_overlayIndex = OverlayIndexOf(screen);
    // Must be fetched before the push, after which the new screen is the top.
    CMenuScreen* previousTop = GetTopScreen();
    m_stack.push_back(screen);
    if (moveAllBack) {
        // The new screen is already on the stack, so this loop steps it to the front as well.
        for (CMenuScreen* stacked : m_stack) {
            stacked->StepTargetLevel(1);
        }
    } else {
        if (moveTopBack && previousTop != nullptr) {
            previousTop->StepTargetLevel(1);
        }
        screen->StepTargetLevel(1);
    }
    screen->OnPush();
    // The navigation is carried out, so touches are no longer held back by it.
    m_commandPending = false;
}

void CMenuManager::PushScreen(CMenuScreen* screen) {
    if (screen == nullptr) {
        return;
    }
    // A push of the screen already on top changes nothing, yet it must still clear the pending
    // flag that QueueScreenCommand set, or touches would stay refused. PushPopup and SetScreen do
    // the same.
    if (screen == GetTopScreen()) {
        m_commandPending = false;
        return;
    }
    // The flag holds for one push: it is read and cleared here, and makes that push move the old
    // top back instead of the whole stack.
    const bool closing = m_closeOnNextPush;
    m_closeOnNextPush = false;
    PushOnto(screen, !closing, true);
}

// Leaves the screen underneath at its level. The caller sets m_popupOpen, as ExecuteCommand does
// before calling this.
void CMenuManager::PushPopup(CMenuScreen* screen) {
    if (screen == nullptr) {
        return;
    }
    if (screen == GetTopScreen()) {
        m_commandPending = false;
        return;
    }
    m_closeOnNextPush = false;
    PushOnto(screen, false, false);
}

void CMenuManager::SetScreen(CMenuScreen* screen) {
    if (screen == nullptr) {
        return;
    }
    if (screen == GetTopScreen()) {
        m_commandPending = false;
        return;
    }
    PushOnto(screen, true, true);
    // Advances the card movement by ten seconds in a single step instead of over many frames.
    // Called inside a running update, it takes effect when that pass ends.
    Update(10000);
}

// Starts the way back but removes nothing: each card's target moves one level forward and the
// leaving screen stays on the stack until PopScreen.
void CMenuManager::PrevScreen() {
    m_directEntry = false;
    CMenuScreen* top = GetTopScreen();
    if (top == nullptr) {
        return;
    }
    // Opening a popup moved no other card, so closing it moves the popup alone. Stepping the whole
    // stack would bring the cards behind too far forward.
    if (m_popupOpen) {
        top->StepTargetLevel(-1);
        m_commandPending = false;
        return;
    }
    for (CMenuScreen* stacked : m_stack) {
        stacked->StepTargetLevel(-1);
    }
    m_overlayIndex = -1;
    const size_t count = m_stack.size();
    // Draw renders just the top screen each frame, so the deepest card in view is drawn once here.
    // The stack is not empty at this point, which makes index 0 valid for short stacks.
    m_stack[count > kShownScreens ? count - kShownScreens : 0]->Draw();
    m_commandPending = false;
    DisableObjectsBelowTop();
}

void CMenuManager::DisableObjectsBelowTop() {
    if (m_stack.size() < 2) {
        return;
    }
    // The leaving screen is still on top, so the one beneath it is where the menus are heading,
    // and it decides which of the two objects stay enabled.
    const CMenuScreen* below = m_stack[m_stack.size() - 2];
    if (!below->KeepsObject31061()) {
        SetObject31061Enabled(false);
    }
    if (!below->KeepsObject31060()) {
        SetObject31060Enabled(false);
    }
}

void CMenuManager::PrevScreenImmediate() {
    PrevScreen();
    Update(10000);
}

void CMenuManager::PopScreen() {
    CMenuScreen* top = GetTopScreen();
    if (top == nullptr) {
        return;
    }
    // OnPop runs while the screen is still on the stack; the screen beneath gets OnActivated only
    // after the removal.
    top->OnPop();
    m_popupOpen = false;
    m_stack.pop_back();
    StepBackCards();
    if (CMenuScreen* newTop = GetTopScreen()) {
        newTop->OnActivated();
    }
    // The top is read again because OnActivated runs in between. An empty stack gives null and
    // thus no overlay.
    m_overlayIndex = OverlayIndexOf(GetTopScreen());
}

// Takes out the second screen from the top, so A, B, C becomes A, C. The top does not change, so
// it gets no OnActivated and the overlay stays.
void CMenuManager::RemoveScreenBelowTop() {
    if (m_stack.size() < 2) {
        return;
    }
    CMenuScreen* closing = m_stack[m_stack.size() - 2];
    closing->OnPop();
    m_stack.erase(m_stack.end() - 2);
    RecycleRenderTarget();
    RecycleDisplayNode();
}

void CMenuManager::RefreshVisibleScreens() {
    if (!Is3dMode()) {
        return;
    }
    // As many screens as there are render targets, counted from the top: three targets and a stack
    // of five redraw indices 2 to 4. The minimum also keeps the subtraction below from wrapping.
    const size_t count = std::min(m_renderTargets.size(), m_stack.size());
    for (size_t i = m_stack.size() - count; i < m_stack.size(); ++i) {
        m_stack[i]->Draw();
    }
}

// Starts over with the loaded screens, dropping the stack without calling OnPop. The stack must be
// empty before the final push, since PushScreen does nothing for a screen that is already on top.
void CMenuManager::Reset() {
    m_closeOnNextPush = false;
    m_inputEnabled = true;
    m_deferredRequest = false;
    m_popupOpen = false;
    m_overlayIndex = -1;
    m_pressedButtonId = -1;
    m_touch1Id = kNoTouch;
    m_stack.clear();
    m_screenHistory.clear();
    // Render targets and display nodes are handed out from the first again, in step with the
    // emptied stack.
    m_nextRenderTarget = 0;
    m_nextDisplayNode = 0;
    for (const vantor::Ptr<CUnlitQuadSceneNode>& node : m_displayNodes) {
        node->SetColor(0x00FFFFFFu);
    }
    PushScreen(StartScreen());
}

// --- Screen commands ----------------------------------------------------------------------------------

void CMenuManager::ExecuteCommand(const std::string& command) {
    // A text that matches none of the commands is ignored. "prev_screen" must match exactly, while
    // the others need a number after the colon.
    if (const std::optional<int32_t> id = NumberAfter(command, "goto_screen:")) {
        GoToScreen(*id);
    } else if (command == "prev_screen") {
        PrevScreen();
    } else if (const std::optional<int32_t> changeId = NumberAfter(command, "change_screen:")) {
        ChangeScreen(*changeId);
    } else if (const std::optional<int32_t> popupId = NumberAfter(command, "popup_screen:")) {
        // Here -1 closes the popup: the top card alone steps back, and the pending flag is cleared
        // by hand because no push follows to do it.
        if (*popupId == -1) {
            if (CMenuScreen* top = GetTopScreen()) {
                top->StepTargetLevel(-1);
            }
            m_commandPending = false;
        } else if (CMenuScreen* screen = ScreenForCommand(*popupId, "popup_screen")) {
            if (screen == GetTopScreen()) {
                m_commandPending = false;
            } else {
                // Set before the push so that the popup state already holds when the screen's
                // OnPush runs. PopScreen clears it.
                m_popupOpen = true;
                PushPopup(screen);
            }
        }
    }
}

// The command waits for the next update pass. Navigation commands also set m_commandPending, which
// makes AcceptsTouches refuse input, so a second tap cannot act on a screen that is about to
// change. Other commands do not hold touches back.
void CMenuManager::QueueScreenCommand(const std::string& command) {
    m_screenCommands.push_back(command);
    for (const char* navigation : {"prev_screen", "goto_screen:", "change_screen:", "popup_screen:"}) {
        if (command.compare(0, std::strlen(navigation), navigation) == 0) {
            m_commandPending = true;
        }
    }
}

// Queues the text that ExecuteCommand parses later: 12 becomes "goto_screen:12", and -1 becomes
// "prev_screen".
void CMenuManager::RequestGoToScreen(int32_t id) {
    QueueScreenCommand(id == -1 ? std::string("prev_screen") : "goto_screen:" + std::to_string(id));
}

// Uses the same text form as RequestGoToScreen but runs it at once, without waiting for an update
// or holding back touches.
void CMenuManager::GoToScreenByCommand(int32_t id) {
    ExecuteCommand(id == -1 ? std::string("prev_screen") : "goto_screen:" + std::to_string(id));
}

void CMenuManager::RequestChangeScreen(int32_t id) {
    QueueScreenCommand("change_screen:" + std::to_string(id));
}

void CMenuManager::RequestPopupScreen(int32_t id) {
    QueueScreenCommand("popup_screen:" + std::to_string(id));
}

// --- Touches ------------------------------------------------------------------------------------------

bool CMenuManager::AcceptsTouches() const {
    // The current and the target level must both be 1, meaning that the top card is at the front
    // and not on its way anywhere. An animated button still being pressed, shown by an id of 0 or
    // more, also blocks input.
    const CMenuScreen* top = GetTopScreen();
    return top != nullptr && m_inputEnabled && !m_commandPending && top->GetCurrentLevel() == 1 &&
           top->GetTargetLevel() == 1 && m_pressedButtonId < 0;
}

template <class Deliver> void CMenuManager::DeliverTouch(Deliver&& deliver) {
    // Tested again before each receiver: the overlay is served first, and its handler may send the
    // top screen away, in which case that screen must not get the touch.
    const auto atFront = [this] {
        const CMenuScreen* top = GetTopScreen();
        return top != nullptr && top->GetCurrentLevel() == 1 && top->GetTargetLevel() == 1;
    };
    if (m_overlayIndex >= 0 && static_cast<size_t>(m_overlayIndex) < m_screens2d.size() && atFront()) {
        deliver(*m_screens2d[static_cast<size_t>(m_overlayIndex)]);
    }
    if (atFront()) {
        deliver(*GetTopScreen());
    }
}

void CMenuManager::OnEvent(const EventRecord* event, EventManager* /*sender*/) {
    if (event == nullptr) {
        return;
    }
    // Forgetting the first finger here means that one held through a screen change does not act on
    // the new screen; its later moves and release no longer match.
    if (!AcceptsTouches()) {
        m_touch1Id = kNoTouch;
        return;
    }
    if (event->id == EVENT_TOUCH_SCREEN_PRESS) {
        const auto& press = static_cast<const EvTouchScreenPress&>(*event);
        OnPress(press.x, press.y, press.touch, press.pressed != 0, press.cancelled != 0);
    } else if (event->id == EVENT_TOUCH_SCREEN_MOVE) {
        const auto& move = static_cast<const EvTouchScreenMove&>(*event);
        OnMove(move.x, move.y, move.touch);
    }
}

void CMenuManager::OnPress(int32_t x, int32_t y, uintptr_t touch, bool pressed, bool cancelled) {
    const auto fx = static_cast<float>(x);
    const auto fy = static_cast<float>(y);
    if (cancelled) {
        // A cancel of either tracked finger ends the whole gesture, so both are forgotten. Cancels
        // of other fingers are ignored.
        if (touch == m_touch1Id || touch == m_touch2Id) {
            DeliverTouch([](IMenuObject& receiver) { receiver.OnTouchCancelled(); });
            m_touch1Id = kNoTouch;
            m_touch2Id = kNoTouch;
        }
        return;
    }
    if (pressed) {
        // The first finger starts a single touch and a second, different one a two-finger gesture;
        // further fingers are ignored. The ids are stored after delivery.
        if (m_touch1Id == kNoTouch) {
            DeliverTouch([&](IMenuObject& receiver) { receiver.OnTouchBegan(fx, fy); });
            m_touch1Id = touch;
            m_touch1X = x;
            m_touch1Y = y;
        } else if (m_touch2Id == kNoTouch && touch != m_touch1Id) {
            const auto x1 = static_cast<float>(m_touch1X);
            const auto y1 = static_cast<float>(m_touch1Y);
            DeliverTouch([&](IMenuObject& receiver) { receiver.OnTwoTouchBegan(x1, y1, fx, fy); });
            m_touch2Id = touch;
            m_touch2X = x;
            m_touch2Y = y;
        }
        return;
    }
    // When the first finger lifts, the second takes its place. With fingers 5 and 9 down, lifting
    // 5 makes 9 the first finger at its last position. With no second finger the same copy sets
    // the first to kNoTouch.
    if (touch == m_touch1Id) {
        const auto x2 = static_cast<float>(m_touch2X);
        const auto y2 = static_cast<float>(m_touch2Y);
        DeliverTouch([&](IMenuObject& receiver) {
            receiver.OnTouchEnded(fx, fy);
            receiver.OnTwoTouchEnded(fx, fy, x2, y2);
        });
        m_touch1Id = m_touch2Id;
        m_touch1X = m_touch2X;
        m_touch1Y = m_touch2Y;
        m_touch2Id = kNoTouch;
    } else if (touch == m_touch2Id && touch != kNoTouch) {
        // The first finger stays down and keeps its role. The test against kNoTouch above keeps a
        // release from matching an empty second slot.
        const auto x1 = static_cast<float>(m_touch1X);
        const auto y1 = static_cast<float>(m_touch1Y);
        DeliverTouch([&](IMenuObject& receiver) { receiver.OnTwoTouchEnded(x1, y1, fx, fy); });
        m_touch2Id = kNoTouch;
    }
}

void CMenuManager::OnMove(int32_t x, int32_t y, uintptr_t touch) {
    if (touch == m_touch1Id) {
        const auto fx = static_cast<float>(x);
        const auto fy = static_cast<float>(y);
        // The first finger's moves are sent as single-touch moves even while a second finger is
        // down; the two-finger move follows below.
        DeliverTouch([&](IMenuObject& receiver) { receiver.OnTouchMoved(fx, fy); });
        m_touch1X = x;
        m_touch1Y = y;
    }
    if (m_touch2Id == kNoTouch) {
        return;
    }
    if (touch == m_touch1Id) {
        m_touch1X = x;
        m_touch1Y = y;
    } else if (touch == m_touch2Id) {
        m_touch2X = x;
        m_touch2Y = y;
    } else {
        return;
    }
    // The single-touch handler above may have queued a navigation command or pressed a button, so
    // input is checked again before the gesture goes out.
    if (AcceptsTouches()) {
        const auto x1 = static_cast<float>(m_touch1X);
        const auto y1 = static_cast<float>(m_touch1Y);
        const auto x2 = static_cast<float>(m_touch2X);
        const auto y2 = static_cast<float>(m_touch2Y);
        DeliverTouch([&](IMenuObject& receiver) { receiver.OnTwoTouchMoved(x1, y1, x2, y2); });
    }
}

// --- Objects ------------------------------------------------------------------------------------------

IMenuObject* CMenuManager::CreateMenuObject(int32_t kind, IMenuObject* prototype) {
    // Without a prototype a new object of the kind is made. With one, the prototype's class
    // decides what is copied, and the kind is merely checked by the assert in debug builds.
    if (prototype == nullptr) {
        return MakeMenuObject(kind);
    }
    assert(kind == prototype->GetKind() && "a copy is made by its prototype's class");
    IMenuObject* copy = CopyMenuObject(*prototype);
    if (copy != nullptr) {
        copy->InitClone();
    }
    return copy;
}

// ApplyTemplate is expected to place the button in the container its record names. If there is
// none, the unique_ptr deletes the button and null is returned.
CMenuAnimatedButton* CMenuManager::ConstructButton(const CTemplateMenuAnimatedButton& record) {
    auto button = std::make_unique<CMenuAnimatedButton>();
    button->ApplyTemplate(record);
    if (button->GetParent() == nullptr) {
        vantor::os::Printer::logf(vantor::ELL_ERROR, "menus: no container %d for the new button %d\n",
                                  record.parentId, record.id);
        return nullptr;
    }
    // The parent container owns the button from here on, and the caller gets a plain pointer.
    // PostLoad is called directly because a button made this way does not pass through the loading
    // steps.
    CMenuAnimatedButton* made = button.release();
    made->PostLoad();
    return made;
}

// PostLoad is not called here: a screen added before step 18 gets it there, while one added later
// has to get it from its caller.
void CMenuManager::AddLoadedScreen(std::unique_ptr<CMenuScreen> screen) {
    m_screens.push_back(std::move(screen));
}

void CMenuManager::AddLoadedScreen2d(std::unique_ptr<CMenuScreen2d> screen) {
    m_screens2d.push_back(std::move(screen));
}

// Searches the card screens before the 2-D ones and returns the first hit. Orphans and the objects
// of the 3-D scene are not searched. The calls below that take an id rely on this and do nothing
// when it is unknown.
IMenuObject* CMenuManager::FindWidget(int32_t id) const {
    for (const std::unique_ptr<CMenuScreen>& screen : m_screens) {
        if (IMenuObject* found = screen->FindObject(id)) {
            return found;
        }
    }
    for (const std::unique_ptr<CMenuScreen2d>& screen : m_screens2d) {
        if (IMenuObject* found = screen->FindObject(id)) {
            return found;
        }
    }
    return nullptr;
}

CMenuContainer* CMenuManager::FindGroup(int32_t id) const {
    for (const std::unique_ptr<CMenuScreen>& screen : m_screens) {
        if (CMenuContainer* found = screen->FindGroup(id)) {
            return found;
        }
    }
    for (const std::unique_ptr<CMenuScreen2d>& screen : m_screens2d) {
        if (CMenuContainer* found = screen->FindGroup(id)) {
            return found;
        }
    }
    return nullptr;
}

// A pointer obtained earlier from FindWidget must not be used for this object afterwards.
void CMenuManager::DestroyObject(int32_t id) {
    if (IMenuObject* object = FindWidget(id)) {
        CMenuWalk::Destroy(*object);
    }
}

void CMenuManager::SendCommand(int32_t id, const std::string& command, int value) {
    if (IMenuObject* object = FindWidget(id)) {
        object->OnCommand(command, value);
    }
}

void CMenuManager::SetObjectVisible(int32_t id, bool visible) {
    if (IMenuObject* object = FindWidget(id)) {
        object->SetVisible(visible);
    }
}

void CMenuManager::SetObjectEnabled(int32_t id, bool enabled) {
    if (IMenuObject* object = FindWidget(id)) {
        object->SetEnabled(enabled);
    }
}

// --- Sprites and fonts --------------------------------------------------------------------------------

CSprite* CMenuManager::GetMenuSprite(int32_t spriteIndex) {
    CSpriteManager* sprites = CSpriteManager::Get();
    // The bound comes from the table's size, so a sheet added to kMenuSpriteNames becomes
    // reachable without a change here.
    if (sprites == nullptr || spriteIndex < 0 || spriteIndex >= static_cast<int32_t>(std::size(kMenuSpriteNames))) {
        return nullptr;
    }
    return sprites->GetSprite(kMenuSpriteNames[spriteIndex]);
}

CFont* CMenuManager::GetMenuFont(int32_t fontIndex) {
    CSpriteManager* sprites = CSpriteManager::Get();
    if (sprites == nullptr || fontIndex < 0 || fontIndex >= static_cast<int32_t>(std::size(kMenuFontKinds))) {
        return nullptr;
    }
    // Several indices share a font: 2 and 3 both give kind 1, the medium one. Indices outside 0 to
    // 8 were turned away above.
    return sprites->GetFont(kMenuFontKinds[fontIndex]);
}

std::array<uint8_t, 4> CMenuManager::GetFontColor(int32_t fontIndex) {
    // Indices 4 and 5 both use the small font, so this colour is what sets index 5 apart. Any
    // other index, even one out of range, gets the default colour.
    if (fontIndex == kHighlightFontIndex) {
        return {10, 195, 216, 255};
    }
    return {255, 255, 255, 255};
}
