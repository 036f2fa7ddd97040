#pragma once

// Menus on Mesa: the scene of SceneGLTest as the game's own (engine device and scene manager), a 64 x 64
// screen, the product's widgets registered and a menu manager that reads the container it is given.
#include "Data/CDataStream.h"
#include "Device/ScreenSize.h"
#include "GameThread/GameThreadState.h"
#include "Menu/CMenuManager.h"
#include "Menu/CRTTMenuObject.h"
#include "Menu/MenuObjectFactory.h"
#include "Menu/RegisterMenuObjects.h"
#include "Script/CScriptManager.h"

#include "tests/src/Render/SceneGLTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace menutest {

class MenuSceneGLTest : public vesk::test::SceneGLTest {
protected:
    static constexpr int32_t kScreenSize = 64;

    void SetUp() override {
        SceneGLTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        SetEngineDevice(device);
        SetSceneManager(manager.get());
        m_savedWidth = ScreenWidth;
        m_savedHeight = ScreenHeight;
        ScreenWidth = kScreenSize;
        ScreenHeight = kScreenSize;
        CRTTMenuObject::ResetSharedState();
        ClearMenuObjectRegistrations();
        RegisterMenuObjects();
        menus = std::make_unique<CMenuManager>();
    }
    void TearDown() override {
        if (!IsSkipped()) {
            menus.reset();
            CScriptManager::DestroyInstance();
            ClearMenuObjectRegistrations();
            CRTTMenuObject::ResetSharedState();
            ScreenWidth = m_savedWidth;
            ScreenHeight = m_savedHeight;
            SetSceneManager(nullptr);
            SetEngineDevice(nullptr);
        }
        SceneGLTest::TearDown();
    }

    // Reads the container whole through the manager's load steps.
    void LoadMenus(std::string bytes) {
        m_bytes = std::move(bytes);
        CDataStream stream(m_bytes.data(), static_cast<int>(m_bytes.size()), false);
        ASSERT_TRUE(CMenuManager::ReadContainerHeader(stream));
        menus->RestartLoading();
        for (int call = 0; call < 100 && menus->LoadStep(stream) == 0; ++call) {
        }
        ASSERT_TRUE(menus->IsLoaded());
    }

    std::unique_ptr<CMenuManager> menus;

private:
    std::string m_bytes;
    int32_t m_savedWidth = 0;
    int32_t m_savedHeight = 0;
};

} // namespace menutest
