#include "vantor/video/CTextureMemoryBudget.h"
#include "vantor/video/CTextureMemoryPolicy.h"

#include "vantor/os/Timer.h"
#include "vantor/video/CNullDriver.h"
#include "vantor/video/ITexture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <vector>

using vantor::Ptr;
using vantor::video::CTextureMemoryBudget;
using vantor::video::CTextureMemoryPolicy;
using vantor::video::ITexture;

namespace {

// What the budget reads and writes of each test texture, kept beside the textures (which come from the null
// driver, as any texture does).
struct SBudgetTestState {
    uint32_t size = 0;
    std::atomic<uint32_t> lastUsedFrame{0};
    std::atomic<bool> hasClientCopy{true};
    std::atomic<int> drops{0};
};

class BudgetTestTextures {
public:
    BudgetTestTextures() : m_driver(new vantor::video::CNullDriver(nullptr, {64, 64})) { s_current = this; }
    ~BudgetTestTextures() { s_current = nullptr; }

    Ptr<ITexture> make(uint32_t size, bool clientCopy = true) {
        vantor::video::STextureDesc description;
        description.format = vantor::video::EPF_R8G8B8A8;
        description.width = 4;
        description.height = 4;
        Ptr<ITexture> texture = m_driver->createTexture("budget", description);
        EXPECT_NE(texture, nullptr);
        SBudgetTestState& state = m_states[texture.get()];
        state.size = size;
        state.hasClientCopy = clientCopy;
        return texture;
    }

    // Tests add every texture before they start threads, so lookups never race with insertions.
    static SBudgetTestState& of(const ITexture& texture) { return s_current->m_states.at(&texture); }

private:
    static inline BudgetTestTextures* s_current = nullptr;
    Ptr<vantor::video::IVideoDriver> m_driver;
    std::map<const ITexture*, SBudgetTestState> m_states;
};

// The test textures as the budget sees them. With ageAtOnce stamps are never written, so that every texture
// counts as old at once.
class BudgetTestResidency : public vantor::video::ITextureResidency {
public:
    explicit BudgetTestResidency(bool ageAtOnce = false) : m_ageAtOnce(ageAtOnce) {}

