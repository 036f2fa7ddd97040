/*
 * Exercises what the bridge keeps on disk and in memory: the login record, the trophy record, the
 * requested transfer, the one instance per build and the service loop's stop. Most tests save
 * through the bridge, then read or alter the raw file in a temporary sandbox and load it again, so
 * the byte layout is checked as well as the round trip. The bridges live as long as the process,
 * while the fixture gives each of its tests a new sandbox. What a test sets on a bridge therefore
 * outlasts it, but its files do not.
 */
#include "social/KelvoBridge.h"
#include "social/ProfileRecord.h"

#include "bkf/DebugOutput.h"
#include "platform/app/InstallKey.h"
#include "platform/app/NSBundle.h"
#include "tests/support/TempSandbox.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

// Points the process-wide sandbox directory at a new temporary folder and turns debug output on,
// because several tests search the captured log for the bridge's lines.
class KelvoBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::app::NSBundle::setSandboxDirectory(sandbox.Root().string());
        wasEnabled = bkf::SetDebugOutputEnabled(true);
    }
    void TearDown() override {
        // The former setting comes back, and the directory is unset while the sandbox member still
        // exists, as TearDown runs before the fixture is destroyed.
        bkf::SetDebugOutputEnabled(wasEnabled);
        platform::app::NSBundle::setSandboxDirectory("");
    }
    // Returns the phone build's bridge, the same object on every call and in every test.
    KelvoBridge& Bridge() { return KelvoStateKELVO::Obtain(); }

    tests::TempSandbox sandbox;
    bool wasEnabled = false;
};

TEST_F(KelvoBridgeTest, TheLoginComesBackCutToTheBuffersAndThePasswordOnlyWhenKept) {
    char name[KelvoBridge::kLoginFieldBytes];
    char password[KelvoBridge::kLoginFieldBytes];
    std::memset(name, 'x', sizeof(name));
    // With no file the read fails and must not write: the 'x' put in beforehand is still there.
    EXPECT_FALSE(Bridge().ReadUserInfo(name, sizeof(name), password, sizeof(password))) << "nothing stored yet";
    EXPECT_EQ(name[0], 'x');

    // The size is passed for both buffers and includes the terminator: 17 leaves 16 characters, so
    // "twenty-character-nam" becomes "twenty-character", and 4 leaves "sol" and "sec".
    const struct {
        bool stayLoggedIn;
        const char* name;
        const char* password;
        std::size_t bufferSize;
        const char* expectedName;
        const char* expectedPassword;
    } cases[] = {
        {true, "soldier", "secret", 17, "soldier", "secret"},
        {false, "soldier", "secret", 17, "soldier", ""},
        {true, "soldier", "", 17, "soldier", ""},
        // The longest name and password the game takes are kept whole, longer ones cut to them.
        {true, "sixteen-char-nam", "0123456789abcdef", 17, "sixteen-char-nam", "0123456789abcdef"},
        {true, "twenty-character-nam", "0123456789abcdefXYZ", 17, "twenty-character", "0123456789abcdef"},
        {true, "soldier", "secret", 4, "sol", "sec"},
        {true, "", "", 17, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "/" + c.password);
        ASSERT_TRUE(Bridge().SaveUserInfo(c.stayLoggedIn, c.name, c.password));
        // Both buffers are filled again for each case, so text left by the case before cannot pass
        // for a result. The second case, for one, has to write an empty password over the filler.
        std::memset(name, 'x', sizeof(name));
        std::memset(password, 'x', sizeof(password));
        ASSERT_TRUE(Bridge().ReadUserInfo(name, c.bufferSize, password, c.bufferSize));
        EXPECT_STREQ(name, c.expectedName);
        EXPECT_STREQ(password, c.expectedPassword);
    }
}

TEST_F(KelvoBridgeTest, AMissingBufferOrAnEmptyOneIsRefusedAndLeftUntouched) {
    // A valid login is stored first, so the refusals below can come only from the arguments.
    ASSERT_TRUE(Bridge().SaveUserInfo(true, "soldier", "secret"));
    char name[16];
    char password[16];
    std::memset(name, 'x', sizeof(name));
    std::memset(password, 'x', sizeof(password));
    // One unusable buffer refuses the whole call: the arguments are checked before either buffer
    // is written, and the good one keeps its 16 filler bytes too.
    EXPECT_FALSE(Bridge().ReadUserInfo(name, 0, password, sizeof(password)));
    EXPECT_FALSE(Bridge().ReadUserInfo(name, sizeof(name), password, 0));
    EXPECT_FALSE(Bridge().ReadUserInfo(nullptr, sizeof(name), password, sizeof(password)));
    EXPECT_EQ(std::string(name, sizeof(name)), std::string(16, 'x'));
    EXPECT_EQ(std::string(password, sizeof(password)), std::string(16, 'x'));
}

