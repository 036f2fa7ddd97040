#pragma once

#include "Events/IEventRecv.h"
#include "Multiplayer/MatchSelection.h"
#include "Render/CUnlitQuadSceneNode.h"
#include "Store/StoreFonts.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/line3d.h"
#include "vantor/core/vector3d.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDataStream;
class CMenuAnimatedButton;
class CMenuBackground3d;
class CMenuCamera;
class CMenuContainer;
class CMenuObject3d;
class CMenuScreenDummy;
class CMenuScreen;
class CMenuScreen2d;
class CFont;
class CGameObjectManager;
class CRTTMenuObject;
class CSprite;
class IMenuObject;
struct CTemplateMenuAnimatedButton;
namespace vantor::scene {
class CCameraSceneNode;
class ICameraSceneNode;
class ISceneNode;
} // namespace vantor::scene
namespace vantor::video {
class ITexture;
}

// The menu system: the menu screens and 2-D overlay screens read from "menus.lvc" a few records a frame,
// the stack of open screens (the last entry is the top), the queue of screen commands, the per-frame
// update and draw, and the touch router that hands the framework's touches (events 5 and 6) to the open
// screen. The screens show as cards in a 3-D menu scene (CMenuManagerScene.cpp): each of the newest three
// screens draws into one of three render targets shown on one of three display nodes, lent round-robin,
// in front of the menu's 3-D backgrounds and objects; touches reach a card by picking. Its constructor publishes it through Get(); destroying it unloads and clears that pointer.
// Game thread only.
class CMenuManager : public IEventRecv {
public:
    // The screens moved and drawn each frame are the newest this many of the stack.
    static constexpr int32_t kShownScreens = 3;
    // Records read per LoadStep at most.
    static constexpr int32_t kRecordsPerStep = 25;
    static constexpr int32_t kLastLoadStep = 20;

    CMenuManager();
    ~CMenuManager() override;

    static CMenuManager* Get() { return s_instance; }

    // --- Loading --------------------------------------------------------------------------------------

    // The menu container's framing: the level container's magic and version after the string dictionary.
    static constexpr uint16_t kContainerMagic = 0x5651;
    static constexpr uint16_t kContainerVersion = 3;
    // Reads the dictionary and the magic and version of "menus.lvc", leaving the stream where LoadStep
    // expects it. False (logged) for a damaged dictionary, another magic or version, or a cut header.
    static bool ReadContainerHeader(CDataStream& stream);

    // The next LoadStep starts again at step 0.
    void RestartLoading();
    // One step of loading the menu container (the stream stands after its header): 1 once loading has
    // finished, else 0. Step 11 reads at most 25 records a call and repeats until the end marker. Damage
    // (an unknown kind, a record or a record count running past the data) ends the records with a log
    // line; the remaining steps run with what was read. A null stream finishes loading at once (logged).
    int LoadStep(CDataStream& stream);
    int LoadStep(CDataStream* stream);
    // Reads one record: 1 when an object was read (or a refused record was stepped over), 0 at the end
    // marker or when the data is damaged (then logged and the stream marked unreadable).
    int ReadRecord(CDataStream& stream);
    bool IsLoaded() const { return m_loaded; }
    int32_t GetRecordsLeft() const { return m_recordsLeft; }
    // Moves the fog out of the menu scene's reach, enables the first camera and background (whose camera
    // looks at the scene), subscribes to touches and opens the start screen when nothing is open.
    void Activate();
    // Ends the touch subscriptions.
    void Deactivate();
    // Deletes every loaded menu object (widgets whose parent was missing included) and the script host
    // this manager made, unloads the menus' sprite sheets and map pictures and lets the video driver release
    // what only they held; IsLoaded() is false afterwards.
    void Unload();

    // --- Frame ----------------------------------------------------------------------------------------

    // Runs the queued commands, then updates the top screen, the placements of the shown screens and the
    // overlay. A negative time repeats the last one. Asked again while it runs (a hook, a SetScreen), the
    // inner update runs after the outer pass.
    virtual void Update(int32_t dtMs);
    void Draw();
    // The touch router: events 5 (press, release, cancel) and 6 (move).
    void OnEvent(const EventRecord* event, EventManager* sender) override;

    // --- The screen stack -----------------------------------------------------------------------------

