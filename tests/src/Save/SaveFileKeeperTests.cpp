#include "Data/CDataStream.h"
#include "Save/SaveFileContainer.h"
#include "Save/SaveFileKeeper.h"
#include "tests/src/Game/SandboxGameFixture.h"

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

namespace gametest {
namespace {

constexpr const char* kKeptSave = "../Documents/keep.dat";
constexpr int32_t kKeptFormat = 3;

class SaveFileKeeperTest : public SandboxGameTest {
protected:
    // Saves the text as the whole stream and answers the file written.
    std::string Save(const std::string& text) {
        CDataStream stream(16);
        stream.WriteBytes(text.data(), static_cast<int>(text.size()));
        EXPECT_TRUE(WriteSaveFile(kKeptSave, kKeptFormat, stream)) << text;
        return ReadDocument("keep.dat");
    }

    // Loads the save; the text it held (without the seal's padding), or "" when nothing was read.
    std::string Load(std::string& log, const SaveContentCheck& check = {}) {
        CDataStream stream(16);
        bool read = false;
        log = LogOf([&] { read = LoadSaveFile(kKeptSave, kKeptFormat, stream, check); });
        if (!read) {
            return "";
        }
        EXPECT_EQ(stream.GetPosition(), 0);
        const std::string bytes(stream.GetData(), static_cast<std::size_t>(stream.GetSize()));
        return bytes.substr(0, bytes.find('\0'));
    }

    void Clear() {
        std::filesystem::remove_all(sandbox.Documents());
        std::filesystem::create_directories(sandbox.Documents());
    }

    static bool Has(const std::string& log, const std::string& text) { return log.find(text) != std::string::npos; }
};

TEST_F(SaveFileKeeperTest, ADamagedSaveIsLoggedKeptAsideAndItsPreviousGoodCopyRead) {
    const struct {
        const char* reason;
        std::function<void(std::string&)> damage;
    } cases[] = {
        {"its seal does not match its content", [](std::string& file) { file[10] ^= 0x04; }},
        {"the file is shorter than its header or the length it states", [](std::string& file) { file.resize(20); }},
        {"the file is shorter than its header or the length it states", [](std::string& file) { file.resize(5); }},
        {"the file is empty", [](std::string& file) { file.clear(); }},
        {"it holds another format", [](std::string& file) { file[0] = 9; }},
        {"its stated length is not whole blocks", [](std::string& file) { file[4] = 12; }},
    };
    for (const auto& c : cases) {
        Clear();
        const std::string first = Save("first");
        Save("second");
        std::string damaged = ReadDocument("keep.dat");
        c.damage(damaged);
        sandbox.Write("Documents/keep.dat", damaged);

        std::string log;
        EXPECT_EQ(Load(log), "first") << c.reason;
        EXPECT_TRUE(Has(log, std::string("Save ../Documents/keep.dat is damaged (") + c.reason +
                                 "): kept aside as ../Documents/keep.dat.damaged-1"))
            << log;
        EXPECT_TRUE(Has(log, "Save ../Documents/keep.dat: its previous good copy is used")) << log;
        EXPECT_EQ(ReadDocument("keep.dat.damaged-1"), damaged) << c.reason;
        EXPECT_EQ(ReadDocument("keep.dat"), first) << "the previous copy is back in its place";
        EXPECT_EQ(Load(log), "first");
        EXPECT_EQ(log, "") << "read at once now";
    }
}

TEST_F(SaveFileKeeperTest, AMissingSaveIsAFirstRunUnlessItsPreviousCopyIsLeft) {
    std::string log;
    EXPECT_EQ(Load(log), "");
    EXPECT_EQ(log, "");

    // A save lost between keeping it aside and putting its previous copy back.
    const std::string first = Save("first");
    Save("second");
    std::filesystem::remove(sandbox.Documents() / "keep.dat");
    EXPECT_EQ(Load(log), "first");
    EXPECT_TRUE(Has(log, "Save ../Documents/keep.dat is missing: its previous good copy is used")) << log;
    EXPECT_EQ(ReadDocument("keep.dat"), first);

    // A removed save takes its previous copy with it: nothing comes back.
    EXPECT_TRUE(RemoveSaveFile(kKeptSave));
    EXPECT_FALSE(DocumentExists("keep.dat.previous"));
    EXPECT_EQ(Load(log), "");
    EXPECT_EQ(log, "");
}

TEST_F(SaveFileKeeperTest, EveryWriteKeepsOneGoodGenerationAndNeverOverwritesADamagedCopy) {
    const std::string first = Save("first");
    EXPECT_FALSE(DocumentExists("keep.dat.previous"));
    const std::string second = Save("second");
    EXPECT_EQ(ReadDocument("keep.dat.previous"), first);
    Save("third");
    EXPECT_EQ(ReadDocument("keep.dat.previous"), second);

    // A damaged file that nobody read is kept aside by the save that replaces it, and the previous
    // copy stays the last good one.
    sandbox.Write("Documents/keep.dat", "junk one");
    std::string log = LogOf([&] { Save("fourth"); });
    EXPECT_TRUE(Has(log, "kept aside as ../Documents/keep.dat.damaged-1")) << log;
    EXPECT_EQ(ReadDocument("keep.dat.previous"), second);

    // Damaged with no good copy left: nothing is read, and each damaged copy keeps a name of its own.
    std::filesystem::remove(sandbox.Documents() / "keep.dat.previous");
    sandbox.Write("Documents/keep.dat", "junk two");
    EXPECT_EQ(Load(log), "");
    EXPECT_TRUE(Has(log, "kept aside as ../Documents/keep.dat.damaged-2")) << log;
    EXPECT_TRUE(Has(log, "Save ../Documents/keep.dat: no good copy is left to read")) << log;
    EXPECT_EQ(ReadDocument("keep.dat.damaged-1"), "junk one");
    EXPECT_EQ(ReadDocument("keep.dat.damaged-2"), "junk two");
    EXPECT_FALSE(DocumentExists("keep.dat"));
}

TEST_F(SaveFileKeeperTest, AContentTheLoaderRefusesTakesTheSamePathAsADamagedFile) {
    const std::string first = Save("first");
    const std::string second = Save("second");
    // A check as a loader makes it: a value out of range refuses the save.
    const SaveContentCheck inRange = [](CDataStream& stream) -> const char* {
        return stream.GetData()[0] == 's' ? "its value is out of range" : nullptr;
    };
    std::string log;
    EXPECT_EQ(Load(log, inRange), "first");
    EXPECT_TRUE(Has(log, "Save ../Documents/keep.dat is damaged (its value is out of range): kept aside as "
                         "../Documents/keep.dat.damaged-1"))
        << log;
    EXPECT_EQ(ReadDocument("keep.dat.damaged-1"), second);
    EXPECT_EQ(ReadDocument("keep.dat"), first);
}

} // namespace
} // namespace gametest
