#pragma once

#include <cstdint>
#include <vector>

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

private:
    static CMenuManager* s_instance;

    std::vector<int32_t> m_screens;
    int32_t m_updatedMs = 0;
};
