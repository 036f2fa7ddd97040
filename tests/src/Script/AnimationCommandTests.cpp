// "PlayAnimation" and "PlayCameraAnim" on an object whose animation holds real clips: the clip named plays
// and the calling script thread waits for its length.
#include "Anim/CAnimationComponent.h"
#include "Level/CZone.h"
#include "Objects/CGameObject.h"
#include "Script/CScriptManager.h"

#include "tests/src/Anim/AnimatedObjectData.h"
#include "tests/src/Objects/ComponentWorldFixture.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>
#include <vector>

namespace {

// Scripts name the object by this id. The tests use 99 for an id that no object has.
constexpr int32_t kAnimatedId = 80;

// Builds one zone with one animated object and runs script bodies against it. A global named done,
// set after the body, tells whether the thread got past its command, and Update moves the script
// clock by hand.
class AnimationCommandTest : public tests::ComponentWorldTest {
protected:
    void SetUp() override {
        ComponentWorldTest::SetUp();
        scripts = CScriptManager::GetInstance();
        ASSERT_NE(scripts, nullptr);
        level.GetZoneManager()->AddZone(&zone);
        zone.AddActiveRef();
        // The two clips differ in length, 1500 and 700, so the length of a wait also tells which
        // clip was played. The file is written before the component whose data names it is added.
        WriteData("door.bdae", tools::WriteAnimationDatabase(tests::ClipAnimation(
                                   {{"open", 0, 1500}, {"close", 0, 700}})));
        CGameObject& object = MakeObject(5);
        object.SetId(kAnimatedId);
        object.SetZone(&zone);
        animation = AddComponent<CAnimationComponent>(object, COMPONENT_ANIMATED,
                                                      &Keep(tests::AnimatedData("door.bdae", "open", true)));
        object.Init(&zone);
        level.PreUpdate();
        ASSERT_GT(animation->GetLayerCount(), 0);
    }
    void TearDown() override {
        // A key is given back when its holder is destroyed. As a member the vector would live on
        // past this function, so it is emptied before the base teardown.
        keys.clear();
        for (auto& object : objects) {
            if (object != nullptr) {
                object->SetZone(nullptr);
            }
        }
        ComponentWorldTest::TearDown();
    }
    // Runs the body in a script thread; true when it ran to its end without waiting.
    bool RunsThrough(const std::string& body) {
        // Each call loads the chunk anew, which resets done and replaces F. If the body yields,
        // the line after it has not run yet, and done is still false when StartThread returns.
        const std::string text = "done = false\nfunction F() " + body + " done = true end";
        EXPECT_EQ(scripts->LoadChunk(text.data(), text.size(), "test", true), 0) << text;
        // The key is kept in the vector, not in a local, so that it stays held while the thread
        // waits. A fresh key each time also keeps an earlier waiting thread from blocking the
        // start.
        keys.push_back(scripts->GetFunctionRef("F"));
        scripts->StartThread(keys.back().Get(), 0, nullptr, -1);
        return Done();
    }
    bool Done() const {
        lua_State* state = scripts->GetState();
        lua_getglobal(state, "done");
        const bool value = lua_toboolean(state, -1) != 0;
        lua_pop(state, 1);
        return value;
    }

    CScriptManager* scripts = nullptr;
    CZone& zone = *new CZone;
    CAnimationComponent* animation = nullptr;
    std::vector<ScriptRef> keys;
};

TEST_F(AnimationCommandTest, PlayAnimationPlaysTheClipOnceAndWaitsForItsLength) {
    EXPECT_TRUE(animation->IsLayerLooping(0));
    EXPECT_FALSE(RunsThrough("PlayAnimation(" + std::to_string(kAnimatedId) + ", 'close')"));
    EXPECT_EQ(animation->GetCurrentClip(), animation->FindClip("close"));
    EXPECT_EQ(animation->GetLayerLength(0), 700);
    EXPECT_FALSE(animation->IsLayerLooping(0));
    // One short of the 700 of the clip must not wake the thread, and the single step after it
    // must: 699 + 1 = 700.
    scripts->Update(699);
    EXPECT_FALSE(Done());
    scripts->Update(1);
    EXPECT_TRUE(Done());
    EXPECT_TRUE(RunsThrough("PlayAnimation(99, 'close')")) << "no object: no wait";
}

TEST_F(AnimationCommandTest, PlayCameraAnimWithoutACameraNodeStillPlaysAndWaits) {
    EXPECT_FALSE(RunsThrough("PlayCameraAnim(" + std::to_string(kAnimatedId) + ", 'open', true, false)"));
    EXPECT_EQ(animation->GetCurrentClip(), animation->FindClip("open"));
    EXPECT_EQ(animation->GetLayerLength(0), 1500);
    EXPECT_TRUE(animation->IsLayerLooping(0)) << "the loop argument";
    // The layer loops, yet the thread waits for one length of the clip only: 1499 is too early and
    // 1500 wakes it.
    scripts->Update(1499);
    EXPECT_FALSE(Done());
    scripts->Update(1);
    EXPECT_TRUE(Done());
}

} // namespace