    // -1 = PrevScreen; another negative id is stored as a request for -id; otherwise pushes that screen.
    void GoToScreen(int32_t id);
    void ChangeScreen(int32_t id);
    // Opens the screen at once (SetScreen). Every id asked for is kept in the history.
    virtual void GoToScreenById(int32_t screenId);
    void SetScreen(CMenuScreen* screen);
    void PushScreen(CMenuScreen* screen);
    void PushPopup(CMenuScreen* screen);
    // Clears the direct-entry flag first.
    void PrevScreen();
    void PrevScreenImmediate();
    // Set when the loading state opens a screen directly; the information text then shows one more entry.
    bool IsDirectEntry() const { return m_directEntry; }
    void SetDirectEntry(bool directEntry) { m_directEntry = directEntry; }
    void PopScreen();
    void RemoveScreenBelowTop();
    // Draws the newest screens of the stack again, as many as there are render targets, in stack order.
    void RefreshVisibleScreens();
    // Back to the start screen alone.
    virtual void Reset();
    CMenuScreen* GetTopScreen() const { return m_stack.empty() ? nullptr : m_stack.back(); }
    const std::vector<CMenuScreen*>& GetStack() const { return m_stack; }
    void SetCloseOnNextPush() { m_closeOnNextPush = true; }
    // The first screen with that id, or null.
    CMenuScreen* FindScreen(int32_t id) const;
    void SelectOverlayScreen(int32_t id);
    int32_t GetOverlayIndex() const { return m_overlayIndex; }
    // Every screen id GoToScreenById was asked for since the last Reset, in order.
    const std::vector<int32_t>& GetScreenHistory() const { return m_screenHistory; }
    bool HasDeferredRequest() const { return m_deferredRequest; }
    int32_t GetDeferredScreenId() const { return m_deferredScreenId; }
    bool IsPopupOpen() const { return m_popupOpen; }

    // --- The 3-D menu scene ------------------------------------------------------------------------------

    // The next render target and display node, round-robin; null when there are none.
    CRTTMenuObject* NextRenderTarget();
    vantor::Ptr<CUnlitQuadSceneNode> NextDisplayNode();
    // Gives the display node handed out last back: the two last handed out swap places and the index steps
    // back, so that it is handed out next.
    void RecycleDisplayNode();
    // The same for the render targets (a closing screen's leaves with it).
    void RecycleRenderTarget();
    // Orders the display nodes back to front (by decreasing world Y, the menu camera looking along +Y).
    void SortDisplayNodes();
    // The menu's 3-D backdrop through the first background's camera.
    void DrawBackgroundScene();
    // The cards back to front (the black dimming right before the last when a pop-up is open), then the
    // 3-D objects drawn on their own; a node is rendered only when showCards holds.
    void DrawCards(bool showCards);
    // The world segment under a device pixel, from the card camera to its far plane; zeros without a scene.
    vantor::core::line3df GetTouchRay(int32_t x, int32_t y) const;
    // Whether the segment hits the node (visible, or a display node) or, while it has not, one of its
    // children, nearer than *nearest, which then takes the hit's squared distance from the segment's start.
    // outWorld and outLocal (either may be null) receive the node's own hit point.
    static bool PickNode(vantor::scene::ISceneNode* node, const vantor::core::line3df& segment, float* nearest,
                         vantor::core::vector3df* outWorld, vantor::core::vector3df* outLocal);
    // The index-th placement of that name (from 0, in record order); when fewer are named so, the placement
    // at that index of the whole list; null beyond it.
    CMenuScreenDummy* FindScreenDummy(int32_t index, const char* name) const;
    // The camera the cards are drawn and picked through: the first menu camera record's, else the one made
    // at loading.
    vantor::Ptr<vantor::scene::ICameraSceneNode> GetCardCamera() const;
    // SetEnabled of the first 3-D object with that id.
    void Set3dObjectEnabled(int32_t id, bool enabled);
    void SetObject31060Enabled(bool enabled) { Set3dObjectEnabled(31060, enabled); }
    void SetObject31061Enabled(bool enabled) { Set3dObjectEnabled(31061, enabled); }
    const std::vector<vantor::Ptr<CUnlitQuadSceneNode>>& GetDisplayNodes() const { return m_displayNodes; }
    const std::vector<vantor::Ptr<CUnlitQuadSceneNode>>& GetSortedDisplayNodes() const {
        return m_sortedDisplayNodes;
    }
    const std::vector<std::unique_ptr<CMenuScreenDummy>>& GetScreenDummies() const { return m_dummies; }
    const std::vector<std::unique_ptr<CMenuBackground3d>>& GetBackgrounds() const { return m_backgrounds; }
    const std::vector<std::unique_ptr<CMenuCamera>>& GetCameras() const { return m_cameras; }
    const std::vector<std::unique_ptr<CMenuObject3d>>& GetObjects3d() const { return m_objects3d; }
    const vantor::Ptr<vantor::scene::CCameraSceneNode>& GetMenuCamera() const { return m_menuCamera; }
    // The object library the menus' game objects (mesh previews) are built from: read from "gol.bin" when
    // first asked for, so that menus without such objects never read it; kept until Unload.
    CGameObjectManager* GetObjectLibrary();
    // Replaces the library (tests build theirs in memory).
    void SetObjectLibrary(std::unique_ptr<CGameObjectManager> library);
    // Adds a placement (menus built by hand).
    void AddScreenDummy(std::unique_ptr<CMenuScreenDummy> dummy);

