#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CMenuContainer;
class IMenuObject;
namespace vantor::video {
class ITexture;
}

// The menu system: the menu screens read from "menus.lvc", the current screen and its widgets. Its
// constructor publishes it through Get(); destroying it clears that pointer. So far it keeps the
// screens it was asked to open, in order, and the time it was updated; the screens themselves come
// with the menu system.
class CMenuManager {
public:
    CMenuManager();
    CMenuManager(const CMenuManager&) = delete;
    CMenuManager& operator=(const CMenuManager&) = delete;
    virtual ~CMenuManager();

    static CMenuManager* Get() { return s_instance; }

    // Back to no screen.
    virtual void Reset();
    virtual void Update(int32_t elapsedMs) { m_updatedMs += elapsedMs; }
    // Makes the screen of that number current.
    virtual void GoToScreenById(int32_t screenId);

    int32_t GetCurrentScreen() const { return m_screens.empty() ? -1 : m_screens.back(); }
    // Every screen opened since the last reset, in order.
    const std::vector<int32_t>& GetScreenHistory() const { return m_screens; }
    int32_t GetUpdatedMs() const { return m_updatedMs; }

    // The factory of menu objects (MenuObjectFactory.h): without a prototype a new object of the kind's
    // class; with one, a copy of it that has had its InitClone (its own id, visual and children). Null
    // for a kind the factory does not build (screens among them). The caller owns the result.
    static IMenuObject* CreateMenuObject(int32_t kind, IMenuObject* prototype);

    // Draws the texture's 64 x 64 texel source area stretched over the rectangle shrunk by half the inset on
    // each side, white with the alpha (0 to 255).
    static void DrawTexturedRect(vantor::video::ITexture* texture, float x, float y, float width, float height,
                                 float inset, int32_t alpha);

    // The screens and the 2-D screens read from the menus, owned, in record order.
    void AddLoadedScreen(std::unique_ptr<CMenuContainer> screen);
    void AddLoadedScreen2d(std::unique_ptr<CMenuContainer> screen);
    // FindObject on every screen in order, then on every 2-D screen; the first hit, or null.
    IMenuObject* FindWidget(int32_t id) const;
    // The same walk with FindGroup.
    CMenuContainer* FindGroup(int32_t id) const;
    // Takes the object with that id from its parent and deletes it (at the end of the menu walk under
    // way, when a hook asks); an object without a parent is left alone.
    void DestroyObject(int32_t id);

    // The button whose pressed animation plays; -1 = none. Touches are routed only while it is negative.
    int32_t GetPressedButtonId() const { return m_pressedButtonId; }
    void SetPressedButtonId(int32_t id) { m_pressedButtonId = id; }

private:
    static CMenuManager* s_instance;

    std::vector<int32_t> m_screens;
    int32_t m_updatedMs = 0;
    std::vector<std::unique_ptr<CMenuContainer>> m_loadedScreens;
    std::vector<std::unique_ptr<CMenuContainer>> m_loadedScreens2d;
    int32_t m_pressedButtonId = -1;
};
