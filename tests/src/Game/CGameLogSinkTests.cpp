// The engine's logger in the program: one line of the log per message, with its level.
#include "Game/CGameLogSink.h"

#include "vantor/os/Printer.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

// What the sink wrote into its stream.
std::string GameLogWrittenBy(std::FILE* output) {
    // The stream was last written to, and C requires a flush or a repositioning before it may be
    // read. Rewinding also makes the text start with the first message.
    std::fflush(output);
    std::rewind(output);
    std::string text;
    // c is an int because EOF must stay distinct from every byte value.
    for (int c; (c = std::fgetc(output)) != EOF;) {
        text.push_back(static_cast<char>(c));
    }
    return text;
}

// Turns variable arguments into the va_list that logf takes. The list may not be used again after
// the call, only ended.
void GameLogFormatted(vantor::ILogSink& sink, int level, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    sink.logf(level, format, arguments);
    va_end(arguments);
}

TEST(CGameLogSink, EachMessageIsOneLineWithItsLevelAndHint) {
    std::FILE* output = std::tmpfile();
    ASSERT_NE(output, nullptr);
    const vantor::Ptr<CGameLogSink> sink(new CGameLogSink(output));
    sink->log("Could not find shader, using pink wireframe...", vantor::ELL_ERROR);
    // The hint follows the message after a colon and a space, on the same line.
    sink->logHint("Error decompressing", "title.png", vantor::ELL_ERROR);
    sink->log("CGameObjectManager: cannot read gol.bin\n", 5); // its own line feed is dropped
    sink->log("Buffer released is not in VRAM", vantor::ELL_WARNING);
    GameLogFormatted(*sink, vantor::ELL_INFORMATION, "Resizing window (%d %d)", 640, 960);
    sink->log("- TASK: creating loading task for texture: a.png", vantor::ELL_TRACE); // below the level
    EXPECT_EQ(GameLogWrittenBy(output), "[engine error] Could not find shader, using pink wireframe...\n"
                                        "[engine error] Error decompressing: title.png\n"
                                        "[engine error] CGameObjectManager: cannot read gol.bin\n"
                                        "[engine warning] Buffer released is not in VRAM\n"
                                        "[engine info] Resizing window (640 960)\n");
    std::fclose(output);
}

TEST(CGameLogSink, TheLevelSilencesWhatIsBelowItAndLongMessagesAreWrittenWhole) {
    std::FILE* output = std::tmpfile();
    ASSERT_NE(output, nullptr);
    const vantor::Ptr<CGameLogSink> sink(new CGameLogSink(output));
    EXPECT_EQ(sink->getLogLevel(), vantor::ELL_INFORMATION);
    // At ELL_NONE even an error is dropped, so "silenced" must be missing from the output.
    sink->setLogLevel(vantor::ELL_NONE); // as the texture manager does for a while
    sink->log("silenced", vantor::ELL_ERROR);
    sink->setLogLevel(vantor::ELL_TRACE);
    // Long enough that a short fixed buffer would cut it. The trace line after it shows that the
    // line feed is still written at the end.
    const std::string compileLog(3000, 'e');
    GameLogFormatted(*sink, vantor::ELL_ERROR, "compiling GLSL %s shader \"%s\": failed:\n%s", "fragment", "a.frag",
                     compileLog.c_str());
    sink->log("traced", vantor::ELL_TRACE);
    EXPECT_EQ(GameLogWrittenBy(output), "[engine error] compiling GLSL fragment shader \"a.frag\": failed:\n" +
                                            compileLog + "\n[engine trace] traced\n");
    std::fclose(output);
}

TEST(CGameLogSink, OnceInstalledTheEnginePrinterReachesIt) {
    std::FILE* output = std::tmpfile();
    ASSERT_NE(output, nullptr);
    {
        const vantor::Ptr<CGameLogSink> sink(new CGameLogSink(output));
        // The printer is given a bare pointer, so it has to be reset before the sink's scope ends.
        vantor::os::Printer::setLogger(sink.get());
        vantor::os::Printer::logError("set wrap mode %s failed", "mirror");
        vantor::os::Printer::setLogger(nullptr);
    }
    // Read after the sink's scope has ended, so the sink must not close the stream it was given;
    // the test closes it itself.
    EXPECT_EQ(GameLogWrittenBy(output), "[engine info] set wrap mode mirror failed\n");
    std::fclose(output);
}

} // namespace