    // --- Screen commands ------------------------------------------------------------------------------

    // "goto_screen:%d", exactly "prev_screen", "change_screen:%d", "popup_screen:%d"; the rest does nothing.
    // An id naming no screen is ignored (logged).
    void ExecuteCommand(const std::string& command);
    // Runs at the next Update; a navigation command blocks touches until the stack changes.
    void QueueScreenCommand(const std::string& command);
    void RequestGoToScreen(int32_t id);
    // Runs the menu command "goto_screen:%d" ("prev_screen" for -1) at once, as a menu script would.
    void GoToScreenByCommand(int32_t id);
    void RequestChangeScreen(int32_t id);
    void RequestPopupScreen(int32_t id);
    bool IsCommandPending() const { return m_commandPending; }
    void SetCommandPending(bool pending) { m_commandPending = pending; }

    // --- Objects --------------------------------------------------------------------------------------

    // The factory of menu objects (MenuObjectFactory.h): without a prototype a new object of the kind's
    // class; with one, a copy of it that has had its InitClone (its own id, visual and children). Null
    // for a kind the factory does not build (screens among them). The caller owns the result.
    static IMenuObject* CreateMenuObject(int32_t kind, IMenuObject* prototype);
    // A button made at run time from the template: it joins the container of the template's parent id and
    // is resolved as a loaded one is. Null (logged) when no container has that id, as nothing could own it.
    static CMenuAnimatedButton* ConstructButton(const CTemplateMenuAnimatedButton& record);

    // Draws the texture's 64 x 64 texel source area stretched over the rectangle shrunk by half the inset on
    // each side, white with the alpha (0 to 255).
    static void DrawTexturedRect(vantor::video::ITexture* texture, float x, float y, float width, float height,
                                 float inset, int32_t alpha);

    // The screens and the 2-D screens, owned, in record order.
    void AddLoadedScreen(std::unique_ptr<CMenuScreen> screen);
    void AddLoadedScreen2d(std::unique_ptr<CMenuScreen2d> screen);
    const std::vector<std::unique_ptr<CMenuScreen>>& GetScreens() const { return m_screens; }
    const std::vector<std::unique_ptr<CMenuScreen2d>>& GetScreens2d() const { return m_screens2d; }
    // The render targets the screens are drawn into, made at load step 16.
    const std::vector<std::unique_ptr<CRTTMenuObject>>& GetRenderTargets() const { return m_renderTargets; }
    // Widgets read whose parent container was missing: reachable by nothing, kept until Unload.
    size_t GetOrphanCount() const { return m_orphans.size(); }
    // FindObject on every screen in order, then on every 2-D screen; the first hit, or null.
    IMenuObject* FindWidget(int32_t id) const;
    // The same walk with FindGroup.
    CMenuContainer* FindGroup(int32_t id) const;
    // Takes the object with that id from its parent and deletes it (at the end of the menu walk under
    // way, when a hook asks); an object without a parent is left alone.
    void DestroyObject(int32_t id);
    void SendCommand(int32_t id, const std::string& command, int value);
    void SetObjectVisible(int32_t id, bool visible);
    void SetObjectEnabled(int32_t id, bool enabled);

    // --- Match selection (CMenuManagerMatch.cpp) ---------------------------------------------------------

    // The choices collected for the next game while the player walks through the menus: the script
    // commands set them, the code that starts a game reads them. Load step 7 resets them.
    using SMatchSelection = ::SMatchSelection;
    SMatchSelection& GetMatchSelection() { return m_matchSelection; }
    // The level name and start mode of the player's saved profile (read at load step 1), which "continue"
    // starts.
    const std::string& GetSavedLevelName() const { return m_savedLevelName; }
    int32_t GetSavedLevelMode() const { return m_savedLevelMode; }
    void SetSavedLevel(const std::string& name, int32_t mode) {
        m_savedLevelName = name;
        m_savedLevelMode = mode;
    }
    void ClearSavedLevelName() { m_savedLevelName.clear(); }
    // The saved level name is not empty and is the file name of that campaign level.
    bool CanContinueLevel(int32_t levelIndex) const;

