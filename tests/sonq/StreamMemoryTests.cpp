#include "sonq/src/StreamMemory.h"

#include "sonq/src/SonqMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using sonq::StreamMemory;
using sonq::StreamMemoryParams;

const uint8_t kTenBytes[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

TEST(StreamMemory, CopiesAdoptsOrBorrowsTheCallersBytes) {
    // A copy owns bytes of its own.
    StreamMemoryParams copy{kTenBytes, 10, 1, 0};
    StreamMemory copied(&copy);
    ASSERT_NE(copied.GetData(), nullptr);
    EXPECT_NE(copied.GetData(), kTenBytes);
    EXPECT_EQ(copied.GetData()[9], 9);

    // Adopted (with or without the copy flag): the caller's engine block, freed with the stream.
    auto* block = static_cast<uint8_t*>(SonqAlloc(10, vantor::memory::EMH_DEFAULT));
    StreamMemoryParams adopt{block, 10, 1, 1};
    sonq::Stream* adopted = sonq::MemoryStreamFactory(&adopt);
    ASSERT_NE(adopted, nullptr);
    EXPECT_EQ(static_cast<StreamMemory*>(adopted)->GetData(), block);
    EXPECT_FALSE(adopted->IsFileBacked());
    sonq::Delete(adopted);

    // Nothing to read: no cursor.
    StreamMemory empty(nullptr);
    EXPECT_EQ(empty.GetSize(), 0);
    EXPECT_EQ(empty.CreateCursor(), nullptr);
    StreamMemoryParams none{kTenBytes, 0, 1, 0};
    EXPECT_EQ(StreamMemory(&none).CreateCursor(), nullptr);
    empty.DestroyCursor(nullptr);
}

} // namespace
