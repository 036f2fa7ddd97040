/*
 * Pins down how segment groups choose entries and how a playlist walks its groups. Draw works
 * through the base class, so random and sequential groups share it, and -1 in its result marks a
 * refused draw. The random tests seed the shared Randomizer before they build a group, because the
 * order of entries follows from it. The playlist test advances a copy of a set, then goes back to
 * the original.
 */
#include "sonq/src/NativePlaylist.h"

#include "vantor/os/Randomizer.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

using sonq::NativeRandomGroup;
using sonq::NativeSequentialGroup;

std::vector<int32_t> Draw(sonq::NativeSegmentGroup& group, int count) {
    std::vector<int32_t> entries;
    for (int i = 0; i < count; ++i) {
        entries.push_back(group.Next());
    }
    return entries;
}

// Entry numbers are the indexes of the weights, so {1, 2, 3, 4} makes entries 0 to 3. PreDraw runs
// once all entries are in.
NativeRandomGroup RandomGroup(int passes, int history, const std::vector<int32_t>& weights) {
    NativeRandomGroup group(passes, -1, history);
    for (size_t i = 0; i < weights.size(); ++i) {
        group.AddEntry(static_cast<int32_t>(i), weights[i]);
    }
    group.PreDraw();
    return group;
}

TEST(NativePlaylistTest, ARandomGroupWithFullHistoryPlaysEachEntryOncePerPassThenRefuses) {
    vantor::os::Randomizer::setSeed(11);
    NativeRandomGroup group = RandomGroup(1, -1, {1, 2, 3, 4});
    std::vector<int32_t> pass = Draw(group, 4);
    EXPECT_EQ(group.Next(), -1);
    // The order depends on the random state, so only the sorted pass can be compared.
    std::sort(pass.begin(), pass.end());
    EXPECT_THAT(pass, ::testing::ElementsAre(0, 1, 2, 3));
    group.ResetGroup(false);
    std::vector<int32_t> again = Draw(group, 4);
    std::sort(again.begin(), again.end());
    EXPECT_EQ(again, pass);
}

TEST(NativePlaylistTest, ASequentialGroupWithTwoPassesPlaysItsEntriesTwiceInOrder) {
    NativeSequentialGroup group(2, -1);
    for (int32_t entry : {4, 7, 5}) {
        group.AddEntry(entry);
    }
    // Two passes over three entries give six values; both later draws answer -1, so a used-up
    // group stays so until it is reset.
    EXPECT_THAT(Draw(group, 8), ::testing::ElementsAre(4, 7, 5, 4, 7, 5, -1, -1));
    group.ResetGroup(true);
    EXPECT_EQ(group.Next(), 4);
}

TEST(NativePlaylistTest, HistoryOneNeverRepeatsTheLastEntryAndTheSeedFixesTheOrder) {
    vantor::os::Randomizer::setSeed(3);
    NativeRandomGroup group = RandomGroup(-1, 1, {1, 1, 1});
    const std::vector<int32_t> entries = Draw(group, 300);
    for (size_t i = 1; i < entries.size(); ++i) {
        ASSERT_NE(entries[i], entries[i - 1]) << i;
        // With -1 passes the group must not run out, so a -1 within the 300 draws is a failure.
        ASSERT_GE(entries[i], 0);
    }
    // Reseeding comes before the group is built, as in the first run, so that both start from the
    // same random state.
    vantor::os::Randomizer::setSeed(3);
    NativeRandomGroup same = RandomGroup(-1, 1, {1, 1, 1});
    EXPECT_EQ(Draw(same, 300), entries);
}

TEST(NativePlaylistTest, UndoTakesBackTheLastDrawOfEitherKind) {
    vantor::os::Randomizer::setSeed(5);
    NativeRandomGroup random = RandomGroup(-1, 2, {1, 5, 2, 3});
    NativeSequentialGroup sequential(1, -1);
    sequential.AddEntry(0);
    sequential.AddEntry(1);
    for (sonq::NativeSegmentGroup* group : {static_cast<sonq::NativeSegmentGroup*>(&random),
                                            static_cast<sonq::NativeSegmentGroup*>(&sequential)}) {
        // One draw beforehand makes Undo return to the middle of a group. The sequential one gives
        // 0 here, then 1 is peeked, taken, undone and taken again.
        Draw(*group, 1);
        const int32_t peeked = group->Peek(false);
        const int32_t taken = group->Next();
        EXPECT_EQ(taken, peeked);
        group->Undo();
        EXPECT_EQ(group->Peek(false), taken);
        EXPECT_EQ(group->Next(), taken);
    }
}

// Mode 0 plays each group until it is used up, then the next; mode 1 takes one entry of each group in turn.
// Copies advance on their own.
TEST(NativePlaylistTest, PlaylistsTakeTheirGroupsInTurnOrOneAfterTheOther) {
    struct Case {
        int32_t mode;
        int32_t repeats;
        std::vector<int32_t> expected;
    };
    // Group 0 holds entries 0 and 1, group 1 holds 2 and 3. One repeat ends in -1, while two
    // repeats start over with 0, 1.
    for (const Case& c : {Case{0, 1, {0, 1, 2, 3, -1}}, Case{1, 1, {0, 2, 1, 3, -1}}, Case{0, 2, {0, 1, 2, 3, 0, 1}}}) {
        SCOPED_TRACE(c.mode);
        sonq::NativePlaylist playlist(c.mode, c.repeats);
        for (int g = 0; g < 2; ++g) {
            auto group = std::make_unique<NativeSequentialGroup>(1, -1);
            group->AddEntry(2 * g);
            group->AddEntry(2 * g + 1);
            playlist.AddGroup(std::move(group));
        }
        for (int32_t segment = 0; segment < 4; ++segment) {
            // An entry picks a choice by its index; the factor of 10 shows that the result comes
            // from the choice.
            playlist.AddChoice({segment * 10, 0, 0, 0, 1});
        }
        sonq::NativePlaylistSet set;
        set.Add(playlist);
        sonq::NativePlaylistSet copy = set;
        std::vector<int32_t> played;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            sonq::NativeChoice peeked;
            sonq::NativeChoice choice;
            const bool hasPeek = copy.Playlist(0).PeekChoice(&peeked);
            const bool hasNext = copy.Playlist(0).NextChoice(&choice);
            EXPECT_EQ(hasPeek, hasNext);
            if (hasPeek && hasNext) {
                EXPECT_EQ(peeked.segment, choice.segment) << i;
            }
            played.push_back(hasNext ? choice.segment / 10 : -1);
        }
        EXPECT_EQ(played, c.expected);
        // The copy has been advanced to the end of its case, yet the original still starts at
        // segment 0.
        sonq::NativeChoice first;
        ASSERT_TRUE(set.Playlist(0).NextChoice(&first));
        EXPECT_EQ(first.segment, 0);
        copy.Playlist(0).Restart();
        ASSERT_TRUE(copy.Playlist(0).NextChoice(&first));
        EXPECT_EQ(first.segment, 0);
    }
}

} // namespace