    // The eight multiplayer game modes by their names in the string table: the string id of a mode, or the
    // mode of a string id; -1 outside the table.
    static int32_t GetGameModeStringId(int32_t mode);
    static int32_t GetGameModeFromStringId(int32_t stringId);
    // The mode's bit in the multiplayer level's mode flags; false for a negative level or another mode.
    static bool IsMPLevelAvailableForMode(int32_t levelIndex, int32_t mode);
    static bool IsMPLevelAvailableForModeStringId(int32_t levelIndex, int32_t stringId);
    // The lowest level with the mode's bit; the lowest above levelIndex; the highest below it. -1 for none.
    static int32_t GetFirstMPLevelForMode(int32_t mode);
    static int32_t GetNextMPLevelForMode(int32_t levelIndex, int32_t mode);
    static int32_t GetPrevMPLevelForMode(int32_t levelIndex, int32_t mode);

    void SetQuickPlayLayout(int32_t labelBaseId, int32_t priorityBaseId, int32_t priorityOffset, int32_t modeSlotCount);
    bool HasQuickPlayModes() const { return !m_matchSelection.quickPlayModes.empty(); }
    // The modes of the slots ranked 1, 2, ... up to the highest rank, the first slot of each rank (a mode label
    // naming no mode gives 255); slots ranked 0 or below, or whose widgets are missing, add nothing.
    void BuildQuickPlayModes();
    // The quick-play list becomes the one mode of that slot's label; nothing for a slot outside the layout.
    void SelectQuickPlaySlot(int32_t slot);

    // The match limits from the option button with that id; a missing button changes nothing. A button that
    // offers no limit at all leaves the limit 0 after one full turn of its options (logged).
    void UpdateMaxPlayersFromObject(int32_t id);
    void UpdateTimeLimitFromObject(int32_t id);
    void UpdateScoreLimitFromObject(int32_t id);
    // The replay screen's buttons show the previous match's settings; a mode above 7 changes nothing.
    void ShowReplayMaxPlayers(int32_t mode, int32_t players);
    void ShowReplayScoreLimit(int32_t mode, int32_t score);
    void ShowReplayTimeLimit(int32_t minutes);

    // The button whose pressed animation plays; -1 = none. Touches are routed only while it is negative.
    int32_t GetPressedButtonId() const { return m_pressedButtonId; }
    void SetPressedButtonId(int32_t id) { m_pressedButtonId = id; }
    bool IsInputEnabled() const { return m_inputEnabled; }
    void SetInputEnabled(bool enabled) { m_inputEnabled = enabled; }
    // The menu sprite sheets by index 0 to 4 (0 and 1 name none): the cached sheet, or null.
    static CSprite* GetMenuSprite(int32_t spriteIndex);
    // The sprite manager's font that the menu font index 0 to 8 stands for; null when not loaded.
    static CFont* GetMenuFont(int32_t fontIndex);
    // Text colour R, G, B, A of a menu font index.
    static std::array<uint8_t, 4> GetFontColor(int32_t fontIndex);
    static int32_t GetFontPalette(int32_t /*fontIndex*/) { return 0; }
    // The menus are always a 3-D scene of screen cards.
    static bool Is3dMode() { return true; }
    // The store's language fonts, released on Unload.
    StoreFontSet& GetStoreFonts() { return m_storeFonts; }
    // The font that suits a store price's locale ("ja_JP", "ru"...: its language), kept with the store's fonts
    // (GetStoreFont); null for no locale, an unknown one or a font that cannot be loaded.
    CFont* GetFontForLocale(const char* locale) { return GetStoreFont(m_storeFonts, locale); }
    int32_t GetMenuWidth() const { return m_menuWidth; }
    int32_t GetMenuHeight() const { return m_menuHeight; }

    // Decodes standard Base64 into a new buffer (new[], the caller's) and its length. Fails with null and
    // -1 for a null text, a length that is not a multiple of 4, or "=" anywhere but as final padding. An
    // empty text gives a one-byte buffer holding 0 and length 0. A buffer already in out is freed first.
    static void Base64Decode(const char* src, int length, uint8_t*& out, int& outLength);

private:
    static constexpr uintptr_t kNoTouch = UINTPTR_MAX;

