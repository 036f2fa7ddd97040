#pragma once

#include "Menu/CMenuContainer.h"
#include "Menu/MenuTemplate.h"
#include "Render/CUnlitQuadSceneNode.h"
#include "Script/ScriptRef.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/CMatrix4.h"
#include "vantor/core/stringc.h"
#include "vantor/core/vector3d.h"

#include <cstdint>
#include <string>

class CRTTMenuObject;

// The record of a menu screen, in stream order.
struct CTemplateSimpleScreen {
    int32_t layoutSpriteId = 0;
    int32_t animSpriteId = 0;
    int32_t id = 0;
    vantor::core::stringc script;
    int32_t overlayScreenId = -1;
    // The screen the menus open with (the first screen when none is marked).
    bool startScreen = false;
    bool keepObject31061 = false;
    bool keepObject31060 = false;
    int32_t layoutFrame = 0;
    int32_t layoutModule = 0;
    int32_t enterAnim = 0;
    int32_t idleAnim = 0;
    int32_t exitAnim = 0;
    vantor::core::stringc placementName;
    static constexpr auto Fields() {
        using T = CTemplateSimpleScreen;
        return RecordFields<&T::layoutSpriteId, &T::animSpriteId, &T::id, &T::script, &T::overlayScreenId,
                            &T::startScreen, &T::keepObject31061, &T::keepObject31060, &T::layoutFrame,
                            &T::layoutModule, &T::enterAnim, &T::idleAnim, &T::exitAnim, &T::placementName>();
    }
};

// One page of the menus: a group of widgets that the manager stacks, shown as a card in the 3-D menu
// scene. Each screen draws into a render target lent by the manager, shown on a display node (a quad of
// 960 x 640 units) that the screen moves between its placements: level 0 the way in and out, 1 the front
// card that takes touches, 2 and 3 behind it. The manager only steps target levels by one; UpdatePlacement
// moves the card towards its target over the target placement's duration, fading it, and acts on arrival:
// at level 0 the screen pops itself, at 1 it is activated, and a closing screen arriving at 2 leaves the
// stack from below the top. Touches reach the widgets mapped onto the card by picking (MapTouch).
class CMenuScreen : public CMenuContainer {
public:
    // The card's size in world units and its top-left corner in the node's space.
    static constexpr float kCardWidth = 960.0f;
    static constexpr float kCardHeight = 640.0f;
    static constexpr float kCardLeft = -480.0f;
    static constexpr float kCardTop = 320.0f;

    CMenuScreen();

    // Reads the screen record, runs its script as the chunk "menu" and looks up its three hooks. A screen
    // has no parent.
    bool Load(CDataStream& stream) override;
    // With layout and animation sprites (menu sprite ids 2 and above) the visual takes its layout and starts
    // the enter animation, and the children are post-loaded; without them the screen shows no sprites.
    void PostLoad() override;
    // Runs the visual's animations (enter once, then idle looping), then the queued commands and children.
    void Update(int dtMs) override;
    // The visual, then every child (enabled or not), into the screen's render target once the card has
    // started to appear. Without a render target it draws onto the current one.
    void Draw() override;

    // Right after the manager pushed it: runs the enter hook, takes the next render target and display node
    // and sets the card up at the level-0 placement, heading for the front.
    virtual void OnPush();
    // On the new top after a pop, and when the card arrives at the front: runs the enter-finished hook and
    // switches the 3-D objects 31060 and 31061 as the screen keeps them.
    virtual void OnActivated();
    // When the manager takes the screen off the stack: runs the exit hook and enables the objects the new
    // top keeps.
    virtual void OnPop();
    // Runs one command queued for the screen.
    virtual void HandleCommand(const std::string& command) { OnCommand(command, 0); }
    // Queues "prev_screen" for -1, else "goto_screen:" and the id.
    virtual void QueueGoToScreen(int32_t id);
    // Marks the screen to leave the stack once pushed back; the next push moves only it and the new screen.
    virtual void Close();
    // Moves the card towards its target level (levels 0 to 3) and acts on arrival.
    virtual void UpdatePlacement(int dtMs);
    // "close_screen" closes this screen, "goto_screen:%d" and "prev_screen" navigate; other commands reach
    // the children.
    void OnCommand(const std::string& command, int value) override;

