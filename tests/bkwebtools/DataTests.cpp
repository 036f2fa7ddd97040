/*
 * Checks four building blocks that do not depend on one another here: a byte buffer that grows in
 * steps, the splitting of HTTP header lines, a file stream and a thread. A header line is first
 * trimmed to a view of the received bytes and then split into name and value, so those bytes must
 * stay alive in between. The stream test works on a file in a temporary sandbox, and the thread
 * test joins before it reads what the thread stored.
 */
#include "bkwebtools/source/HeaderLine.h"
#include "bkwebtools/source/IOStream.h"
#include "bkwebtools/source/MutableData.h"
#include "bkwebtools/source/Thread.h"
#include "tests/support/TempSandbox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace {

TEST(MutableData, GrowsByItsGranularity) {
    struct Case {
        unsigned granularity;
        unsigned effective;
        unsigned bytes;
        unsigned capacity;
    };
    // The granularity is raised first: 0 and 3 become 4, and 17 becomes 32. The capacity is then
    // the size rounded up to a multiple of it, so 20 bytes in steps of 16 take 32, while exactly
    // 16 stay at 16.
    const Case cases[] = {
        {16, 16, 20, 32}, {16, 16, 16, 16}, {0, 4, 5, 8}, {17, 32, 1, 32}, {3, 4, 4, 4},
    };
    const std::string source(64, 'x');
    for (const Case& c : cases) {
        bkwt::MutableData data(c.granularity);
        EXPECT_EQ(data.GetGranularity(), c.effective);
        ASSERT_TRUE(data.Append(source.data(), c.bytes));
        EXPECT_EQ(data.GetSize(), c.bytes);
        EXPECT_EQ(data.GetCapacity(), c.capacity) << c.granularity << " " << c.bytes;
    }
}

TEST(MutableData, AppendsKeepBytesAndResizeKeepsStorage) {
    bkwt::MutableData data(16);
    EXPECT_FALSE(data.Append(nullptr, 3));
    EXPECT_FALSE(data.Append("abc", 0));
    ASSERT_TRUE(data.Append("hello ", 6));
    // 6 and 28 bytes make 34, which needs three steps of 16, a capacity of 48. The first 6 bytes
    // have to survive that growth.
    ASSERT_TRUE(data.Append("world, and more than sixteen", 28));
    const uint8_t* bytes = nullptr;
    unsigned size = 0;
    ASSERT_TRUE(data.GetData(bytes, size));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), size), "hello world, and more than sixteen");
    EXPECT_TRUE(data.Resize(0));
    EXPECT_EQ(data.GetSize(), 0u);
    EXPECT_EQ(data.GetCapacity(), 48u);
    // The size is 0 here, so the sum itself still fits 32 bits; rounding it up to a multiple of 16
    // is what would wrap to 0. The refusal must come before any copying, as the source has only
    // two bytes.
    EXPECT_FALSE(data.Append("x", 0xFFFFFFFFu)) << "a size that would wrap is refused";
}

TEST(HeaderLine, TrimsAndSplitsWithinTheLength) {
    struct Case {
        std::string raw;
        bool split;
        std::string name;
        std::string value;
    };
    // Colons and blanks ahead of the value are skipped, but a colon inside it stays: "X: :: a: b"
    // gives "a: b". A line without a colon or without a value does not split.
    const Case cases[] = {
        {"Name  : v\r\n", true, "Name", "v"},
        {"Content-Type: text/plain\r\n", true, "Content-Type", "text/plain"},
        {"X: :: a: b  \r\n", true, "X", "a: b"},
        {"HTTP/1.1 200 OK\r\n", false, "", ""},
        {"\r\n", false, "", ""},
        {"Empty:   \r\n", false, "", ""},
    };
    for (const Case& c : cases) {
        std::string name;
        std::string value;
        const std::string_view line = bkwt::TrimHeaderLine(c.raw);
        EXPECT_EQ(bkwt::SplitHeaderLine(line, name, value), c.split) << c.raw;
        if (c.split) {
            EXPECT_EQ(name, c.name);
            EXPECT_EQ(value, c.value);
        }
    }
    // The bytes handed over end at their length: what lies behind is never read.
    const char buffer[] = "Key: value and more";
    std::string name;
    std::string value;
    // Ten characters are just "Key: value". A view has no terminating zero, so the length alone
    // marks the end.
    ASSERT_TRUE(bkwt::SplitHeaderLine(bkwt::TrimHeaderLine(std::string_view(buffer, 10)), name, value));
    EXPECT_EQ(value, "value");
    EXPECT_TRUE(bkwt::StartsHeaderBlock("HTTP/2 301"));
    EXPECT_FALSE(bkwt::StartsHeaderBlock("Location: /b"));
}

