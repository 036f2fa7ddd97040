// A save the social web service sends back replaces a save of the game only when it is one: named as a
// save file of the game, no larger than a save, and reading as a save read from the disk does. Anything
// else is refused with a log line, and every save and the login record stay byte for byte as they were.

#include "Data/CDataStream.h"
#include "Game/DownloadedSaveKeeper.h"
#include "SandboxGameFixture.h"
#include "Save/SaveFileContainer.h"
#include "social/KelvoBridge.h"
#include "social/KelvoTransferTexts.h"

#include <filesystem>
#include <string>
#include <vector>

namespace gametest {
namespace {

class DownloadedSaveKeeperTest : public SandboxGameTest {
protected:
    // The sealed container of a statistics save holding the words, as the game writes it.
    std::string SealedStatistics(std::vector<int32_t> words) {
        CDataStream stream(64);
        for (const int32_t word : words) {
            stream.WriteInt(word);
        }
        EXPECT_TRUE(WriteSaveFile("../Documents/sealed.tmp.dat", CGame::kStatisticsFormat, stream));
        const std::string sealed = ReadDocument("sealed.tmp.dat");
        std::filesystem::remove(sandbox.Documents() / "sealed.tmp.dat");
        return sealed;
    }
    // Every file of Documents with its bytes.
    std::vector<std::pair<std::string, std::string>> Documents() const {
        std::vector<std::pair<std::string, std::string>> files;
        for (const auto& entry : std::filesystem::directory_iterator(sandbox.Documents())) {
            files.emplace_back(entry.path().filename().string(), ReadDocument(entry.path().filename().string()));
        }
        std::sort(files.begin(), files.end());
        return files;
    }
    bool Download(const std::string& name, const std::string& bytes) {
        KelvoBridge& bridge = KelvoStateKELVO::Obtain();
        bridge.RequestDownload(name.c_str());
        const std::vector<uint8_t> data(bytes.begin(), bytes.end());
        return bridge.SaveDownloadedValue(kelvo::EncodeStoreValue(data));
    }
};

TEST_F(DownloadedSaveKeeperTest, OnlyASealedSaveOfTheGameReplacesItsFile) {
    InstallDownloadedSaveKeeper();
    const std::string kept = SealedStatistics({1, 2, 3});
    sandbox.Write("Documents/a5.dat", kept);
    sandbox.Write("Documents/profile.sav", std::string("a login record\0", 15));
    sandbox.Write("Documents/a1.dat", "the profile save");
    const auto before = Documents();
    std::string sealed = SealedStatistics({7, 8, 9});
    std::string resealed = sealed;
    resealed[12] = static_cast<char>(resealed[12] ^ 0x40);
    // A whole save with bytes after it: read alone it is a save, but no save is that large.
    std::string huge = sealed;
    huge.resize(kMaxDownloadedSaveBytes + 1, '\0');

    const struct {
        const char* what;
        std::string name;
        std::string bytes;
        const char* logged;
    } refused[] = {
        {"not a save", "a5.dat", "plain text, no container", "the downloaded save a5.dat is refused: "},
        {"a changed byte", "a5.dat", resealed, "its seal does not match its content"},
        {"another save's format", "a1.dat", sealed, "the downloaded save a1.dat is refused: it holds another format"},
        {"more than a save holds", "a5.dat", huge, "is more than a save holds"},
        {"the login record", "profile.sav", sealed, "profile.sav is refused: it names no save of the game"},
        {"a path in its name", "../Documents/a5.dat", sealed, "is no plain file name"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        bool kept = true;
        const std::string log = LogOf([&] { kept = Download(c.name, c.bytes); });
        EXPECT_FALSE(kept);
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        EXPECT_EQ(Documents(), before);
    }

    ASSERT_TRUE(Download("A5.DAT", sealed));
    EXPECT_EQ(ReadDocument("a5.dat"), sealed);
    EXPECT_FALSE(std::filesystem::exists(sandbox.Documents() / "a5.dat.tmp"));
}

TEST_F(DownloadedSaveKeeperTest, WithoutTheGamesCheckNoDownloadIsKept) {
    KelvoBridge::SetDownloadedSaveKeeper(nullptr);
    const std::string sealed = SealedStatistics({4});
    bool kept = true;
    const std::string log = LogOf([&] { kept = Download("a5.dat", sealed); });
    EXPECT_FALSE(kept);
    EXPECT_NE(log.find("no save check is installed"), std::string::npos) << log;
    EXPECT_FALSE(DocumentExists("a5.dat"));
}

} // namespace
} // namespace gametest
