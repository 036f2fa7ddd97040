// The game's texture policy over fake textures: the mip rule by profile, the answers to the texture
// manager, and the budget list with its evictions, also with several loader threads at once.
#include "Render/CLockedTextureList.h"
#include "Render/CTextureBudgetPolicy.h"
#include "Render/CTextureMipPolicy.h"

#include "tests/support/MemoryTexture.h"
#include "vantor/video/ITexture.h"

#include <gmock/gmock.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using vantor::video::ITexture;

constexpr int32_t kMiB = 1 << 20;

// A texture without a driver; the facts the test sets stand for its size and levels.
std::unique_ptr<ITexture> makeTexture() {
    // The real texture is a single 1 x 1 texel, so a test can speak of many megabytes without
    // allocating them; the policy code reads sizes from SFacts instead.
    vantor::video::STextureDesc description;
    description.format = vantor::video::EPF_R8G8B8A8;
    description.width = description.height = 1;
    return std::make_unique<vantor::testing::MemoryTexture>(description);
}

// Textures whose facts the test sets, a frame counter the test steps, and the client copies dropped.
class FakeTextureManager : public vantor::video::ITextureResidency {
public:
    // The manager owns the texture and returns a plain pointer, valid for the manager's life: the
    // vector may move its unique_ptrs when it grows, but not the textures they point to. That
    // address is also the key of the facts.
    ITexture* Make(int32_t memorySize, int32_t rank = 0, bool clientCopy = true, uint32_t side = 256,
                   uint32_t levels = 9) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_textures.push_back(makeTexture());
        SFacts& facts = m_facts[m_textures.back().get()];
        facts = SFacts{};
        facts.width = facts.height = side;
        facts.mipLevels = levels;
        facts.memorySize = memorySize;
        facts.clientCopy = clientCopy;
        facts.evictionRank = rank;
        return m_textures.back().get();
    }
    // The facts are returned as a copy taken under the lock, so a caller never reads them while
    // another thread stamps a frame. A texture not made here makes at() throw.
    SFacts GetFacts(const ITexture& texture) const override {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_facts.at(&texture);
    }
    void SetLastUseFrame(ITexture& texture, uint32_t frame) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_facts.at(&texture).lastUseFrame = frame;
    }
    uint32_t GetCurrentFrame() const override { return frame.load(); }
    // Drops are recorded in call order, so a test can check which textures lost their copy and in
    // what sequence.
    void DropClientData(ITexture& texture) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_facts.at(&texture).clientCopy = false;
        dropped.push_back(&texture);
    }

    std::atomic<uint32_t> frame{100};
    std::vector<ITexture*> dropped;

private:
    mutable std::mutex m_mutex;
    std::vector<std::unique_ptr<ITexture>> m_textures;
    std::map<const ITexture*, SFacts> m_facts;
};

TEST(TextureMipRule, LargeTexturesSkipLevelsUntilTheyAreBelowTheProfilesLimit) {
    using Profile = CTextureBudgetPolicy::SMipProfile;
    // The larger side decides, so 2,048 x 1,024 and 1,024 x 2,048 both start from 2,048. Size
    // setting 2 halves until the side is below 512 and setting 1 until it is below 1,024, while 0
    // sets no limit. The result stays between 0 and levels - 1: a count of 40 on 7 levels gives 6,
    // and -3 gives 0.
    const struct {
        Profile profile;
        uint32_t width;
        uint32_t height;
        uint32_t levels;
        int skipped;
    } cases[] = {
        {{0, 0, 2}, 2048, 1024, 12, 3},                                 // 2,048 -> 1,024 -> 512 -> 256
        {{0, 0, 1}, 1024, 2048, 12, 2},                                 // 2,048 -> 1,024 -> 512
        {{0, 0, 2}, 512, 512, 10, 1},                                   // the limit itself is skipped
        {{0, 0, 1}, 512, 512, 10, 0},   {{0, 0, 0}, 4096, 4096, 13, 0}, // no size limit
        {{1, 1, 0}, 4096, 4096, 13, 0}, // compression takes one level off the profile's count
        {{2, 0, 0}, 256, 256, 9, 2},    // the profile's count alone
        {{1, 0, 2}, 2048, 2048, 12, 3}, // the count first, then the limit: 1,024 -> 512 -> 256
        {{0, 0, 2}, 4096, 4096, 1, 0},  // a single level is never reduced
        {{0, 0, 2}, 4096, 4096, 2, 1},  // at least one level stays
        {{9, 0, 0}, 64, 64, 4, 3},      // a profile count above the levels
        {{-3, 0, 0}, 64, 64, 7, 0},     // and below none
        {{40, 0, 2}, 64, 64, 7, 6},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CTextureBudgetPolicy::ComputeMipLevelsToSkip(c.profile, c.width, c.height, c.levels), c.skipped)
            << c.profile.mipmapsToSkip << "/" << c.profile.textureCompression << "/" << c.profile.maxTextureSize << " "
            << c.width << "x" << c.height;
    }
}

