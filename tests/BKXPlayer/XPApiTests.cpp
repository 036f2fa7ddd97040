/*
 * Exercises the small helpers under the online code: text, random numbers, clock, file slots,
 * paths, Base64, threads and the queue lock. Most checks call a function directly with a table of
 * inputs and known results, and Base64 is also compared with OpenSSL. The clock mode, sandbox
 * directory, device settings and file slots are process-wide, so a test that changes them puts
 * them back before it ends. Thread tests wait for a condition through eventually() and not for a
 * fixed time.
 */
#include "BKXPlayer/src/Online/Base64.h"
#include "BKXPlayer/src/Online/Thread.h"
#include "BKXPlayer/src/Online/TrackingQueueLock.h"
#include "BKXPlayer/src/Online/XPApi.h"
#include "platform/app/NSBundle.h"
#include "platform/app/RunLoopClock.h"
#include "platform/device/DeviceSettings.h"
#include "tests/support/Eventually.h"
#include "tests/support/TempSandbox.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(XPApiText, ItoaWritesEveryRadixWithSign) {
    struct Case {
        int value;
        int radix;
        const char* text;
    };
    // Negative numbers are a sign and a magnitude, so -255 is "-FF" and not a two's complement
    // pattern. The smallest int is written as a subtraction because 2147483648 is no int literal,
    // and its magnitude does not fit an int either. Radix 40 has no digits for it and gives an
    // empty text.
    const Case cases[] = {
        {-255, 16, "-FF"},      {0, 10, "0"}, {255, 2, "11111111"}, {35, 36, "Z"}, {-2147483647 - 1, 16, "-80000000"},
        {123456, 10, "123456"}, {7, 40, ""},
    };
    for (const Case& c : cases) {
        // The longest result is 32 binary digits, a sign and the terminator, 34 in all. The
        // leading 'x' shows up if the function leaves the buffer untouched.
        char out[34] = {'x'};
        XP_API_ITOA(c.value, out, c.radix);
        EXPECT_STREQ(out, c.text) << c.value << " radix " << c.radix;
    }
}

TEST(XPApiText, FieldsOfARecordWithAnEmptyMiddleField) {
    struct Case {
        int n;
        const char* field;
        int position;
        const char* dup;
        int dupOffset;
    };
    // "a||c": field 0 "a", field 1 empty, field 2 "c", nothing after.
    const Case cases[] = {
        {0, "a", 0, "a|", 0},
        {1, "", -1, "|", 2},
        {2, "c", 3, "c", 3},
        {5, "", -1, "", -1},
    };
    // In "a||c" the offsets are a 0, separators 1 and 2, c 3. The position is -1 both for the
    // empty field 1 and for the missing field 5, but the duplicate tells them apart: offset 2 with
    // "|" against -1 with nothing. A duplicate keeps the separator that follows its field, so the
    // last one, "c", has none.
    for (const Case& c : cases) {
        char out[16] = {'x'};
        EXPECT_EQ(XP_API_GET_FIELD("a||c", out, c.n, '|'), 0);
        EXPECT_STREQ(out, c.field) << "field " << c.n;
        EXPECT_EQ(XP_API_GET_FIELD_POS("a||c", out, c.n, '|'), c.position) << "field " << c.n;
        // Starts with other text to prove that a missing field empties the string as well.
        std::string dup = "stale";
        EXPECT_EQ(XP_API_GET_FIELD_DUP("a||c", dup, c.n, '|'), c.dupOffset) << "field " << c.n;
        EXPECT_EQ(dup, c.dup) << "field " << c.n;
    }
}

TEST(XPApiText, FieldCopiesStopAtTheBuffer) {
    char out[4] = {};
    XP_API_GET_FIELD("abcdefgh|x", out, 0, '|');
    // Four characters of buffer hold three of the field and the terminator; the rest is dropped
    // without an error.
    EXPECT_STREQ(out, "abc");
}

TEST(XPApiText, SmallTextHelpers) {
    EXPECT_EQ(XP_API_STRLEN(nullptr), 0);
    EXPECT_EQ(XP_API_STRDUP(nullptr), nullptr);
    char* copy = XP_API_STRDUP("Key");
    EXPECT_STREQ(copy, "Key");
    // The copy belongs to the caller and is an array, so it is released with delete[].
    delete[] copy;
    // The last argument chooses the direction: 1 finds the first dot, 0 the last one.
    EXPECT_STREQ(XP_API_STRCHR("a.b.c", '.', 1), ".b.c");
    EXPECT_STREQ(XP_API_STRCHR("a.b.c", '.', 0), ".c");
    char lowered[8] = {};
    XP_API_TOLOWER("AbC-9", lowered);
    EXPECT_STREQ(lowered, "abc-9");
    char padded[] = "  \tvalue ";
    // Spaces and tabs go from the front only; the trailing blank stays.
    EXPECT_STREQ(XP_API_TRIM_LEADING_SPACES(padded), "value ");
    EXPECT_EQ(XP_API_STRICMP("HoSt", "host"), 0);
}

