/*
 * Checks how a save travels between the disk and the text the store keeps. A save is written under
 * a cleaned name, RequestUpload names it and UploadValue turns its bytes into Base64; on the way
 * back RequestDownload names the target, and SaveDownloadedValue decodes the text and hands the
 * bytes to the keeper. The first tests pin the helpers by themselves: the name rule, the Base64
 * forms and the splitting of a reply. The later ones drive the bridge in a temporary sandbox,
 * where each request must come before the call that moves the data.
 */
#include "social/KelvoBridge.h"
#include "social/KelvoTransferTexts.h"
#include "social/StoreDataReply.h"

#include "platform/app/NSBundle.h"
#include "tests/support/TempSandbox.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

// The sandbox directory and the keeper are set through static calls and so outlive a single test;
// SetUp installs both and TearDown takes both back.
class KelvoSaveTransferTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::app::NSBundle::setSandboxDirectory(sandbox.Root().string());
        // The game's check of a downloaded save stands aside here: every download is kept as it came.
        KelvoBridge::SetDownloadedSaveKeeper([](const std::string& name, std::string_view bytes) {
            // The view is copied into a vector because SaveFile takes one, and SaveFile's result
            // becomes the keeper's answer.
            return KelvoStateKELVO::Obtain().SaveFile(name.c_str(), std::vector<uint8_t>(bytes.begin(), bytes.end()));
        });
    }
    void TearDown() override {
        // A keeper may refer to locals of a test body, as the one with the asked flag does, so
        // none may stay installed once the test is over.
        KelvoBridge::SetDownloadedSaveKeeper(nullptr);
        platform::app::NSBundle::setSandboxDirectory("");
    }
    KelvoBridge& Bridge() { return KelvoStateKELVO::Obtain(); }

    tests::TempSandbox sandbox;
};

// A nullopt means the name is refused. The two long names fix the limit: 1023 characters are kept,
// 1024 are not. The name with a zero byte is built with its length, since a plain literal would
// end at the zero.
TEST(KelvoTransferTexts, OnlyPlainNamesAreKeptAndTheyAreLowerCased) {
    const struct {
        std::string page;
        std::optional<std::string> kept;
    } cases[] = {
        {"Save1.DAT", "save1.dat"},
        {"slot_2.sav", "slot_2.sav"},
        {"../a7.dat", std::nullopt},
        {"a/b", std::nullopt},
        {"a\\b", std::nullopt},
        {"..", std::nullopt},
        {".", std::nullopt},
        {"", std::nullopt},
        {std::string("a\nb"), std::nullopt},
        {std::string("a\0b", 3), std::nullopt},
        {std::string(1024, 'n'), std::nullopt},
        {std::string(1023, 'N'), std::string(1023, 'n')},
    };
    for (const auto& c : cases) {
        // Cut to 16 characters so that the very long names don't flood a failure message.
        SCOPED_TRACE(c.page.substr(0, 16));
        EXPECT_EQ(kelvo::SaveFileName(c.page), c.kept);
    }
}

// Pinned against OpenSSL's encoder; the photo text is a quote and the Base64, no closing quote.
TEST(KelvoTransferTexts, StoreValuesAndThePhotoAreStandardBase64) {
    // Prefixes of 0 to 7 bytes cover each remainder of a division by three, so all the padding
    // forms occur, and the zeros show that no length is taken from a terminator.
    std::vector<uint8_t> bytes = {0, 1, 2, 0, 0xFF, 0xFE, 0};
    for (std::size_t length = 0; length <= bytes.size(); ++length) {
        const std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
        // Four characters for each started group of three, plus one for the terminator
        // EVP_EncodeBlock writes. For 4 bytes that is 4 * 2 + 1 = 9, and the resize to the
        // returned count leaves 8.
        std::string expected(4 * ((length + 2) / 3) + 1, '\0');
        expected.resize(static_cast<std::size_t>(
            EVP_EncodeBlock(reinterpret_cast<unsigned char*>(expected.data()), part.data(), static_cast<int>(length))));
        EXPECT_EQ(kelvo::EncodeStoreValue(part), expected);
        EXPECT_EQ(kelvo::EncodePhoto(part.data(), length), "\"" + expected);
        std::vector<uint8_t> decoded;
        ASSERT_TRUE(kelvo::DecodeStoreValue(expected, decoded));
        EXPECT_EQ(decoded, part);
    }
    // A null pointer is accepted when the length is zero, and the opening quote still comes out.
    EXPECT_EQ(kelvo::EncodePhoto(nullptr, 0), "\"");
    EXPECT_EQ(kelvo::EncodeStoreValue({'M', 'a', 'n'}), "TWFu");

    std::vector<uint8_t> decoded;
    // In turn: an incomplete group, padding before a character, a character outside the alphabet,
    // padding alone, a trailing newline and three padding signs.
    for (const char* bad : {"TWF", "TW=u", "T*Fu", "====", "TWFu\n", "T==="}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(kelvo::DecodeStoreValue(bad, decoded));
    }
}