    SFacts GetFacts(const ITexture& texture) const override {
        const SBudgetTestState& state = BudgetTestTextures::of(texture);
        SFacts facts;
        facts.clientDataSize = state.size;
        facts.clientCopy = state.hasClientCopy.load();
        facts.deviceCopy = true;
        facts.lastUseFrame = state.lastUsedFrame.load();
        return facts;
    }
    void SetLastUseFrame(ITexture& texture, uint32_t frame) override {
        if (!m_ageAtOnce) {
            BudgetTestTextures::of(texture).lastUsedFrame = frame;
        }
    }
    uint32_t GetCurrentFrame() const override { return vantor::os::Timer::getFrameCounter(); }
    void DropClientData(ITexture& texture) override {
        // The budget holds a reference of its own for the call.
        EXPECT_GE(texture.getReferenceCount(), 2);
        BudgetTestTextures::of(texture).hasClientCopy = false;
        ++BudgetTestTextures::of(texture).drops;
    }

private:
    bool m_ageAtOnce;
};

BudgetTestResidency& budgetTestResidency() {
    static BudgetTestResidency residency;
    return residency;
}

constexpr uint32_t kKiB = 1024;

int dropsOf(const Ptr<ITexture>& texture) {
    return BudgetTestTextures::of(*texture).drops.load();
}

void tickFrames(int frames) {
    for (int i = 0; i < frames; ++i) {
        vantor::os::Timer::tick();
    }
}

TEST(CTextureMemoryBudget, AdmitsOnlyUntrackedTexturesThatFit) {
    BudgetTestTextures textures;
    CTextureMemoryBudget budget(7 * kKiB, nullptr, budgetTestResidency());
    const Ptr<ITexture> big = textures.make(4 * kKiB);
    const Ptr<ITexture> huge = textures.make(4 * kKiB);
    tickFrames(1);
    EXPECT_TRUE(budget.add(big.get()));
    EXPECT_EQ(BudgetTestTextures::of(*big).lastUsedFrame.load(), vantor::os::Timer::getFrameCounter());
    EXPECT_FALSE(budget.add(big.get()));  // counted once
    EXPECT_FALSE(budget.add(huge.get())); // 3 KiB are free
    EXPECT_FALSE(budget.add(nullptr));
    EXPECT_EQ(budget.getUsed(), 4 * kKiB);
    EXPECT_EQ(budget.getTrackedTextures(), (std::vector<ITexture*>{big.get()}));

    EXPECT_TRUE(budget.remove(big.get()));
    EXPECT_EQ(dropsOf(big), 1);
    EXPECT_FALSE(budget.remove(big.get()));
    EXPECT_EQ(dropsOf(big), 1);
    EXPECT_EQ(budget.getUsed(), 0u);
    EXPECT_TRUE(budget.add(huge.get()));
}

TEST(CTextureMemoryBudget, MakingRoomDropsTheSmallestTexturesNotUsedLately) {
    BudgetTestTextures textures;
    CTextureMemoryBudget budget(7 * kKiB, nullptr, budgetTestResidency());
    const Ptr<ITexture> four = textures.make(4 * kKiB);
    const Ptr<ITexture> one = textures.make(1 * kKiB);
    const Ptr<ITexture> two = textures.make(2 * kKiB, false);
    for (const auto& texture : {four, one, two}) {
        ASSERT_TRUE(budget.add(texture.get()));
    }
    EXPECT_TRUE(budget.makeRoom(0)); // nothing needed, nothing dropped
    EXPECT_EQ(budget.getUsed(), 7 * kKiB);

    tickFrames(10);
    EXPECT_TRUE(budget.makeRoom(2 * kKiB));
    EXPECT_EQ(budget.getTrackedTextures(), (std::vector<ITexture*>{four.get()}));
    EXPECT_EQ(budget.getUsed(), 4 * kKiB);
    EXPECT_EQ(dropsOf(one), 1);
    EXPECT_EQ(dropsOf(two), 0); // no client copy: it only stops counting

    // The smallest was used this frame: nothing is dropped, even though a larger one was not used for long.
    const Ptr<ITexture> small = textures.make(1 * kKiB);
    ASSERT_TRUE(budget.add(small.get()));
    EXPECT_FALSE(budget.makeRoom(3 * kKiB));
    EXPECT_EQ(budget.getUsed(), 5 * kKiB);
    tickFrames(2);
    budget.touch(small.get());
    tickFrames(2);
    EXPECT_FALSE(budget.makeRoom(3 * kKiB)); // touched two frames ago
    tickFrames(1);
    EXPECT_TRUE(budget.makeRoom(3 * kKiB)); // dropping the smallest is enough
    EXPECT_EQ(budget.getTrackedTextures(), (std::vector<ITexture*>{four.get()}));
    EXPECT_EQ(budget.getUsed(), 4 * kKiB);

    EXPECT_FALSE(budget.makeRoom(8 * kKiB)); // more than the capacity, and nothing left to drop
}

TEST(CTextureMemoryBudget, StaysConsistentWithSeveralThreadsAddingAndRemoving) {
    BudgetTestTextures textures;
    // Stamps age at once here, so that making room evicts while other threads add and remove.
    BudgetTestResidency aging(true);
    const uint32_t capacity = 64 * kKiB;
    CTextureMemoryPolicy policy(std::make_unique<CTextureMemoryBudget>(capacity, nullptr, aging));
    constexpr int kThreads = 4;
    constexpr int kTexturesPerThread = 24;
    std::vector<Ptr<ITexture>> pool;
    for (int i = 0; i < kThreads * kTexturesPerThread; ++i) {
        pool.push_back(textures.make((1 + i % 5) * kKiB));
    }
    tickFrames(10);

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                for (int i = 0; i < kTexturesPerThread; ++i) {
                    // Each thread works on its own textures and on its neighbour's, so that adds and removes
                    // of the same texture race.
                    ITexture* texture = pool[((t + i % 2) % kThreads) * kTexturesPerThread + i].get();
                    if (!policy.AddTexture(texture)) {
                        policy.MakeRoom(5 * kKiB);
                        policy.AddTexture(texture);
                    }
                    if ((round + i) % 3 == 0) {
                        policy.RemoveTexture(texture);
                    }
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }

    const std::vector<ITexture*> tracked = policy.getBudget().getTrackedTextures();
    EXPECT_EQ(std::set<ITexture*>(tracked.begin(), tracked.end()).size(), tracked.size());
    uint64_t sum = 0;
    for (ITexture* texture : tracked) {
        sum += BudgetTestTextures::of(*texture).size;
    }
    EXPECT_EQ(policy.getBudget().getUsed(), sum);
    EXPECT_LE(sum, capacity);
}

TEST(CTextureMemoryPolicy, AnswersTheDefaultsAndForwardsToItsBudget) {
    BudgetTestTextures textures;
    CTextureMemoryPolicy policy(
        std::make_unique<CTextureMemoryBudget>(CTextureMemoryPolicy::kDefaultCapacity, nullptr, budgetTestResidency()));
    EXPECT_EQ(policy.getBudget().getCapacity(), 67108864u);
    EXPECT_EQ(policy.GetMipLevelsToSkip(nullptr), 0);
    EXPECT_FALSE(policy.UsesPlaceholder(nullptr));
    EXPECT_FALSE(policy.LoadsInTask(nullptr));
    EXPECT_TRUE(policy.AllowsPolicyPlaceholder(nullptr));
    EXPECT_EQ(policy.GetMaxMipLevels(nullptr), 2);
    EXPECT_EQ(policy.GetStreamingHint(nullptr), 0);
    Ptr<ITexture> placeholder = textures.make(1);
    policy.GetPlaceholder(nullptr, placeholder);
    EXPECT_EQ(placeholder, nullptr);
    EXPECT_TRUE(policy.MakeRoom(-5));

    const Ptr<ITexture> texture = textures.make(64 * kKiB);
    EXPECT_TRUE(policy.AddTexture(texture.get()));
    EXPECT_EQ(policy.getBudget().getUsed(), 64 * kKiB);
    EXPECT_TRUE(policy.RemoveTexture(texture.get()));
    EXPECT_EQ(dropsOf(texture), 1);
}

} // namespace