TEST(XPApiRand, SeededDrawsRepeatAndAddTheTextSum) {
    XP_API_SEED_RAND(7);
    const int plain = XP_API_RAND("");
    XP_API_SEED_RAND(7);
    // "\x01\xff" sums to 1 + (-1) = 0 as signed bytes; "ab" adds 195.
    EXPECT_EQ(XP_API_RAND("\x01\xff"), plain);
    // Seeded again before each draw, since a draw moves the generator on and the results could not
    // be compared otherwise. The sum for "ab" is 97 + 98 = 195.
    XP_API_SEED_RAND(7);
    EXPECT_EQ(XP_API_RAND("ab"), plain + 195);
}

TEST(XPApiClock, ReadsTheRunLoopClockInSixtyFourBitMilliseconds) {
    platform::app::RunLoopClock::useVirtualTime(0.0);
    EXPECT_EQ(XP_API_GET_TIME_MS(), 0);
    // Past the 32-bit wrap (about 49.7 days).
    platform::app::RunLoopClock::advance(5'000'000.25);
    EXPECT_EQ(XP_API_GET_TIME_MS(), 5'000'000'250LL);
    platform::app::RunLoopClock::useSystemTime();
}

TEST(XPApiFiles, EightSlotsThenZeroAndSizeRewinds) {
    tests::TempSandbox sandbox;
    const std::string path = sandbox.Write("Documents/data.bin", "0123456789").string();
    std::vector<int> handles;
    for (int i = 0; i < kXPFileSlots; ++i) {
        handles.push_back(XP_API_FILE_OPEN(path.c_str(), "rb"));
        // Handles count from 1, which leaves 0 free to mean that an open failed.
        EXPECT_EQ(handles.back(), i + 1);
    }
    EXPECT_EQ(XP_API_FILE_OPEN(path.c_str(), "rb"), 0) << "a ninth open";
    char buffer[4] = {};
    EXPECT_EQ(XP_API_FILE_READ(buffer, 1, 3, handles[2]), 3u);
    // Three bytes have been read by now. Without the rewind the next read would give "345" instead
    // of "012".
    EXPECT_EQ(XP_API_FILE_SIZE(handles[2]), 10);
    EXPECT_EQ(XP_API_FILE_READ(buffer, 1, 3, handles[2]), 3u);
    EXPECT_STREQ(buffer, "012") << "size leaves the position at the start";
    // Index 4 holds handle 5, and the next open gets that same number back.
    XP_API_FILE_CLOSE(handles[4]);
    EXPECT_EQ(XP_API_FILE_OPEN(path.c_str(), "rb"), 5) << "a closed slot is free again";
    EXPECT_EQ(XP_API_FILE_OPEN((sandbox.Root() / "missing").c_str(), "rb"), 0);
    // Handle 9 lies beyond the eight slots and is answered with -1.
    EXPECT_EQ(XP_API_FILE_SIZE(9), -1);
    // The slots are shared by the whole process, so leaving them open would take them from later
    // tests.
    XP_API_FILE_CLOSE_ALL();
}

// Checks that both path helpers follow the sandbox directory, then that the device information
// comes from the replaceable settings.
TEST(XPApiPaths, DocumentsAndBundleOfTheSandbox) {
    tests::TempSandbox sandbox;
    platform::app::NSBundle::setSandboxDirectory(sandbox.Root().string());
    EXPECT_EQ(XP_API_DOCUMENT_PATH("serverConfig.sav"), (sandbox.Documents() / "serverConfig.sav").string());
    EXPECT_EQ(XP_API_RESOURCE_PATH("oconf.bar"), (sandbox.Bundle() / "oconf.bar").string());
    platform::app::NSBundle::setSandboxDirectory("");
    platform::device::DeviceSettings settings;
    settings.machine = "iPad2,1";
    settings.systemVersion = "5.1";
    platform::device::SetDeviceSettings(settings);
    std::string model;
    std::string version;
    XP_API_GET_DEVICE_INFO(model, version);
    EXPECT_EQ(model, "iPad2,1");
    EXPECT_EQ(version, "5.1");
    platform::device::ResetDeviceSettings();
}

TEST(Base64, KnownVectorsBothWays) {
    // RFC 4648's test vectors.
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(Base64Encode(std::string_view(plain)), encoded);
        const std::vector<uint8_t> decoded = Base64Decode(encoded);
        EXPECT_EQ(std::string(decoded.begin(), decoded.end()), plain);
    }
    // The bits split into 62, 63, 60 and 0, which are '+', '/', '8' and 'A'. This covers the last
    // two characters of the alphabet, which the vectors above do not reach.
    const uint8_t bytes[] = {0xFB, 0xFF, 0x00};
    EXPECT_EQ(Base64Encode(bytes, sizeof bytes), "+/8A");
}

