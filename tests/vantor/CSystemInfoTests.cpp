#include "vantor/CSystemInfo.h"

#include <gtest/gtest.h>

namespace {

TEST(CSystemInfo, AnswersItsVersionTextAndTheSystemClockRate) {
    vantor::Ptr<vantor::CSystemInfo> info(new vantor::CSystemInfo("macosx - BKF"));
    EXPECT_EQ(info->getVersionText(), "macosx - BKF");
    uint32_t rate = 0;
    ASSERT_TRUE(info->getClockRate(&rate));
    EXPECT_GT(rate, 0u);
    EXPECT_TRUE(info->getClockRate(nullptr));
}

} // namespace
