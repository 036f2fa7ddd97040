// Objects that exist in some game modes only: hidden at their start in a session whose mode their mask lacks.
#include "Multiplayer/CMPGameModeComponent.h"

#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/RegisterMultiplayerComponents.h"
#include "Objects/Records/CComponentMPGameMode.h"

#include "ComponentWorldFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class SessionOfMode : public GameMpManager {
public:
    explicit SessionOfMode(int32_t mode) {
        m_transport = std::make_unique<Comms>(true);
        SetGameMode(mode);
    }
};

class CMPGameModeTest : public tests::ComponentWorldTest {
protected:
    void SetUp() override {
        ComponentWorldTest::SetUp();
        RegisterMultiplayerComponents();
    }
    // A fresh object of the mask, started: whether its node still shows, and the component stays disabled.
    bool StartsVisible(int32_t mask) {
        CComponentMPGameMode& record = Keep(CComponentMPGameMode{});
        record.modeMask = mask;
        CGameObject& object = MakeObject();
        auto* component = AddComponent<CMPGameModeComponent>(object, CMPGameModeComponent::kTypeId, &record);
        EXPECT_NE(component, nullptr);
        object.Init(nullptr);
        EXPECT_FALSE(component->IsEnabled());
        return object.GetSceneNode()->isVisible();
    }
};

// Bits 1 to 7 stand for modes 0, 1, 2, 5, 3, 4, 6; mode 7 and a value above it are always in.
TEST_F(CMPGameModeTest, TheMaskHidesTheObjectInTheModesItLacks) {
    const struct {
        int32_t mode;
        int32_t mask;
        bool visible;
    } cases[] = {{0, 2, true},   {1, 4, true},    {2, 8, true},   {5, 16, true},   {3, 32, true},  {4, 64, true},
                 {6, 128, true}, {0, 32, false},  {4, 32, false}, {6, 0x7E, false}, {7, 0, true},  {9, 0, true},
                 {0, 1, false},  {3, 0xFE, true}};
    for (const auto& c : cases) {
        SessionOfMode session(c.mode);
        EXPECT_EQ(StartsVisible(c.mask), c.visible) << "mode " << c.mode << " mask " << c.mask;
    }
    for (int32_t mode = 0; mode < 7; ++mode) {
        SessionOfMode session(mode);
        EXPECT_FALSE(StartsVisible(0)) << mode;
    }
}

TEST_F(CMPGameModeTest, OutsideASessionNothingIsHidden) {
    EXPECT_TRUE(StartsVisible(0));
}

} // namespace
