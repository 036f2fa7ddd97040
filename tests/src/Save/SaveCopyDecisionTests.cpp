/*
 * Checks two steps of taking over a copy of a save: choosing between the copy and the local save
 * from a few facts, and reading the date out of the copy's bytes. The choice is tested as a table
 * in which each row gives the facts, the action and whether the local save was newer. The date
 * tests work on real bytes: the fixture writes a container with WriteSaveFile, reads it back and
 * puts eight bytes of date in front.
 */
#include "Data/CDataStream.h"
#include "Save/SaveCopyDecision.h"
#include "Save/SaveFileContainer.h"
#include "tests/src/Game/SandboxGameFixture.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace gametest {
namespace {

TEST(SaveCopyDecision, TheNewerValidCopyWinsAndANewerLocalSaveWaitsForThePlayer) {
    // Every ordered comparison with NaN is false, so testing "local is newer" would replace the
    // local save while testing "copy is at least as new" asks the player. The last row settles it:
    // the player is asked.
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    using A = ESaveCopyAction;
    const struct {
        const char* what;
        SSaveCopyFacts facts;
        A action;
        bool localWasNewer;
    } cases[] = {
        {"not wanted", {false, false, false, 200.0, 100.0}, A::Decline, false},
        {"an empty copy", {true, false, true, std::nullopt, 100.0}, A::NothingToLoad, false},
        {"a newer copy", {true, false, false, 200.0, 100.0}, A::ReplaceLocal, false},
        {"a copy of the same date", {true, false, false, 100.0, 100.0}, A::ReplaceLocal, false},
        {"an older copy", {true, false, false, 100.0, 200.0}, A::AskPlayer, true},
        {"an older copy the player chose", {true, true, false, 100.0, 200.0}, A::ReplaceLocal, true},
        {"a damaged copy", {true, false, false, std::nullopt, 100.0}, A::RefuseCopy, false},
        {"a damaged copy the player chose", {true, true, false, std::nullopt, 100.0}, A::RefuseCopy, false},
        {"no valid local save", {true, false, false, 100.0, std::nullopt}, A::ReplaceLocal, false},
        {"a local date that is no number", {true, false, false, 100.0, kNaN}, A::AskPlayer, true},
    };
    for (const auto& c : cases) {
        const SSaveCopyDecision decision = DecideSaveCopy(c.facts);
        EXPECT_EQ(decision.action, c.action) << c.what;
        EXPECT_EQ(decision.localWasNewer, c.localWasNewer) << c.what;
    }
}

class SaveCopyDateTest : public SandboxGameTest {
protected:
    // A date followed by a save container of a few bytes.
    std::string Copy(double date) {
        CDataStream stream(16);
        stream.WriteInt(12345);
        EXPECT_TRUE(WriteSaveFile("../Documents/copy.dat", 161, stream));
        std::string bytes(8, '\0');
        std::memcpy(bytes.data(), &date, 8);
        return bytes + ReadDocument("copy.dat");
    }
};

TEST_F(SaveCopyDateTest, ACopyHasADateAndAContainerThatPassesItsChecks) {
    const std::string copy = Copy(1.5e9);
    EXPECT_EQ(ReadSaveCopyDate(copy, true), 1.5e9);
    EXPECT_TRUE(ReadSaveCopyDate(copy + "tail", true)) << "bytes after the container are ignored";
    std::string flipped = copy;
    // Skips the 8 date bytes and the 8 bytes of format and length, so the flip lands in the third
    // byte of the sealed body.
    flipped[8 + 8 + 2] ^= 0x01;
    const std::string infinite = Copy(std::numeric_limits<double>::infinity());
    const struct {
        const char* what;
        std::string bytes;
    } refused[] = {
        {"a flipped bit", flipped},         {"cut short", copy.substr(0, copy.size() - 1)},
        {"only a date", copy.substr(0, 8)}, {"nothing", ""},
        {"an infinite date", infinite},
    };
    for (const auto& r : refused) {
        EXPECT_FALSE(ReadSaveCopyDate(r.bytes, true)) << r.what;
    }
    // The same bytes were refused above with true, so the second argument alone decides whether
    // the date must be finite.
    EXPECT_TRUE(ReadSaveCopyDate(infinite, false)) << "a local save's date needs no number";
}

} // namespace
} // namespace gametest
