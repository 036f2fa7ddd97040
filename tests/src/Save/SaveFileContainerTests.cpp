/*
 * Tests the stored form of a save, which is a format word, a length word L and L bytes of sealed
 * stream, and the promise that a failed write leaves the previous file alone. The fixture's Write
 * and Read go through WriteSaveFile and ReadSaveFile, while Overwrite replaces the file between
 * them so that damage meets the real reader. A file system with a byte budget stands in for the
 * normal one to cut writes short at chosen places.
 */
#include "Data/CDataStream.h"
#include "Save/SaveFileContainer.h"
#include "tests/src/Game/SandboxGameFixture.h"

#include "vantor/io/CBkfWriteFile.h"

#include <cstring>
#include <functional>

namespace gametest {
namespace {

constexpr const char* kSave = "../Documents/test.dat";
constexpr int32_t kFormat = 161;

class SaveFileContainerTest : public SandboxGameTest {
protected:
    // A stream holding the bytes 1, 2, 3 ... n.
    static std::string Payload(int n) {
        std::string bytes;
        for (int i = 0; i < n; ++i) {
            // Starting at 1 keeps zero out of the payload, so zero padding can be told from
            // content. This holds up to n = 255; the next value would wrap to 0.
            bytes.push_back(static_cast<char>(i + 1));
        }
        return bytes;
    }

    bool Write(const std::string& payload, int32_t format = kFormat) {
        CDataStream stream(16);
        stream.WriteBytes(payload.data(), static_cast<int>(payload.size()));
        return WriteSaveFile(kSave, format, stream);
    }

    bool Read(std::string& payload, int32_t format = kFormat) {
        CDataStream stream(16);
        if (!ReadSaveFile(kSave, format, stream)) {
            return false;
        }
        EXPECT_EQ(stream.GetPosition(), 0);
        // Takes the whole stream, padding and check words included: 13 bytes written come back as
        // 24. Callers therefore compare only the leading part.
        payload.assign(stream.GetData(), static_cast<size_t>(stream.GetSize()));
        return true;
    }

    void Overwrite(const std::string& bytes) { sandbox.Write("Documents/test.dat", bytes); }

    // Copies the value in the host's byte order, the same way the tests read the header. Offset 0
    // is the format and offset 4 the length.
    static void SetWord(std::string& file, int offset, uint32_t value) { std::memcpy(file.data() + offset, &value, 4); }
};

TEST_F(SaveFileContainerTest, ASavedStreamReadsBackDeciphered) {
    ASSERT_TRUE(Write(Payload(13)));
    const std::string file = ReadDocument("test.dat");
    // 13 bytes pad to 16, the check words make L 24: the file is 32 bytes.
    ASSERT_EQ(file.size(), 32u);
    uint32_t format = 0;
    uint32_t length = 0;
    std::memcpy(&format, file.data(), 4);
    std::memcpy(&length, file.data() + 4, 4);
    EXPECT_EQ(format, 161u);
    EXPECT_EQ(length, 24u);

    std::string payload;
    ASSERT_TRUE(Read(payload));
    EXPECT_EQ(payload.size(), 24u);
    EXPECT_EQ(payload.substr(0, 13), Payload(13));
    EXPECT_EQ(payload.substr(13, 3), std::string(3, '\0'));
    EXPECT_FALSE(DocumentExists("test.dat.tmp"));
}

TEST_F(SaveFileContainerTest, DamagedOrForeignFilesAreRefused) {
    ASSERT_TRUE(Write(Payload(13)));
    const std::string good = ReadDocument("test.dat");
    struct SCase {
        const char* what;
        std::function<void(std::string&)> damage;
        bool accepted;
    };
    // In the good file the header takes bytes 0 to 7, the padded body 8 to 23 and the check words
    // 24 to 31. A length of 32 would need 40 bytes and one of 25 would need 33, but there are 32.
    // A length of 20 fits and fails only as a partial block. 0xFFFFFFF8 is -8 when signed: a
    // multiple of 8 and below any upper limit, so those two checks alone would let it through.
    const SCase cases[] = {
        {"as written", [](std::string&) {}, true},
        {"bytes after the sealed stream", [](std::string& f) { f += "tail"; }, true},
        {"a flipped bit in the body", [](std::string& f) { f[10] ^= 0x04; }, false},
        {"a flipped bit in the check word", [](std::string& f) { f[8 + 16] ^= 0x80; }, false},
        {"a flipped bit in the format number", [](std::string& f) { f[0] ^= 0x01; }, false},
        {"a length one block beyond the file", [](std::string& f) { SetWord(f, 4, 32); }, false},
        {"a length one byte beyond the file", [](std::string& f) { SetWord(f, 4, 25); }, false},
        {"a length that reads as negative", [](std::string& f) { SetWord(f, 4, 0xFFFFFFF8u); }, false},
        {"a length below one block", [](std::string& f) { SetWord(f, 4, 4); }, false},
        {"a length of 0", [](std::string& f) { SetWord(f, 4, 0); }, false},
        {"a length not a multiple of 8", [](std::string& f) { SetWord(f, 4, 20); }, false},
        {"a file cut inside the length word", [](std::string& f) { f.resize(6); }, false},
        {"a file cut inside the body", [](std::string& f) { f.resize(20); }, false},
    };
    for (const SCase& c : cases) {
        // Each case damages a fresh copy, so the damage of one row does not carry over into the
        // next.
        std::string file = good;
        c.damage(file);
        Overwrite(file);
        std::string payload;
        EXPECT_EQ(Read(payload), c.accepted) << c.what;
    }
}

TEST_F(SaveFileContainerTest, AMissingFileOrAnotherFormatIsRefused) {
    std::string payload;
    EXPECT_FALSE(Read(payload));
    ASSERT_TRUE(Write(Payload(8), 55));
    EXPECT_FALSE(Read(payload, 161));
    // The same file opens under its own format number, which shows that the refusal above came
    // from the mismatch and not from damage.
    EXPECT_TRUE(Read(payload, 55));
}

TEST_F(SaveFileContainerTest, NothingIsWrittenWhileTheLowDiskAlertIsUp) {
    ASSERT_TRUE(Write(Payload(5)));
    const std::string before = ReadDocument("test.dat");
    SetLowMemoryCheckDone(false);
    // EXPECT and not ASSERT: a failure here must not leave the test before the next line sets the
    // flag back.
    EXPECT_FALSE(Write(Payload(9)));
    SetLowMemoryCheckDone(true);
    EXPECT_EQ(ReadDocument("test.dat"), before);
}

TEST_F(SaveFileContainerTest, TheApplicationHearsThatTheSavesChanged) {
    // The save writers below the application (the level catalogue, the weapon upgrades) reach it only
    // through this notice.
    ASSERT_FALSE(game->AreSavesChanged());
    // The flag was clear just before, so this call alone has to account for it being set
    // afterwards.
    NotifySavesChanged();
    EXPECT_TRUE(game->AreSavesChanged());
}

TEST_F(SaveFileContainerTest, AStreamThatCannotBeSealedWritesNoFile) {
    char bytes[8] = {};
    // A stream laid over the test's own array instead of one grown by writing. The failed seal
    // must be reported before the save or its temporary file appears.
    CDataStream view(bytes, sizeof bytes, false);
    EXPECT_FALSE(WriteSaveFile(kSave, kFormat, view));
    EXPECT_FALSE(DocumentExists("test.dat"));
    EXPECT_FALSE(DocumentExists("test.dat.tmp"));
}

// A file system whose write files stop accepting bytes after a budget, as a full disk or a crash would.
class FailingWriteFileSystem : public CGameFileSystem {
public:
    FailingWriteFileSystem(bkf::Fs& fs, int32_t budget) : CGameFileSystem(fs), m_budget(budget) {}

