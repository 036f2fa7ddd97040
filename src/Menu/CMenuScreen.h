#pragma once

#include "Menu/CMenuContainer.h"
#include "Menu/MenuTemplate.h"

#include "vantor/core/stringc.h"

#include <cstdint>

// The record of a menu screen, in stream order.
struct CTemplateSimpleScreen {
    int32_t layoutSpriteId = 0;
    int32_t animSpriteId = 0;
    int32_t id = 0;
    vantor::core::stringc script;
    int32_t overlayScreenId = -1;
    bool reserved = false;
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
                            &T::reserved, &T::keepObject31061, &T::keepObject31060, &T::layoutFrame,
                            &T::layoutModule, &T::enterAnim, &T::idleAnim, &T::exitAnim, &T::placementName>();
    }
};

// One page of the menus: a group of widgets that the manager stacks. Its card has a current and a target
// level (1 the front card that takes touches, 2 and 3 behind it, 0 the way in and out); the manager only
// steps target levels by one, and the screen moves its card towards its target in UpdatePlacement: on
// arriving at level 0 it pops itself, at level 1 it is activated, and a closing screen arriving at level 2
// leaves the stack from below the top.
class CMenuScreen : public CMenuContainer {
public:
    CMenuScreen();

    // Reads the screen record and runs its script as the chunk "menu". A screen has no parent.
    bool Load(CDataStream& stream) override;
    // With layout and animation sprites (menu sprite ids 2 and above) the visual takes its layout and starts
    // the enter animation, and the children are post-loaded; without them the screen shows no sprites.
    void PostLoad() override;
    // Runs the visual's animations (enter once, then idle looping), then the queued commands and children.
    void Update(int dtMs) override;
    // The visual, then every child, once the card has started to appear. The screens draw onto the current
    // render target until they are given their own.
    void Draw() override;

    // Right after the manager pushed it: the card starts off screen, heading for the front.
    virtual void OnPush();
    // On the new top after a pop, and when the card arrives at the front.
    virtual void OnActivated() {}
    // When the manager takes the screen off the stack.
    virtual void OnPop() {}
    // Marks the screen to leave the stack once pushed back; the next push moves only it and the new screen.
    virtual void Close();
    // Moves the card one level towards its target per call and acts on arrival.
    virtual void UpdatePlacement(int dtMs);
    // "close_screen" closes this screen; other commands reach the children.
    void OnCommand(const std::string& command, int value) override;

    int32_t GetCurrentLevel() const { return m_currentLevel; }
    int32_t GetTargetLevel() const { return m_targetLevel; }
    void SetTargetLevel(int32_t level) { m_targetLevel = level; }
    void StepTargetLevel(int32_t delta) { m_targetLevel += delta; }
    int32_t GetOverlayScreenId() const { return m_overlayScreenId; }
    bool IsStartScreen() const { return m_startScreen; }
    void SetStartScreen(bool start) { m_startScreen = start; }
    bool IsClosing() const { return m_closing; }
    bool KeepsObject31061() const { return m_keepObject31061; }
    bool KeepsObject31060() const { return m_keepObject31060; }
    const vantor::core::stringc& GetPlacementName() const { return m_placementName; }

    // 0 none, 1 entering, 2 idle, 3 leaving, 4 no sprites.
    int32_t GetVisualState() const { return m_visualState; }

private:
    void ApplyNextVisualState();

    int32_t m_visualState = 0;
    int32_t m_nextVisualState = 0;
    int32_t m_currentLevel = 0;
    int32_t m_targetLevel = 0;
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
    vantor::core::stringc m_placementName;
};