TEST(TextureMipPolicy, OnePolicyAnswersForEveryTexture) {
    FakeTextureManager manager;
    CTextureMipPolicy holder(CTextureMipPolicy::kStartupBudget, manager);
    ITexture* big = manager.Make(kMiB, 0, true, 1024, 11);
    ITexture* single = manager.Make(kMiB, 0, true, 1024, 1);
    vantor::video::ITextureStreamingPolicy* policy = holder.GetPolicy(big);
    ASSERT_EQ(policy, holder.GetPolicy(single));
    // The startup budget is 196 MiB: 196 x 1,048,576 = 205,520,896 bytes.
    EXPECT_EQ(holder.GetBudgetPolicy().GetBudget(), 205520896);
    EXPECT_EQ(policy->GetMipLevelsToSkip(single), 0);
    EXPECT_EQ(policy->GetMipLevelsToSkip(nullptr), 0);
    // Of its 11 levels the big texture keeps 8, so three are skipped; the single-level one keeps
    // its only level whatever its size.
    EXPECT_EQ(policy->GetMaxMipLevels(big), 8);
    EXPECT_EQ(policy->GetMaxMipLevels(single), 1);
    EXPECT_FALSE(policy->UsesPlaceholder(big));
    EXPECT_FALSE(policy->LoadsInTask(big));
    EXPECT_TRUE(policy->AllowsPolicyPlaceholder(big));
    EXPECT_EQ(policy->GetStreamingHint(big), 0);
    // The pointer starts out set, so the null found afterwards shows that GetPlaceholder clears it
    // and does not merely leave it alone.
    vantor::Ptr<ITexture> placeholder(makeTexture().release());
    policy->GetPlaceholder(big, placeholder);
    EXPECT_EQ(placeholder, nullptr);
    // The request is for 1 GiB, far above the budget, and is still answered with true.
    EXPECT_TRUE(policy->MakeRoom(1 << 30));
    EXPECT_TRUE(policy->AddTexture(big));
    // The counter starts at 100, so a stamp of 170 can only come from the touch and not from the
    // earlier add.
    manager.frame = 170;
    policy->TouchTexture(big);
    EXPECT_EQ(manager.GetFacts(*big).lastUseFrame, 170u);
    EXPECT_TRUE(policy->RemoveTexture(big));
    EXPECT_FALSE(policy->RemoveTexture(big));
}

class LockedTextureListTest : public ::testing::Test {
protected:
    // The list works on this manager by reference, so the manager is declared first and destroyed
    // last.
    FakeTextureManager manager;
    CLockedTextureList list{8 * kMiB, manager};
};

TEST_F(LockedTextureListTest, AddingCountsATextureOnceAndStampsItsFrame) {
    ITexture* texture = manager.Make(3 * kMiB);
    EXPECT_TRUE(list.Add(texture));
    EXPECT_EQ(manager.GetFacts(*texture).lastUseFrame, 100u);
    // A second add of the same texture reports false and must not count its bytes again: the total
    // stays at 3 MiB.
    EXPECT_FALSE(list.Add(texture)) << "already listed";
    EXPECT_EQ(list.GetBytesInUse(), 3 * kMiB);
    EXPECT_FALSE(list.Add(nullptr));
    EXPECT_FALSE(list.Add(manager.Make(9 * kMiB))) << "larger than the whole budget, nothing to evict";
    EXPECT_EQ(list.GetCount(), 1u);
}

