#pragma once

#include "Screens/StateTypeIds.h"
#include "Screens/gxGameState.h"

#include <cstdint>
#include <memory>

class CDataStream;

// The "Loading" screen while the front end is built: five frames of the loading picture, then "menus.lvc"
// is read whole, the shared sprite sheets are loaded, the menu manager reads the container a few records
// a frame and is activated; then the main menu state replaces this one, with the title splash above it,
// two fixed screens, or the screens of the last session restored, as the two flags choose.
class CMenuLoadingState : public gxGameState {
public:
    static constexpr int kTypeId = StateTypeId::kMenuLoading;
    static constexpr const char* kContainerFile = "menus.lvc";
    // The steps that do something; the others only pass a frame.
    static constexpr int32_t kOpenStep = 5;
    static constexpr int32_t kSpritesStep = 10;
    static constexpr int32_t kRestartStep = 11;
    static constexpr int32_t kLoadStep = 12;
    static constexpr int32_t kActivateStep = 13;
    static constexpr int32_t kHandOverStep = 14;

    CMenuLoadingState(bool pushTitleSplash, bool jumpToScreens);
    ~CMenuLoadingState() override;

    bool IsType(int typeId) const override { return typeId == kTypeId; }
    int Enter() override;
    void Exit() override;
    void Update() override;
    void Paint() override;

    int32_t GetStep() const { return m_step; }
    int32_t GetElapsedMs() const { return m_elapsedMs; }
    bool HasContainer() const { return m_stream != nullptr; }

    // "menus.lvc" read whole through the game's file system, its header checked; null (logged once) when it
    // is missing, unreadable or not a menu container of our version.
    static std::unique_ptr<CDataStream> OpenContainer();

private:
    void HandOver();

    int32_t m_step = 0;
    int32_t m_elapsedMs = 0;
    bool m_pushTitleSplash = false;
    bool m_jumpToScreens = false;
    std::unique_ptr<CDataStream> m_stream;
};