    // A device-screen point to the screen's own pixels through the card it hits; false (the outputs still
    // written) when the touch misses the card. A screen without a card
    // (or a scene to show it in) takes points as they are.
    virtual bool MapTouch(float x, float y, float& outX, float& outY) const;
    // A point of the screen to device pixels through the card's current placement.
    virtual bool ScreenToDevice(float x, float y, float& outX, float& outY) const;
    // A point of the screen to a world position on the card.
    virtual bool ScreenToWorld(float x, float y, vantor::core::vector3df& outPoint) const;
    // As ScreenToDevice, through the front placement (level 1).
    virtual bool ScreenToDeviceAtFront(float x, float y, float& outX, float& outY) const;

    int32_t GetCurrentLevel() const { return m_currentLevel; }
    int32_t GetTargetLevel() const { return m_targetLevel; }
    void SetTargetLevel(int32_t level) { m_targetLevel = level; }
    void StepTargetLevel(int32_t delta) { m_targetLevel += delta; }
    int32_t GetLevelTime() const { return m_levelTime; }
    int32_t GetOverlayScreenId() const { return m_overlayScreenId; }
    bool IsStartScreen() const { return m_startScreen; }
    void SetStartScreen(bool start) { m_startScreen = start; }
    bool IsClosing() const { return m_closing; }
    bool KeepsObject31061() const { return m_keepObject31061; }
    bool KeepsObject31060() const { return m_keepObject31060; }
    const vantor::core::stringc& GetPlacementName() const { return m_placementName; }
    // The factor the placement last gave the card's alpha (0 to 1).
    float GetFade() const { return m_fade; }
    CRTTMenuObject* GetRenderTarget() const { return m_renderTarget; }
    CUnlitQuadSceneNode* GetDisplayNode() const { return m_displayNode.get(); }

    // 0 none, 1 entering, 2 idle, 3 leaving, 4 no sprites.
    int32_t GetVisualState() const { return m_visualState; }

private:
    void ApplyNextVisualState();
    void DrawContent();
    // The relative transformation of the placement of that level; false (logged once per level) when the
    // menus have none.
    bool PlacementOf(int32_t level, vantor::core::matrix4& out, int32_t* duration = nullptr) const;
    // The card node's local point of a screen pixel.
    vantor::core::vector3df CardPoint(float x, float y) const;
    bool ProjectCardPoint(const vantor::core::matrix4& transform, float x, float y, float& outX,
                          float& outY) const;
    void SetCardAlpha(float alpha);

    int32_t m_visualState = 0;
    int32_t m_nextVisualState = 0;
    float m_fade = 0.0f;
    CRTTMenuObject* m_renderTarget = nullptr;
    vantor::Ptr<CUnlitQuadSceneNode> m_displayNode;
    int32_t m_currentLevel = 0;
    int32_t m_targetLevel = 0;
    int32_t m_levelTime = 0;
    bool m_closing = false;
    bool m_startScreen = false;
    bool m_keepObject31061 = false;
    bool m_keepObject31060 = false;
    int32_t m_layoutSpriteId = 0;
    int32_t m_animSpriteId = 0;
    int32_t m_layoutFrame = 0;
    int32_t m_layoutModule = 0;
    int32_t m_idleAnim = 0;
    int32_t m_enterAnim = 0;
    int32_t m_exitAnim = 0;
    int32_t m_overlayScreenId = -1;
    ScriptRef m_onEnter;
    ScriptRef m_onEnterFinished;
    ScriptRef m_onExit;
    vantor::core::stringc m_placementName;
    // The levels whose missing placement was logged (bit per level).
    mutable uint32_t m_loggedMissingPlacements = 0;
};
