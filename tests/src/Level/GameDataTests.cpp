// The level's game-data records: 64-byte slots from 1024-byte buffers, the shared light-link records kept in
// an AA tree over a node pool, and the light registry with its lookup by name.
#include "Level/CLevel.h"

#include "Level/CDynamicSetP.h"
#include "Level/GameDataList.h"
#include "Navigation/CPool.h"

#include "vantor/scene/CEmptySceneNode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using vantor::Ptr;
using vantor::scene::CEmptySceneNode;
using vantor::scene::ISceneNode;

Ptr<ISceneNode> Node(const char* name) {
    Ptr<ISceneNode> node(new CEmptySceneNode(-1));
    node->setName(name);
    return node;
}

TGameDataLightMat LightMat(std::vector<ISceneNode*> lights, uint32_t flags = 0) {
    TGameDataLightMat value;
    value.lights = std::move(lights);
    value.flags = flags;
    return value;
}

// Each buffer holds 16 slots of 64 bytes whatever the size asked; the 17th opens a second buffer. Slots start
// zeroed.
TEST(GameDataList, SixteenSlotsFillABufferAndTheSeventeenthOpensAnother) {
    CLevel level;
    std::vector<uint8_t*> slots;
    for (int i = 0; i < 16; ++i) {
        slots.push_back(static_cast<uint8_t*>(level.GetGameDataBuffer(i % 2 == 0 ? 12 : 16)));
    }
    for (int i = 1; i < 16; ++i) {
        EXPECT_EQ(slots[i] - slots[i - 1], GameDataList::kSlotSize);
    }
    EXPECT_EQ(level.GetGameDataList().GetBufferCount(), 1u);
    const auto* seventeenth = static_cast<const uint8_t*>(level.GetGameDataBuffer(12));
    EXPECT_EQ(level.GetGameDataList().GetBufferCount(), 2u);
    EXPECT_TRUE(seventeenth < slots.front() || seventeenth >= slots.back() + GameDataList::kSlotSize);
    const uint8_t zeros[GameDataList::kSlotSize] = {};
    EXPECT_EQ(std::memcmp(seventeenth, zeros, sizeof(zeros)), 0);
}

// A pool of 20 in blocks of 10 hands out block 0 in order, then block 1, and adds a block when it runs dry;
// handing everything back restores the first order.
TEST(CPool, StartsWithWholeBlocksAndHandsOutTheFirstBlockFirst) {
    CPool<int> pool(20, 10);
    EXPECT_EQ(pool.GetBlockCount(), 2u);
    std::vector<int*> taken;
    for (int i = 0; i < 21; ++i) {
        taken.push_back(pool.ReserveElement());
    }
    for (int i = 1; i < 10; ++i) {
        EXPECT_EQ(taken[i], taken[0] + i);
    }
    EXPECT_EQ(taken[11], taken[10] + 1);
    EXPECT_EQ(pool.GetBlockCount(), 3u);
    EXPECT_EQ(pool.GetCapacity(), 30u);
    pool.ReleaseAll();
    EXPECT_EQ(pool.ReserveElement(), taken[0]);
    pool.Deallocate();
    EXPECT_EQ(pool.GetBlockCount(), 0u);
    EXPECT_EQ(pool.GetFreeCount(), 0u);
}

// Meshes naming the same lights in the same order with the same flag share one record; another order or
// another flag makes another.
TEST(LightMatSet, EqualValuesShareOneRecord) {
    CLevel level;
    const Ptr<ISceneNode> a = Node("a");
    const Ptr<ISceneNode> b = Node("b");
    TGameDataLightMat* ab = level.FindOrAddLightMat(LightMat({a.get(), b.get()}));
    EXPECT_EQ(level.FindOrAddLightMat(LightMat({a.get(), b.get()})), ab);
    EXPECT_EQ(ab->lights, (std::vector<ISceneNode*>{a.get(), b.get()}));
    EXPECT_EQ(ab->mode, 1);
    TGameDataLightMat* ba = level.FindOrAddLightMat(LightMat({b.get(), a.get()}));
    EXPECT_NE(ba, ab);
    TGameDataLightMat* flagged = level.FindOrAddLightMat(LightMat({a.get(), b.get()}, TGameData::LIGHT_LINK_KEY));
    EXPECT_NE(flagged, ab);
    EXPECT_NE(flagged, ba);
    EXPECT_EQ(level.FindOrAddLightMat(LightMat({b.get(), a.get()})), ba);
}