    void RunUpdate(int32_t dtMs);
    // The screen of that id, or null with a log line naming the command.
    CMenuScreen* ScreenForCommand(int32_t id, const char* command) const;
    // The index in screens2d of the screen's overlay, or -1.
    int32_t OverlayIndexOf(const CMenuScreen* screen) const;
    // The steps of a push common to all three kinds: overlay, stack, levels, OnPush.
    void PushOnto(CMenuScreen* screen, bool moveAllBack, bool moveTopBack);
    void DisableObjectsBelowTop();
    // Touches reach the top screen only while it stands at the front and no command or button waits.
    bool AcceptsTouches() const;
    // Delivers to the overlay, then the top screen, each while the top still stands at the front.
    template <class Deliver> void DeliverTouch(Deliver&& deliver);
    void OnPress(int32_t x, int32_t y, uintptr_t touch, bool pressed, bool cancelled);
    void OnMove(int32_t x, int32_t y, uintptr_t touch);
    void EndRecords(const char* reason, int32_t kind);
    // The fog range of the driver's global parameters set far beyond the menu scene.
    static void PushFogAway();
    // Load step 10: the sheets of menu sprite indices 2 to 4 and every multiplayer map's loading picture
    // (a missing one is logged).
    void LoadMenuSprites();
    // Frees the sheets LoadMenuSprites loaded.
    void UnloadMenuSprites();

    // Load step 8: the camera the cards are seen through when the menus bring none.
    void CreateMenuCamera();
    // Load step 17: three display nodes, hidden.
    void CreateDisplayNodes();
    // The render target and display node handed out last are handed out next (a popped screen's).
    void StepBackCards();
    // The stack's start screen: the first marked one, else the first.
    CMenuScreen* StartScreen() const;
    // Stores an object of the 3-D scene kinds; false for other kinds.
    bool StoreSceneObject(std::unique_ptr<IMenuObject>& object);
    // The camera is one the menus made or loaded (the loading camera, a record's, a background's).
    bool IsMenuCamera(const vantor::scene::ISceneNode* camera) const;
    // Takes the menus' nodes out of the scene, and their camera from being the scene's.
    void ReleaseScene();

    static CMenuManager* s_instance;

    // Declared before the screens: the game objects of their widgets go before the library they come from.
    std::unique_ptr<CGameObjectManager> m_objectLibrary;
    bool m_deferredRequest = false;
    int32_t m_deferredScreenId = 0;
    std::vector<CMenuScreen*> m_stack;
    std::vector<std::unique_ptr<CMenuScreen>> m_screens;
    std::vector<std::unique_ptr<CMenuScreen2d>> m_screens2d;
    std::vector<std::unique_ptr<IMenuObject>> m_orphans;
    std::vector<std::unique_ptr<CRTTMenuObject>> m_renderTargets;
    std::vector<vantor::Ptr<CUnlitQuadSceneNode>> m_displayNodes;
    std::vector<vantor::Ptr<CUnlitQuadSceneNode>> m_sortedDisplayNodes;
    int32_t m_nextRenderTarget = 0;
    int32_t m_nextDisplayNode = 0;
    vantor::Ptr<vantor::scene::CCameraSceneNode> m_menuCamera;
    std::vector<std::unique_ptr<CMenuScreenDummy>> m_dummies;
    std::vector<std::unique_ptr<CMenuBackground3d>> m_backgrounds;
    std::vector<std::unique_ptr<CMenuCamera>> m_cameras;
    std::vector<std::unique_ptr<CMenuObject3d>> m_objects3d;
    bool m_closeOnNextPush = false;
    int32_t m_frameDeltaMs = 0;
    uintptr_t m_touch1Id = kNoTouch;
    int32_t m_touch1X = 0;
    int32_t m_touch1Y = 0;
    uintptr_t m_touch2Id = kNoTouch;
    int32_t m_touch2X = 0;
    int32_t m_touch2Y = 0;
    int32_t m_menuWidth = 480;
    int32_t m_menuHeight = 320;
    bool m_inputEnabled = true;
    int32_t m_overlayIndex = -1;
    int32_t m_pressedButtonId = -1;
    SMatchSelection m_matchSelection;
    std::string m_savedLevelName;
    int32_t m_savedLevelMode = 0;
    bool m_commandPending = false;
    std::vector<std::string> m_screenCommands;
    int32_t m_recordsLeft = -1;
    int32_t m_recordsRead = 0;
    // The records ended (end marker or damage): step 11 reads nothing more.
    bool m_recordsEnded = false;
    bool m_loaded = false;
    int32_t m_loadStep = 0;
    bool m_popupOpen = false;
    bool m_directEntry = false;
    bool m_subscribed = false;
    // The script host was made at load step 3 (the game had none); Unload destroys it.
    bool m_madeScriptHost = false;
    StoreFontSet m_storeFonts{};
    std::vector<int32_t> m_screenHistory;
    // Update runs; updates asked meanwhile wait in order.
    bool m_updating = false;
    std::vector<int32_t> m_deferredUpdates;
};