// The record's layout: header, flag, name field, sealed password; the sealed bytes never hold the
// password in the clear, and no log line shows it.
TEST_F(KelvoBridgeTest, TheProfileKeepsItsLayoutAndThePasswordSealed) {
    // The capture starts before the first save, so the search for the password covers the log of
    // saving, of reading and of the failed read.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(Bridge().SaveUserInfo(true, "soldier", "secret"));
    char name[16];
    char password[16];
    ASSERT_TRUE(Bridge().ReadUserInfo(name, sizeof(name), password, sizeof(password)));
    EXPECT_STREQ(password, "secret");
    // With the file gone the read has to fail, which shows that the login comes from disk each
    // time and not from a copy in memory.
    std::filesystem::remove(sandbox.Documents() / "profile.sav");
    EXPECT_FALSE(Bridge().ReadUserInfo(name, sizeof(name), password, sizeof(password)));
    ASSERT_TRUE(Bridge().SaveUserInfo(true, "soldier", "secret"));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("LoadProfile(), File profile.sav not found"), std::string::npos);
    EXPECT_EQ(log.find("secret"), std::string::npos);

    const std::string record = sandbox.Read("Documents/profile.sav");
    // 31 header bytes, 1 flag, 16 for the name and 44 for the sealed password make 92.
    ASSERT_EQ(record.size(), 92u);
    // The text is 29 characters and two zeros follow. The explicit length 31 is needed, as a
    // string built from the pointer alone would stop at the first zero.
    EXPECT_EQ(record.substr(0, 31), std::string("_Kelvo_Profile_Head_V_0.0.0.2\0\0", 31));
    EXPECT_EQ(record[31], 1);
    EXPECT_EQ(record.substr(32, 16), std::string("soldier") + std::string(9, '\0'));
    EXPECT_EQ(record.find("secret"), std::string::npos);
    EXPECT_NE(record.substr(48, 44), std::string(44, '\0'));
    // Each seal takes a fresh nonce.
    ASSERT_TRUE(Bridge().SaveUserInfo(true, "soldier", "secret"));
    // The login is the same as before, so only the nonce can make the bytes from 48 on differ.
    EXPECT_NE(sandbox.Read("Documents/profile.sav").substr(48), record.substr(48));

    // Not remembered: zeros, and the read clears whatever the buffer held.
    ASSERT_TRUE(Bridge().SaveUserInfo(false, "soldier", "secret"));
    // From the flag on there are 61 bytes: a zero flag, the 7 letters, then 53 zeros, which are 9
    // of name padding and the 44 sealed bytes. The record keeps its full size without a password.
    EXPECT_EQ(sandbox.Read("Documents/profile.sav").substr(31), std::string("\0soldier", 8) + std::string(53, '\0'));
    std::memset(password, 'x', sizeof(password));
    ASSERT_TRUE(Bridge().ReadUserInfo(name, sizeof(name), password, sizeof(password)));
    EXPECT_STREQ(password, "");
}

// A changed byte anywhere in the header, flag, name or sealed bytes loses the password (the record is
// authenticated); the name still reads.
TEST_F(KelvoBridgeTest, AChangedRecordLosesItsPassword) {
    ASSERT_TRUE(Bridge().SaveUserInfo(true, "soldier", "secret"));
    const std::string record = sandbox.Read("Documents/profile.sav");
    // Byte 30 is the second zero after the header text, so the header still matches; 33 is in the
    // name; 50, 70 and 91 are in the sealed part, 91 being the last byte of the record.
    for (const std::size_t at : {std::size_t{30}, std::size_t{33}, std::size_t{50}, std::size_t{70}, std::size_t{91}}) {
        SCOPED_TRACE(at);
        // Each round starts from the untouched record, so exactly one bit differs. At 33 the 'o'
        // of "soldier" becomes 'n', and the read still succeeds but gives no password.
        std::string changed = record;
        changed[at] = static_cast<char>(changed[at] ^ 0x01);
        sandbox.Write("Documents/profile.sav", changed);
        char name[17];
        char password[17];
        std::memset(password, 'x', sizeof(password));
        ASSERT_TRUE(Bridge().ReadUserInfo(name, sizeof(name), password, sizeof(password)));
        EXPECT_STREQ(password, "");
    }
}