// The order: fewer lights first, then the lights from the last index back by their nodes' creation order
// (not their addresses, which change from run to run), then the flags as signed.
TEST(LightMatSet, TheOrderComparesCountsThenLastLightsThenFlags) {
    // The second node most likely takes the place the released one left, below the first.
    Ptr<ISceneNode> released = Node("released");
    const Ptr<ISceneNode> first = Node("made first");
    released = nullptr;
    const Ptr<ISceneNode> second = Node("made second");
    ISceneNode* low = first.get();
    ISceneNode* high = second.get();
    struct Case {
        const char* name;
        TGameDataLightMat a;
        TGameDataLightMat b;
    };
    const Case cases[] = {
        {"fewer lights", LightMat({high}), LightMat({low, low})},
        {"the last light decides", LightMat({high, low}), LightMat({low, high})},
        {"negative flags first", LightMat({low}, 0x80000000u), LightMat({low}, 1)},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.a < c.b) << c.name;
        EXPECT_FALSE(c.b < c.a) << c.name;
    }
}

// The level's pool holds 20 nodes, one of them the sentinel: 19 distinct values fit, the 20th adds a block of
// 10. Every value stays findable as the tree rebalances.
TEST(LightMatSet, TheTwentiethDistinctValueAddsAThirdBlock) {
    CLevel level;
    std::vector<Ptr<ISceneNode>> lights;
    std::vector<TGameDataLightMat*> records;
    for (int i = 0; i < 25; ++i) {
        lights.push_back(Node("light"));
        records.push_back(level.FindOrAddLightMat(LightMat({lights.back().get()})));
        EXPECT_EQ(level.GetLightMatSet().GetPool().GetBlockCount(), i < 19 ? 2u : 3u) << i;
    }
    for (int i = 0; i < 25; ++i) {
        EXPECT_EQ(level.FindOrAddLightMat(LightMat({lights[i].get()})), records[i]) << i;
    }
    EXPECT_FALSE(level.GetLightMatSet().WasInserted());
    // An AA tree of 25 values is at most 2 log2(26) levels deep.
    int depth = 0;
    const auto* nil = level.GetLightMatSet().GetNil();
    for (const auto* node = level.GetLightMatSet().GetRoot(); node != nil; node = node->left) {
        ++depth;
    }
    EXPECT_LE(depth, 9);
}

// Lights are found by their own name or their parent's; marking a light that has a record only sets bit 4,
// marking one without makes a plain record; an unmarked light gets none.
TEST(LightRegistry, LightsAreFoundByTheirOrTheirParentsName) {
    CLevel level;
    const Ptr<ISceneNode> parent = Node("lamp_pivot");
    const Ptr<ISceneNode> lamp = Node("lamp_light");
    parent->addChild(lamp);
    const Ptr<ISceneNode> torch = Node("torch");
    TGameData* torchRecord = level.CreateGameData();
    torchRecord->flags = TGameData::LIGHT_LINK_KEY;
    torch->setGameData(torchRecord);
    const Ptr<ISceneNode> plain = Node("plain");

    level.RegisterLight(lamp, true);
    level.RegisterLight(torch, true);
    level.RegisterLight(plain, false);
    level.RegisterLight(nullptr, true);
    ASSERT_EQ(level.GetLightNodes().size(), 3u);
    EXPECT_EQ(level.FindLight("lamp_pivot"), lamp);
    EXPECT_EQ(level.FindLight("lamp_light"), lamp);
    EXPECT_EQ(level.FindLight("torch"), torch);
    EXPECT_EQ(level.FindLight("nothing"), nullptr);
    EXPECT_EQ(level.FindLight(nullptr), nullptr);

    EXPECT_EQ(torch->getGameData(), torchRecord);
    EXPECT_EQ(torchRecord->flags, TGameData::LIGHT_LINK_KEY | TGameData::LEVEL_LIGHT);
    const auto* lampRecord = static_cast<const TGameData*>(lamp->getGameData());
    ASSERT_NE(lampRecord, nullptr);
    EXPECT_EQ(lampRecord->mode, 0);
    EXPECT_EQ(lampRecord->flags, TGameData::LEVEL_LIGHT);
    EXPECT_EQ(plain->getGameData(), nullptr);
}

} // namespace
