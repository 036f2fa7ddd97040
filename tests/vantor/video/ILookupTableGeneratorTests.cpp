/*
 * Checks the generator base through two subclasses: one derives its name and table from a step,
 * the other overrides nothing. The name is computed on request, so a caller runs updateName,
 * clears the stale flag and then reads getName.
 */
#include "vantor/video/ILookupTableGenerator.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace vantor;
using namespace vantor::video;

// A generator whose name and table follow one parameter, as the concrete generators do.
class RampGenerator : public ILookupTableGenerator {
public:
    explicit RampGenerator(uint32_t step) : m_step(step) {}
    void generate(uint32_t* table, uint32_t entryCount) override {
        for (uint32_t i = 0; i < entryCount; ++i) {
            table[i] = i * m_step;
        }
    }
    void updateName() override { m_name = "ramp" + std::to_string(m_step); }

private:
    uint32_t m_step;
};

class BaseGenerator : public ILookupTableGenerator {};

TEST(ILookupTableGenerator, ANewGeneratorsNameIsStaleUntilRecomputed) {
    Ptr<ILookupTableGenerator> ramp(new RampGenerator(3));
    ASSERT_TRUE(ramp->isNameStale());
    EXPECT_EQ(ramp->getName(), "");
    // The manager's step before it reads the name.
    ramp->updateName();
    // RampGenerator's updateName sets just the name, so the caller clears the flag itself.
    ramp->setNameStale(false);
    EXPECT_EQ(ramp->getName(), "ramp3");

    uint32_t table[ILookupTableGenerator::kTableEntries] = {};
    ramp->generate(table, ILookupTableGenerator::kTableEntries);
    // Entry 511 is 511 * 3 = 1533; the read stays in bounds as long as kTableEntries is at least
    // 512.
    EXPECT_EQ(table[511], 1533u);
}

TEST(ILookupTableGenerator, TheBaseFillsNothingAndKeepsItsName) {
    Ptr<ILookupTableGenerator> base(new BaseGenerator);
    uint32_t table[4] = {1, 2, 3, 4};
    base->generate(table, 4);
    base->updateName();
    EXPECT_EQ(table[3], 4u);
    EXPECT_EQ(base->getName(), "");
}

} // namespace
