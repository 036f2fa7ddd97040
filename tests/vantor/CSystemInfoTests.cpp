/*
 * Checks CSystemInfo in both its roles: answering a version text and clock rate, and keeping
 * clipboard text behind the ISystemOperator interface.
 */
#include "vantor/CSystemInfo.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CSystemInfo, AnswersItsVersionTextAndTheSystemClockRate) {
    vantor::Ptr<vantor::CSystemInfo> info(new vantor::CSystemInfo("macosx - BKF"));
    EXPECT_EQ(info->getVersionText(), "macosx - BKF");
    uint32_t rate = 0;
    ASSERT_TRUE(info->getClockRate(&rate));
    EXPECT_GT(rate, 0u);
    // The result pointer is optional; with null the call still succeeds.
    EXPECT_TRUE(info->getClockRate(nullptr));
}

TEST(CSystemInfo, KeepsTheClipboardsTextAsTheSystemOperator) {
    vantor::Ptr<vantor::ISystemOperator> clipboard(new vantor::CSystemInfo(""));
    EXPECT_EQ(clipboard->getTextFromClipboard(), nullptr);
    std::string text = "abc";
    clipboard->copyToClipboard(text.c_str());
    text = "xyz"; // a copy is kept
    EXPECT_STREQ(clipboard->getTextFromClipboard(), "abc");
    clipboard->copyToClipboard("");
    EXPECT_STREQ(clipboard->getTextFromClipboard(), "");
    // Null empties the clipboard back to its initial null answer, whereas an empty string counts
    // as text.
    clipboard->copyToClipboard(nullptr);
    EXPECT_EQ(clipboard->getTextFromClipboard(), nullptr);
}

} // namespace