TEST_F(LockedTextureListTest, MakingRoomEvictsTheHighestRankedTextureThatWasNotUsedRecently) {
    ITexture* low = manager.Make(2 * kMiB, 1);
    ITexture* high = manager.Make(2 * kMiB, 5);
    ITexture* middle = manager.Make(2 * kMiB, 3, false); // no client copy to drop
    ITexture* other = manager.Make(2 * kMiB, 2);
    // Four textures of 2 MiB fill the 8 MiB budget exactly, which is still allowed. All are
    // stamped with frame 100.
    for (ITexture* texture : {low, high, middle, other}) {
        ASSERT_TRUE(list.Add(texture));
    }
    // Ten frames later none of the four counts as recently used, so rank alone decides.
    manager.frame = 110;
    // Evicting goes on until the new texture fits: 8 + 3 = 11, less 2 for rank 5 is 9, less 2 for
    // rank 3 is 7 MiB. The texture without a client copy is evicted like the others but causes no
    // drop.
    EXPECT_TRUE(list.Add(manager.Make(3 * kMiB, 2))); // 11 > 8 MiB: two victims, ranks 5 then 3
    EXPECT_FALSE(list.Contains(high));
    EXPECT_FALSE(list.Contains(middle));
    EXPECT_TRUE(list.Contains(low));
    EXPECT_THAT(manager.dropped, ElementsAre(high)) << "only client copies are dropped";
    EXPECT_EQ(list.GetBytesInUse(), 7 * kMiB);

    // 7 + 2 = 9 MiB would need a victim, but the listed ranks are 1, 2 and 2, and a victim must
    // rank above 9.
    EXPECT_FALSE(list.Add(manager.Make(2 * kMiB, 9))) << "nothing ranks above the new texture";
    // The result is an index into the candidates, and of two equal ranks the earlier one wins.
    EXPECT_EQ(CLockedTextureList::ChooseVictim({{4}, {7}, {7}, {2}}, 3), 1) << "the first of the highest";
    // The comparison is strict: a candidate of rank 7 does not give way to a newcomer of rank 7.
    // -1 stands for no victim, also for an empty list.
    EXPECT_EQ(CLockedTextureList::ChooseVictim({{4}, {7}}, 7), -1);
    EXPECT_EQ(CLockedTextureList::ChooseVictim({}, 0), -1);
}

TEST_F(LockedTextureListTest, TexturesUsedInTheLastTwoFramesAreNeverEvicted) {
    std::vector<ITexture*> textures;
    for (int32_t rank : {4, 5, 6, 7}) {
        textures.push_back(manager.Make(2 * kMiB, rank));
        ASSERT_TRUE(list.Add(textures.back()));
    }
    manager.frame = 102;
    list.Touch(textures[3]); // the highest rank, used two frames ago
    manager.frame = 104;
    // The other three were last used at frame 100 and also rank above 0, yet the add fails: as
    // long as the highest-ranked texture is recent, no lower one is taken in its place.
    EXPECT_FALSE(list.Add(manager.Make(kMiB, 0)));
    EXPECT_EQ(list.GetCount(), 4u) << "the list is unchanged";
    EXPECT_THAT(manager.dropped, IsEmpty());
    // Frame 105 is three frames after the touch at 102, so the protection has ended and rank 7
    // goes first. One victim is enough: 8 - 2 + 1 = 7 MiB.
    manager.frame = 105;
    EXPECT_TRUE(list.Add(manager.Make(kMiB, 0)));
    EXPECT_THAT(manager.dropped, ElementsAre(textures[3]));
}

TEST_F(LockedTextureListTest, ARemovedTextureLeavesTheListBeforeItsCopyIsDropped) {
    ITexture* texture = manager.Make(3 * kMiB);
    ITexture* bare = manager.Make(kMiB, 0, false);
    ASSERT_TRUE(list.Add(texture));
    ASSERT_TRUE(list.Add(bare));
    EXPECT_TRUE(list.Remove(texture));
    EXPECT_THAT(manager.dropped, ElementsAre(texture));
    // Removing succeeds whether or not there is a client copy; the copy only decides if the
    // manager is called.
    EXPECT_TRUE(list.Remove(bare));
    EXPECT_THAT(manager.dropped, ElementsAre(texture)) << "no copy, nothing dropped";
    EXPECT_FALSE(list.Remove(texture));
    EXPECT_EQ(list.GetBytesInUse(), 0);
}