// A record of the first layout (64 bytes, the password one AES-128-ECB block under the installation's
// key) opens once and is written anew in the current layout.
TEST_F(KelvoBridgeTest, ARecordOfTheFirstLayoutOpensOnceAndIsSealedAnew) {
    uint8_t key[16];
    // The same installation key that the bridge loads; with another one the block below would not
    // open.
    ASSERT_TRUE(platform::app::LoadInstallKey(key));
    // The 7 letters are followed by 9 zeros, filling the one 16-byte block.
    uint8_t block[16] = {'h', 'u', 'n', 't', 'e', 'r', '2'};
    // Twice the block, since EVP_EncryptUpdate may ask for more room than its input takes.
    uint8_t sealed[32];
    int length = 0;
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    ASSERT_EQ(EVP_EncryptInit_ex(context, EVP_aes_128_ecb(), nullptr, key, nullptr), 1);
    // Without padding the single block is the whole ciphertext, so no final call has to add
    // another.
    EVP_CIPHER_CTX_set_padding(context, 0);
    ASSERT_EQ(EVP_EncryptUpdate(context, sealed, &length, block, 16), 1);
    EVP_CIPHER_CTX_free(context);
    ASSERT_EQ(length, 16);
    // 31 header bytes, the flag, 7 letters with 9 zeros and the 16 sealed bytes add up to 64.
    const std::string old = std::string("_Kelvo_Profile_Head_V_0.0.0.1\0\0", 31) + '\1' + "soldier" +
                            std::string(9, '\0') + std::string(reinterpret_cast<const char*>(sealed), 16);
    ASSERT_EQ(old.size(), 64u);
    sandbox.Write("Documents/profile.sav", old);

    testing::internal::CaptureStdout();
    char name[17];
    char password[17];
    ASSERT_TRUE(Bridge().ReadUserInfo(name, sizeof(name), password, sizeof(password)));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_STREQ(name, "soldier");
    EXPECT_STREQ(password, "hunter2");
    EXPECT_NE(log.find("[social] the login record was sealed anew"), std::string::npos);
    // Reading alone has rewritten the file: it now has the 92-byte layout, and the caller got the
    // password in the same call.
    const std::string resealed = sandbox.Read("Documents/profile.sav");
    ASSERT_EQ(resealed.size(), 92u);
    EXPECT_EQ(resealed.substr(0, 29), "_Kelvo_Profile_Head_V_0.0.0.2");
    EXPECT_EQ(resealed.find("hunter2"), std::string::npos);
    std::memset(password, 'x', sizeof(password));
    ASSERT_TRUE(Bridge().ReadUserInfo(name, sizeof(name), password, sizeof(password)));
    EXPECT_STREQ(password, "hunter2");
    // A second sealing would take a new nonce and change the bytes, so equal files prove that this
    // read wrote nothing.
    EXPECT_EQ(sandbox.Read("Documents/profile.sav"), resealed) << "a record of the current layout stays as it is";
}

// Short files and foreign headers are no login; the buffers keep what they held.
TEST_F(KelvoBridgeTest, AShortRecordOrAnotherHeaderIsRefusedWithTheBuffersUntouched) {
    ASSERT_TRUE(Bridge().SaveUserInfo(true, "soldier", "secret"));
    const std::string record = sandbox.Read("Documents/profile.sav");
    // The cases stand on either side of the checks: 31 bytes end just before the flag, 91 are one
    // short of the current layout, and the last puts an 'x' where the header's first zero belongs.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"31 bytes", record.substr(0, 31)},
        {"empty", std::string()},
        {"cut", record.substr(0, 91)},
        {"other header", "_Kelvo_Profile_Head_V_0.0.0.3" + record.substr(29)},
        {"header text runs on", "_Kelvo_Profile_Head_V_0.0.0.2x" + record.substr(30)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sandbox.Write("Documents/profile.sav", c.bytes);
        char name[16];
        char password[16];
        std::memset(name, 'x', sizeof(name));
        std::memset(password, 'x', sizeof(password));
        EXPECT_FALSE(Bridge().ReadUserInfo(name, sizeof(name), password, sizeof(password)));
        EXPECT_EQ(std::string(name, sizeof(name)), std::string(16, 'x'));
        EXPECT_EQ(std::string(password, sizeof(password)), std::string(16, 'x'));
    }
    // 32 bytes, the first layout's header and the flag, is the shortest record: the missing fields read as
    // empty.
    sandbox.Write("Documents/profile.sav", std::string("_Kelvo_Profile_Head_V_0.0.0.1\0\0\1", 32));
    char name[16];
    char password[16];
    ASSERT_TRUE(Bridge().ReadUserInfo(name, sizeof(name), password, sizeof(password)));
    // The flag says that a password was kept, but the file ends right after it, so both fields
    // come back empty and the read still counts as a success.
    EXPECT_STREQ(name, "");
    EXPECT_STREQ(password, "");
}

