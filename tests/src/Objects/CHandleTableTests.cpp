// The handle table: what holders keep of objects and effects, stale once the item went back or away.
#include "Objects/CHandleTable.h"

#include "Objects/CGameObject.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(CHandleTableTest, AHandleFindsItsItemUntilTheSlotIsRenewedOrFreed) {
    CHandleTable table;
    int item = 0;
    const uint32_t slot = table.Add(&item, EHandleKind::GameObject);
    ASSERT_NE(slot, 0u);
    const uint64_t handle = table.GetHandle(slot);
    EXPECT_EQ(table.Find(handle, EHandleKind::GameObject), &item);
    EXPECT_EQ(table.Find(handle, EHandleKind::Effect), nullptr) << "an item of another kind";

    table.Renew(slot);
    EXPECT_EQ(table.Find(handle, EHandleKind::GameObject), nullptr);
    const uint64_t renewed = table.GetHandle(slot);
    EXPECT_EQ(table.Find(renewed, EHandleKind::GameObject), &item);

    table.Remove(slot);
    EXPECT_EQ(table.Find(renewed, EHandleKind::GameObject), nullptr);
    EXPECT_EQ(table.GetHandle(slot), 0u);
    EXPECT_EQ(table.GetLiveCount(), 0u);

    // The slot serves the next item with a generation of its own.
    int next = 0;
    EXPECT_EQ(table.Add(&next, EHandleKind::GameObject), slot);
    EXPECT_EQ(table.Find(renewed, EHandleKind::GameObject), nullptr);
    EXPECT_EQ(table.Find(table.GetHandle(slot), EHandleKind::GameObject), &next);
}

TEST(CHandleTableTest, ForgedNumbersFindNothing) {
    CHandleTable table;
    int item = 0;
    const uint32_t slot = table.Add(&item, EHandleKind::Effect);
    table.Renew(slot);
    const uint64_t handle = table.GetHandle(slot);
    const uint64_t forged[] = {
        0,                                                // no handle
        slot,                                             // the slot's earlier generation
        (uint64_t{7} << CHandleTable::kIndexBits) | slot, // a later one
        handle + 1,                                       // a slot never handed out
        CHandleTable::kIndexMask,                         // the last index
        (uint64_t{1} << 53) | slot,                       // past what a script number holds
        ~uint64_t{0},
    };
    for (const uint64_t number : forged) {
        EXPECT_EQ(table.Find(number, EHandleKind::Effect), nullptr) << number;
    }
    EXPECT_EQ(table.Find(handle, EHandleKind::Effect), &item);
    EXPECT_LT(handle, uint64_t{1} << 53);
}

TEST(CHandleTableTest, GameObjectsAreFoundThroughTheProgramTableUntilDestroyed) {
    ObjectHandle kept;
    {
        CGameObject object(1);
        kept = object.GetHandle();
        EXPECT_EQ(kept.Get(), &object);
        EXPECT_EQ(ObjectHandle::FromNumber(kept.ToNumber()).Get(), &object);
        EXPECT_EQ(EffectHandle::FromNumber(kept.ToNumber()).Get(), nullptr);
        object.MarkPoolFree();
        EXPECT_EQ(kept.Get(), nullptr) << "back in a pool";
        kept = object.GetHandle();
    }
    EXPECT_EQ(kept.Get(), nullptr) << "destroyed";
}

} // namespace