// The texture manager's drop looks at the list, as an engine call made under the list's lock would
// deadlock or see a half-made change.
class ListCheckingManager : public FakeTextureManager {
public:
    void DropClientData(ITexture& texture) override {
        EXPECT_FALSE(list->Contains(&texture)) << "dropped while still listed";
        FakeTextureManager::DropClientData(texture);
    }
    // Set after construction, because the list needs the manager first. It must be set before
    // anything can be evicted or removed, since DropClientData dereferences it.
    const CLockedTextureList* list = nullptr;
};

TEST(LockedTextureList, CopiesAreDroppedOutsideTheListsLock) {
    ListCheckingManager manager;
    CLockedTextureList list(4 * kMiB, manager);
    manager.list = &list;
    ITexture* first = manager.Make(3 * kMiB, 5);
    ASSERT_TRUE(list.Add(first));
    manager.frame = 200;
    // 3 + 2 = 5 MiB exceeds the budget of 4, so this add takes the eviction path to a drop. The
    // Remove further down takes the other path, which makes the two drops counted at the end.
    ASSERT_TRUE(list.Add(manager.Make(2 * kMiB, 0))); // evicts the first
    ITexture* second = manager.Make(kMiB, 0);
    ASSERT_TRUE(list.Add(second));
    EXPECT_TRUE(list.Remove(second));
    EXPECT_EQ(manager.dropped.size(), 2u);
}

TEST(LockedTextureList, LoaderThreadsKeepTheCountAndTheBudget) {
    FakeTextureManager manager;
    CLockedTextureList list(16 * kMiB, manager);
    constexpr int kThreads = 4;
    constexpr int kRounds = 300;
    std::vector<std::vector<ITexture*>> textures(kThreads);
    for (int thread = 0; thread < kThreads; ++thread) {
        // Each thread gets eight textures of 1 to 3 MiB, 15 MiB in all. The four groups add up to
        // 60 MiB against a budget of 16, so the threads keep competing for room and can evict each
        // other's textures.
        for (int index = 0; index < 8; ++index) {
            textures[thread].push_back(manager.Make((index % 3 + 1) * kMiB, index % 5));
        }
    }
    std::atomic<bool> overBudget{false};
    std::vector<std::thread> loaders;
    for (int thread = 0; thread < kThreads; ++thread) {
        // The thread number is captured by value because the loop variable changes while the
        // loaders run.
        loaders.emplace_back([&, thread] {
            for (int round = 0; round < kRounds; ++round) {
                ITexture* texture = textures[thread][static_cast<size_t>(round) % textures[thread].size()];
                // Every third round removes. As 3 and 8 share no factor, each texture meets both
                // adds and removes over the rounds. Results are ignored, since another thread may
                // have evicted the texture or left no room for it.
                if (round % 3 == 2) {
                    list.Remove(texture);
                } else {
                    list.Add(texture);
                    list.Touch(texture);
                }
                // Each round advances the shared frame, so textures age past the two-frame
                // protection and evictions can happen.
                manager.frame += 1;
                overBudget = overBudget || list.GetBytesInUse() > list.GetBudget();
            }
        });
    }
    // All loaders must have finished before the totals are compared, or the list could change
    // between the reads.
    for (std::thread& loader : loaders) {
        loader.join();
    }
    EXPECT_FALSE(overBudget);
    // The running byte count must equal the sum of the sizes of the textures still listed; an add,
    // eviction or removal counted twice or missed would show as a difference.
    int64_t listed = 0;
    for (const auto& group : textures) {
        for (ITexture* texture : group) {
            listed += list.Contains(texture) ? manager.GetFacts(*texture).memorySize : 0;
        }
    }
    EXPECT_EQ(list.GetBytesInUse(), listed);
}

} // namespace