// The key stays with the installation: the record copied into another sandbox gives the name, and
// an empty password rather than the bytes the other key opens it to.
TEST_F(KelvoBridgeTest, ARecordCopiedToAnotherSandboxKeepsTheNameAndLosesThePassword) {
    ASSERT_TRUE(Bridge().SaveUserInfo(true, "soldier", "secret"));
    const std::string record = sandbox.Read("Documents/profile.sav");
    // Saving has created the key file, 16 bytes under Library/Preferences. It is apart from the
    // record in Documents, so copying the record does not take the key along.
    EXPECT_EQ(sandbox.Read("Library/Preferences/InstallKey.bin").size(), 16u);

    tests::TempSandbox other;
    other.Write("Documents/profile.sav", record);
    // From here on the bridge reads the other sandbox, with the record but not its key. The
    // directory must be switched back before "other" is destroyed at the end of the test.
    platform::app::NSBundle::setSandboxDirectory(other.Root().string());
    char name[16];
    char password[16];
    std::memset(password, 'x', sizeof(password));
    ASSERT_TRUE(Bridge().ReadUserInfo(name, sizeof(name), password, sizeof(password)));
    EXPECT_STREQ(name, "soldier");
    EXPECT_STREQ(password, "");

    // Back home the same bytes open again.
    platform::app::NSBundle::setSandboxDirectory(sandbox.Root().string());
    // The key follows the current directory; one remembered from the other sandbox would fail
    // here.
    ASSERT_TRUE(Bridge().ReadUserInfo(name, sizeof(name), password, sizeof(password)));
    EXPECT_STREQ(password, "secret");
}

TEST_F(KelvoBridgeTest, TrophiesAreBytesOfAFixedRecordAndNumbersWithoutRoomAreRefused) {
    testing::internal::CaptureStdout();
    EXPECT_TRUE(Bridge().NotifyTrophy(5));
    // Trophy n is byte 19 + n, after 15 header bytes and 4 of 0xff. 1004 falls on byte 1023, the
    // last of the 1024, and 1005 would lie outside.
    EXPECT_TRUE(Bridge().NotifyTrophy(1004));
    EXPECT_FALSE(Bridge().NotifyTrophy(1005));
    EXPECT_FALSE(Bridge().NotifyTrophy(-1));
    std::string record = sandbox.Read("Documents/trophy.sav");
    ASSERT_EQ(record.size(), 1024u);
    EXPECT_EQ(record.substr(0, 15), "_Trophy_Header_");
    EXPECT_EQ(record.substr(15, 4), std::string(4, '\xff'));
    EXPECT_EQ(record[19 + 5], 1);
    EXPECT_EQ(record[19 + 1004], 1);
    // Two set bytes in all: the refused numbers have left no mark in the record.
    EXPECT_EQ(std::count(record.begin() + 19, record.end(), '\1'), 2);

    // A damaged record starts again.
    record[0] = '?';
    sandbox.Write("Documents/trophy.sav", record);
    EXPECT_TRUE(Bridge().NotifyTrophy(7));
    record = sandbox.Read("Documents/trophy.sav");
    // Trophies 5 and 1004 are gone and 7 alone is set, because a header that does not match clears
    // the whole record before the new trophy is entered.
    EXPECT_EQ(std::count(record.begin() + 19, record.end(), '\1'), 1);
    EXPECT_EQ(record[19 + 7], 1);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("[NotifyTrophy] No trophy profile, Create a new profile!"), std::string::npos);
    EXPECT_NE(log.find("[NotifyTrophy] Header check failed! Clear ALL RECORD!"), std::string::npos);
}