    // The base class opens the real file and the wrapper only limits it. Every file opened starts
    // with the full budget, and a null from the base is passed on unwrapped.
    vantor::Ptr<vantor::io::IWriteFile> createAndWriteFile(const char* name, bool append, bool checksum) override {
        vantor::Ptr<vantor::io::IWriteFile> file = CGameFileSystem::createAndWriteFile(name, append, checksum);
        return file != nullptr ? vantor::Ptr<vantor::io::IWriteFile>(new ShortFile(file, m_budget)) : nullptr;
    }

private:
    struct ShortFile : vantor::io::IWriteFile {
        ShortFile(vantor::Ptr<vantor::io::IWriteFile> inner, int32_t budget) : inner(std::move(inner)), left(budget) {}
        int32_t write(const void* buffer, int32_t count) override {
            // Stores what still fits and returns the short count: with 4 bytes left, a write of 8
            // stores 4 and returns 4. Later writes return 0 without reaching the inner file, so a
            // writer notices only if it checks the count.
            const int32_t taken = std::min(count, left);
            left -= taken;
            return taken > 0 ? inner->write(buffer, taken) : 0;
        }
        void flush() override { inner->flush(); }
        bool seek(int32_t position, bool relative) override { return inner->seek(position, relative); }
        int32_t getPos() const override { return inner->getPos(); }
        const char* getFileName() const override { return inner->getFileName(); }
        const char* getFullPath() const override { return inner->getFullPath(); }

        vantor::Ptr<vantor::io::IWriteFile> inner;
        int32_t left;
    };
    int32_t m_budget;
};

TEST_F(SaveFileContainerTest, AnInterruptedWriteLeavesTheOldSaveIntact) {
    ASSERT_TRUE(Write(Payload(13)));
    const std::string before = ReadDocument("test.dat");
    // The file needs at least 48 bytes, 8 of header and 40 of payload, so each budget runs out: 0
    // before anything, 4 after the format word, 8 after the header and 20 within the body.
    for (const int32_t budget : {0, 4, 8, 20}) {
        const vantor::Ptr<FailingWriteFileSystem> failing(new FailingWriteFileSystem(game->GetFs(), budget));
        CDataStream stream(64);
        stream.WriteBytes(Payload(40).data(), 40);
        EXPECT_FALSE(WriteSaveFile(*failing, kSave, kFormat, stream)) << budget;
        EXPECT_EQ(ReadDocument("test.dat"), before) << budget;
        EXPECT_FALSE(DocumentExists("test.dat.tmp")) << budget;
    }
    // A crash that left a partial temporary file behind changes nothing for the reader.
    sandbox.Write("Documents/test.dat.tmp", "partial");
    std::string payload;
    ASSERT_TRUE(Read(payload));
    EXPECT_EQ(payload.substr(0, 13), Payload(13));
}

} // namespace
} // namespace gametest