TEST(Base64, AgreesWithOpenSsl) {
    std::vector<uint8_t> bytes(1000);
    // A fixed start makes the bytes the same in every run. The top byte is taken because the low
    // bits of such a generator repeat after short periods.
    uint32_t state = 12345;
    for (uint8_t& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<uint8_t>(state >> 24);
    }
    // The lengths leave remainders of 0, 1 and 2 when divided by 3, so each form of padding
    // occurs: 3 has none, 998 has one '=' and 1000 has two.
    for (const size_t length : {size_t{1}, size_t{2}, size_t{3}, size_t{64}, size_t{998}, size_t{1000}}) {
        // Four characters for every started group of three bytes, plus one for the terminator that
        // EVP_EncodeBlock writes. For 1000 bytes that is 4 * 334 + 1 = 1337. The returned length
        // leaves the terminator out, hence the resize.
        std::string openssl(4 * ((length + 2) / 3) + 1, '\0');
        const int written =
            EVP_EncodeBlock(reinterpret_cast<unsigned char*>(openssl.data()), bytes.data(), static_cast<int>(length));
        openssl.resize(static_cast<size_t>(written));
        EXPECT_EQ(Base64Encode(bytes.data(), length), openssl) << length;
        const std::vector<uint8_t> decoded = Base64Decode(openssl);
        EXPECT_EQ(decoded, std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(length))) << length;
    }
}

TEST(Base64, DecodingStopsAtTheFirstPadding) {
    // The second group alone would decode to "foo", but nothing after the first '=' is read.
    const std::vector<uint8_t> decoded = Base64Decode("Zg==Zm9v");
    EXPECT_EQ(std::string(decoded.begin(), decoded.end()), "f");
}

// Counts its steps; ends its loop after a given number of them, or never when it is negative.
class CountingThread : public Thread {
public:
    explicit CountingThread(int initResult, int stepsBeforeEnd = -1)
        : m_initResult(initResult), m_stepsBeforeEnd(stepsBeforeEnd) {}
    // Stops here and not in the base destructor, because the loop calls overrides of this class
    // and uses its members, which are gone by the time the base is destroyed.
    ~CountingThread() override { Stop(); }
    int Init() override { return m_initResult; }
    // A return of 0 keeps the loop going and -1 ends it. With one step allowed, the first call
    // already returns -1.
    int RunStep() override {
        const int step = ++steps;
        std::this_thread::yield();
        return m_stepsBeforeEnd >= 0 && step >= m_stepsBeforeEnd ? -1 : 0;
    }
    int OnStop() override { return ++stops; }

    // Atomic, because the loop's thread counts while the test's thread reads.
    std::atomic<int> steps{0};
    std::atomic<int> stops{0};

private:
    int m_initResult;
    int m_stepsBeforeEnd;
};

TEST(LibraryThread, StopWithoutStartAndTwiceRunsOnStopOnce) {
    CountingThread never(0);
    EXPECT_EQ(never.Stop(), 0);
    EXPECT_EQ(never.stops, 0) << "a thread never started is not stopped";

    CountingThread looping(0);
    ASSERT_EQ(looping.Start(), 0);
    // More than three steps prove that the loop is really running before it is stopped.
    ASSERT_TRUE(vesk::testing::eventually([&] { return looping.steps > 3; }));
    EXPECT_EQ(looping.Stop(), 0);
    // The second Stop() still returns 0 but does not run OnStop again.
    EXPECT_EQ(looping.Stop(), 0);
    EXPECT_EQ(looping.stops, 1);
}

TEST(LibraryThread, RefusedInitStartsNothingAndAnEndedLoopStillStops) {
    CountingThread refused(-1);
    // The result of Init() is handed back by Start(), and the step count of 0 shows that no loop
    // was begun.
    EXPECT_EQ(refused.Start(), -1);
    EXPECT_EQ(refused.steps, 0);

    CountingThread once(0, 1);
    ASSERT_EQ(once.Start(), 0);
    ASSERT_TRUE(vesk::testing::eventually([&] { return once.steps == 1; }));
    // The loop has ended by itself, yet Stop() is still needed: it succeeds and runs OnStop,
    // exactly once.
    EXPECT_EQ(once.Stop(), 0);
    EXPECT_EQ(once.steps, 1);
    EXPECT_EQ(once.stops, 1);
}

TEST(TrackingQueueLock, ExcludesPushesFromTwoThreads) {
    TrackingQueueLockHandle* lock = TrackingQueueLockCreate();
    std::vector<int> queue;
    // Appending to a vector from two threads at once is a data race that can lose elements or
    // corrupt it, so the lock has to cover the whole push_back.
    auto push = [&](int base) {
        for (int i = 0; i < 1000; ++i) {
            TrackingQueueLock(lock);
            queue.push_back(base + i);
            TrackingQueueUnlock(lock);
        }
    };
    std::thread main(push, 0);
    push(1000);
    // The other thread must be done before the queue is read without the lock and before the lock
    // is destroyed.
    main.join();
    EXPECT_EQ(queue.size(), 2000u);
    TrackingQueueLockDestroy(lock);
}

} // namespace