// Fields are parted by bars and the closing bar is optional. After a leading n field come the
// owner and then the data; an owner is cut to 15 characters, and fields that are absent read as
// empty.
TEST(KelvoStoreDataReply, AnOwnerFieldComesBeforeTheDataOtherwiseTheFirstFieldIsTheData) {
    const struct {
        const char* text;
        const char* owner;
        const char* data;
    } cases[] = {
        {"TWFu|", "", "TWFu"},
        {"TWFu", "", "TWFu"},
        {"n|soldier|TWFu|", "soldier", "TWFu"},
        {"n|a-very-long-owner-name|TWFu", "a-very-long-own", "TWFu"},
        {"n|", "", ""},
        {"n", "", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const kelvo::StoreDataReply reply = kelvo::ReadStoreDataReply(c.text);
        EXPECT_EQ(reply.owner, c.owner);
        EXPECT_EQ(reply.data, c.data);
    }
}

// 1,000 random bytes with zeros among them go up and come down equal, under the lower-cased name.
TEST_F(KelvoSaveTransferTest, ABinarySaveRoundTripsThroughTheStoreValue) {
    // The fixed seed gives the same bytes in each run, so a failure can be repeated.
    std::mt19937 random(282);
    std::vector<uint8_t> save(1000);
    for (uint8_t& byte : save) {
        byte = static_cast<uint8_t>(random() % 4 == 0 ? 0 : random());
    }
    ASSERT_TRUE(Bridge().SaveFile("Save1.DAT", save));
    EXPECT_TRUE(std::filesystem::exists(sandbox.Documents() / "save1.dat"));

    // The three spellings of the name used here all fold to save1.dat, so the request finds the
    // file written above.
    Bridge().RequestUpload("SAVE1.dat");
    std::string value;
    ASSERT_TRUE(Bridge().UploadValue(value));
    EXPECT_EQ(value.find('\0'), std::string::npos);

    // With the local file gone, the bytes read back can come only from the download.
    std::filesystem::remove(sandbox.Documents() / "save1.dat");
    Bridge().RequestDownload("save1.DAT");
    ASSERT_TRUE(Bridge().SaveDownloadedValue(value));
    std::vector<uint8_t> back;
    ASSERT_TRUE(Bridge().LoadFile("save1.dat", back));
    EXPECT_EQ(back, save);
}

TEST_F(KelvoSaveTransferTest, NamesLeavingDocumentsAndEmptyOrDamagedDataAreRefused) {
    const std::vector<uint8_t> data = {1, 2, 3};
    EXPECT_FALSE(Bridge().SaveFile("../a7.dat", data));
    EXPECT_FALSE(Bridge().SaveFile("a/b", data));
    EXPECT_FALSE(std::filesystem::exists(sandbox.Root() / "a7.dat"));
    EXPECT_FALSE(Bridge().SaveFile("empty.dat", {}));
    EXPECT_FALSE(std::filesystem::exists(sandbox.Documents() / "empty.dat"));

    sandbox.Write("secret.txt", "outside");
    std::vector<uint8_t> bytes;
    // The request itself reports nothing here; the refusal shows when UploadValue is asked for the
    // text.
    Bridge().RequestUpload("../secret.txt");
    std::string value;
    EXPECT_FALSE(Bridge().UploadValue(value));
    EXPECT_FALSE(Bridge().LoadFile("missing.dat", bytes));

    // A damaged download leaves the save on the disk as it was.
    ASSERT_TRUE(Bridge().SaveFile("kept.dat", data));
    Bridge().RequestDownload("kept.dat");
    EXPECT_FALSE(Bridge().SaveDownloadedValue("not base64!"));
    ASSERT_TRUE(Bridge().LoadFile("kept.dat", bytes));
    EXPECT_EQ(bytes, data);
    // A download under a name with a path never reaches the keeper.
    bool asked = false;
    // This keeper would accept whatever it is given, and the value below is valid Base64, so the
    // false result can come only from the name.
    KelvoBridge::SetDownloadedSaveKeeper([&](const std::string&, std::string_view) { return asked = true; });
    Bridge().RequestDownload("../kept.dat");
    EXPECT_FALSE(Bridge().SaveDownloadedValue(kelvo::EncodeStoreValue(data)));
    EXPECT_FALSE(asked);
}

} // namespace
