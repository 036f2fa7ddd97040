/*
 * Checks that the static Printer turns its plain, hinted and formatted calls into messages for one
 * installed logger. The logger is shared state, so the first test needs none installed, and the
 * others put a capturing sink in place and compare what reached it.
 */
#include "vantor/os/Printer.h"

#include "tests/vantor/CapturingLogSink.h"

#include <gtest/gtest.h>

namespace {

using vantor::os::Printer;
using vantor::testing::CapturingLogSink;
using vantor::testing::ScopedCapturingLogSink;

TEST(Printer, WithoutALoggerEverythingIsDroppedAndTheLevelIsNone) {
    ASSERT_EQ(Printer::getLogger(), nullptr);
    Printer::log("dropped", vantor::ELL_ERROR);
    Printer::logHint("dropped", "hint", vantor::ELL_ERROR);
    Printer::logf(vantor::ELL_ERROR, "dropped %d", 1);
    Printer::logError("dropped %s", "too");
    // With no logger to hold it, a level set here is lost, so the query below still answers
    // ELL_NONE.
    Printer::setLogLevel(vantor::ELL_TRACE);
    EXPECT_EQ(Printer::getLogLevel(), vantor::ELL_NONE);
}

TEST(Printer, ForwardsEveryMessageWithItsLevelToTheInstalledLogger) {
    ScopedCapturingLogSink log;
    Printer::log("Unable to open scene file", vantor::ELL_ERROR);
    Printer::logHint("loading failed", "scene.bdae", vantor::ELL_WARNING);
    Printer::logf(vantor::ELL_TRACE, "- TASK: creating loading task for texture: %s", "rock.png");
    Printer::logError("set wrap mode %s failed", "repeat");
    Printer::logf(5, "creating material renderer %s: maximum number of techniques reached (%d)", "lit", 8);

    // The size is asserted first because the loop below indexes expected with the same counter.
    ASSERT_EQ(log->messages.size(), 5u);
    // ELL_ERROR arrives as 3, whereas logError sends 1, and a bare number such as 5 passes through
    // unchanged.
    const CapturingLogSink::Message expected[] = {
        {3, "Unable to open scene file", ""},
        {2, "loading failed", "scene.bdae"},
        {0, "- TASK: creating loading task for texture: rock.png", ""},
        {1, "set wrap mode repeat failed", ""},
        {5, "creating material renderer lit: maximum number of techniques reached (8)", ""},
    };
    for (size_t i = 0; i < log->messages.size(); ++i) {
        EXPECT_EQ(log->messages[i].level, expected[i].level) << i;
        EXPECT_EQ(log->messages[i].text, expected[i].text) << i;
        EXPECT_EQ(log->messages[i].hint, expected[i].hint) << i;
    }
}

TEST(Printer, LevelGoesToTheLoggerAndTheLoggerIsKeptAliveWhileInstalled) {
    vantor::Ptr<CapturingLogSink> sink(new CapturingLogSink);
    Printer::setLogger(sink.get());
    // One reference belongs to the local Ptr and one to the Printer; setting a null logger gives
    // the second back.
    EXPECT_EQ(sink->getReferenceCount(), 2);
    Printer::setLogLevel(vantor::ELL_WARNING);
    EXPECT_EQ(Printer::getLogLevel(), vantor::ELL_WARNING);
    EXPECT_EQ(sink->getLogLevel(), vantor::ELL_WARNING);
    Printer::setLogger(nullptr);
    EXPECT_EQ(sink->getReferenceCount(), 1);
    EXPECT_EQ(Printer::getLogLevel(), vantor::ELL_NONE);
}

} // namespace