TEST(WebToolsFileStream, WritesReadsAndSeeksWithItsOwnOrigins) {
    tests::TempSandbox sandbox;
    const std::string path = (sandbox.Temp() / "stream.bin").string();
    bkwt::IOStream stream;
    EXPECT_FALSE(stream.Open(nullptr, bkwt::IOStream::kWrite));
    EXPECT_EQ(stream.Tell(), -1);
    // A stream that is not open answers -1 to both calls.
    EXPECT_EQ(stream.Seek(0, bkwt::IOStream::kFromStart), -1);
    ASSERT_TRUE(stream.Open(path.c_str(), bkwt::IOStream::kWrite | bkwt::IOStream::kSavePath));
    EXPECT_EQ(stream.Write("0123456789", 10), 10);
    EXPECT_TRUE(stream.Close());
    EXPECT_FALSE(stream.Close());

    ASSERT_TRUE(stream.Open(path.c_str(), bkwt::IOStream::kRead));
    EXPECT_EQ(stream.GetSize(), 10);
    char bytes[4] = {};
    // Seek returns 0 for success and not the new position. Three back from the end of 10 bytes is
    // position 7, so the read gives "789".
    EXPECT_EQ(stream.Seek(-3, bkwt::IOStream::kFromEnd), 0);
    EXPECT_EQ(stream.Read(bytes, 3), 3);
    EXPECT_EQ(std::string(bytes, 3), "789");
    EXPECT_EQ(stream.Seek(0, bkwt::IOStream::kFromStart), 0);
    EXPECT_EQ(stream.Tell(), 0);
    EXPECT_EQ(stream.Seek(2, bkwt::IOStream::kFromCurrent), 0);
    EXPECT_EQ(stream.Read(bytes, 1), 1);
    EXPECT_EQ(bytes[0], '2');
    // 7 is none of the stream's origins, so the call fails.
    EXPECT_EQ(stream.Seek(0, 7), -1);
    EXPECT_TRUE(stream.IsFileStream());
}

TEST(WebToolsThread, RunsWithPointerArgumentsAndEndsCreated) {
    struct Run {
        // The body has to be a plain function, which a static member is. It stores its second
        // argument in the atomic that the first points to.
        static void Body(void* first, void* second) { static_cast<std::atomic<void*>*>(first)->store(second); }
    };
    std::atomic<void*> seen{nullptr};
    int marker = 0;
    bkwt::Thread thread(&Run::Body, &seen, &marker, "Worker");
    EXPECT_EQ(thread.GetState(), bkwt::Thread::kCreated);
    EXPECT_STREQ(thread.GetName(), "Worker");
    EXPECT_EQ(thread.Start(1), bkwt::Thread::kRunning);
    thread.Join();
    EXPECT_EQ(seen.load(), &marker) << "a 64-bit pointer arrives whole";
    // The state after Join is the same as before Start, so it cannot tell a finished thread from
    // one that never ran.
    EXPECT_EQ(thread.GetState(), bkwt::Thread::kCreated);

    struct Level {
        int level;
        int priority;
    };
    // With 1, 10 and 30 as lowest, normal and highest priority, level 1 is halfway below normal,
    // (1 + 10) / 2 = 5, and level 3 halfway above, (10 + 30) / 2 = 20. An unknown level such as 9
    // gets the normal 10.
    for (const Level l : {Level{0, 1}, Level{1, 5}, Level{2, 10}, Level{3, 20}, Level{4, 30}, Level{9, 10}}) {
        EXPECT_EQ(bkwt::Thread::PriorityForLevel(l.level, 1, 10, 30), l.priority) << l.level;
    }
}

} // namespace
