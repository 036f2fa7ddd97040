// The static creature's debug drawing on a Mesa context, counted by the GL call layer: off by default, so that it
// draws nothing in play or headless; switched on, its boxes and its limb's step reach OpenGL.
#include "AI/CNPCStaticComponent.h"

#include "Events/GlobalEventManager.h"
#include "GameThread/GameThreadState.h"
#include "Objects/CGameObject.h"

#include "tests/src/Render/SceneGLTest.h"
#include "tests/support/GLCallLayer.h"

#include <gtest/gtest.h>

namespace {

class NPCStaticDrawGLTest : public vesk::test::SceneGLTest {
protected:
    void SetUp() override {
        SceneGLTest::SetUp();
        if (!IsSkipped()) {
            SetEngineDevice(device);
        }
    }
    void TearDown() override {
        CNPCStaticComponent::SetDebugDrawing(false);
        SetEngineDevice(nullptr);
        SceneGLTest::TearDown();
    }
};

TEST_P(NPCStaticDrawGLTest, ItDrawsItsDebugShapesOnlyWhenAsked) {
    GlobalEventManager global;
    CGameObject object(11);
    auto* creature = new CNPCStaticComponent(&object);
    object.AddComponent(creature);
    object.SetActive(true);
    const std::unique_ptr<tests::GLCallLayer> calls = layer();
    const auto draws = [&] { return calls->count("glDrawElements") + calls->count("glDrawArrays"); };

    EXPECT_FALSE(CNPCStaticComponent::IsDebugDrawing());
    object.PostUpdate();
    EXPECT_EQ(draws(), 0);

    CNPCStaticComponent::SetDebugDrawing(true);
    object.PostUpdate();
    EXPECT_GT(draws(), 0);
}

INSTANTIATE_TEST_SUITE_P(ES, NPCStaticDrawGLTest,
                         ::testing::Values(platform::gl::EAGLRenderingAPI::OpenGLES2,
                                           platform::gl::EAGLRenderingAPI::OpenGLES1),
                         vantor::testing::apiName);

} // namespace