TEST_F(KelvoBridgeTest, TransferRequestsKeepTheNameBoundedAndRaiseTheirFlag) {
    Bridge().RequestUpload("save.dat");
    EXPECT_TRUE(Bridge().uploadRequested());
    EXPECT_EQ(Bridge().requestedFileName(), "save.dat");
    const std::string longName(3000, 'n');
    // The one requested name serves both directions, so this replaces "save.dat". An overlong name
    // is cut to 1023 characters and the request still stands.
    Bridge().RequestDownload(longName.c_str());
    EXPECT_TRUE(Bridge().downloadRequested());
    EXPECT_EQ(Bridge().requestedFileName(), std::string(1023, 'n'));
}

// The phone's and the pad's bridges keep one "profile.sav": written from two threads at once, every write
// succeeds and every read finds one whole record, one of the two logins.
TEST_F(KelvoBridgeTest, BothBuildsBridgesWritingTheLoginAtOnceLeaveOneWholeRecord) {
    bkf::SetDebugOutputEnabled(false);
    std::atomic<int> failedWrites{0};
    std::atomic<int> badReads{0};
    // Runs on both threads. Failures are counted in atomics and checked after the joins.
    const auto writeAndRead = [&](KelvoBridge& bridge, const char* login) {
        for (int i = 0; i < 1000; ++i) {
            if (!bridge.SaveUserInfo(true, login, "secret")) {
                ++failedWrites;
            }
            char name[KelvoBridge::kLoginFieldBytes + 1] = {};
            char password[KelvoBridge::kLoginFieldBytes + 1] = {};
            // Either name is right, as the other thread may have saved in between. The password is
            // the same for both, so a record mixed from two writes shows as a failed read or a
            // lost password.
            if (!bridge.ReadUserInfo(name, sizeof name, password, sizeof password) ||
                (std::strcmp(name, "phone") != 0 && std::strcmp(name, "pad") != 0) ||
                std::strcmp(password, "secret") != 0) {
                ++badReads;
            }
        }
    };
    KelvoBridge& phone = KelvoStateKELVO::Obtain();
    KelvoBridge& pad = KelvoStateKELVOIPAD::Obtain();
    // Two separate objects share the file, so a lock held by each bridge for itself would not keep
    // their writes apart.
    ASSERT_NE(&phone, &pad);
    // std::thread copies its arguments; std::ref passes the bridge itself.
    std::thread phoneThread(writeAndRead, std::ref(phone), "phone");
    std::thread padThread(writeAndRead, std::ref(pad), "pad");
    phoneThread.join();
    padThread.join();
    EXPECT_EQ(failedWrites.load(), 0);
    EXPECT_EQ(badReads.load(), 0);
    EXPECT_EQ(sandbox.Read("Documents/profile.sav").size(), kelvo::ProfileRecord::kRecordBytes);
}

TEST(KelvoBridgeSingleton, EveryThreadGetsTheOneBridgeOfItsBuild) {
    // Sized before the threads start and never resized, so each thread writes its own slot without
    // a lock.
    std::vector<KelvoBridge*> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&seen, i] {
            // Even slots take the pad's bridge, odd ones the phone's. The casts give both arms of
            // the choice one pointer type.
            seen[i] = i % 2 == 0 ? static_cast<KelvoBridge*>(&KelvoStateKELVOIPAD::Obtain())
                                 : static_cast<KelvoBridge*>(&KelvoStateKELVO::Obtain());
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (std::size_t i = 0; i < seen.size(); ++i) {
        // Slots 0 and 1 stand for their builds: slot 6 must equal slot 0, slot 7 slot 1.
        EXPECT_EQ(seen[i], seen[i % 2]);
    }
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_EQ(KelvoStateKELVO::Instance(), seen[1]);
}

TEST(KelvoBridgeServiceLoop, AStopEndsTheLoopAndAClearedFlagLetsANewOneRun) {
    KelvoBridge& bridge = KelvoStateKELVO::Obtain();
    for (int round = 0; round < 2; ++round) {
        // The bridge outlives the round, so the earlier stop is still set and would end the new
        // loop at once. It is cleared before the thread starts, so that the clearing cannot wipe
        // out the stop requested below.
        bridge.stopRequested.store(0);
        std::thread loop([&bridge] { bridge.ServiceLoop(); });
        // The stop may arrive before the loop has begun; the flag stays set and still ends it. A
        // loop that cleared the flag on entry could leave the join waiting for ever.
        bridge.RequestStop();
        loop.join();
        EXPECT_EQ(bridge.runningLoops(), 0);
    }
}

} // namespace
