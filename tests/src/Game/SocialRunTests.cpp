// The social feature in the running program, as tools/bundle/social.input plays it: from the title splash to the
// main menu, whose SOCIAL button opens the feature over the menus; its view tree is written, its inbox tab tapped,
// and the view closed as its user would, after which the menus come back. On the phone's and the pad's screens,
// each with its own frame.

#include "tests/support/ProgramRun.h"
#include "tests/support/TempSandbox.h"
#include "tools/bundle/SampleBundle.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace gametest {
// Its own namespace: the whole-program tests share names in a unity build.
namespace socialrun {
namespace {

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The numbers N of the log's "[states] top N" lines, in order.
std::vector<int> TopStates(const std::string& log) {
    std::vector<int> states;
    const std::regex line(R"(\[states\] top (\d+))");
    for (auto found = std::sregex_iterator(log.begin(), log.end(), line); found != std::sregex_iterator(); ++found) {
        states.push_back(std::stoi((*found)[1].str()));
    }
    return states;
}

// A screen shape, and what its run shows: the point of the main menu's SOCIAL button in the script's portrait
// points, and the feature's frame lines of the view tree (the content view, the tab bar and its inbox tab).
struct SScreenShape {
    const char* name;
    std::vector<std::string> arguments;
    const char* socialButton;
    const char* inboxTap;
    std::vector<std::string> frameLines;
};

class SocialRunTest : public ::testing::Test {
protected:
    // The bundle's script on the shape: its taps moved to the shape's points.
    std::filesystem::path Script(const SScreenShape& shape) {
        std::string text = ReadText(SAMPLE_SOCIAL_INPUT);
        text = std::regex_replace(text, std::regex(" 62 240\n"), std::string(" ") + shape.socialButton + "\n");
        text = std::regex_replace(text, std::regex("view-tap 100 455\n"),
                                  std::string("view-tap ") + shape.inboxTap + "\n");
        const std::filesystem::path script = sandbox.Temp() / (std::string(shape.name) + ".input");
        std::ofstream(script, std::ios::binary) << text;
        return script;
    }

    tests::TempSandbox sandbox;
};

TEST_F(SocialRunTest, TheMenusSocialButtonOpensTheFeatureWhoseViewClosesBackToTheMenus) {
    const SScreenShape shapes[] = {
        {"phone",
         {"--screen", "320x480@2"},
         "62 240",
         "100 455",
         {"  UIView (0, 0, 320, 480) ", "    UIImageView (0, 418, 320, 62) ", "    UIButton (91, 421, 62, 56) tag=2 "}},
        {"pad",
         {"--device", "pad", "--screen", "768x1024@1"},
         "236 512",
         "458 737",
         {"  UIView (0, 0, 1024, 768) ", "    UIImageView (0, 706, 1024, 62) ",
          "    UIButton (427, 709, 62, 56) tag=2 "}},
    };
    for (const SScreenShape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        const tests::TempSandbox run;
        ASSERT_TRUE(tools::SampleBundle(run.Root()).WriteAll());
        std::vector<std::string> arguments = {
            "--sandbox", run.Root().string(), "--input", Script(shape).string(), "--frames", "400", "--virtual-time"};
        arguments.insert(arguments.end(), shape.arguments.begin(), shape.arguments.end());
        const tests::ProgramRun program =
            tests::RunProgram(VESK3_PROGRAM, arguments, sandbox.Temp() / (std::string(shape.name) + ".log"));
        ASSERT_EQ(program.status, 0) << program.output;
        const std::string& log = program.output;
        for (const char* report : {"runtime error", "AddressSanitizer", "LeakSanitizer"}) {
            EXPECT_EQ(log.find(report), std::string::npos) << log;
        }
        // The main menu (60), the social feature's state over it (23), the menus loading again (44), the main menu.
        const std::vector<int> states = TopStates(log);
        const std::vector<int> expectedTail{60, 23, 44, 60};
        ASSERT_GE(states.size(), expectedTail.size()) << log;
        EXPECT_EQ(std::vector<int>(states.end() - 4, states.end()), expectedTail) << log;
        EXPECT_NE(log.find("[views] view tree written to temp/social-views.txt"), std::string::npos) << log;

        const std::string tree = run.Read("temp/social-views.txt");
        for (const std::string& line : shape.frameLines) {
            EXPECT_NE(tree.find("\n" + line), std::string::npos) << line << "\n" << tree;
        }
        EXPECT_NE(tree.find("text=\"Inbox\""), std::string::npos) << tree;
        EXPECT_EQ(log.find("[views] view-tap"), std::string::npos) << "the tab took the tap";
    }
}

} // namespace
} // namespace socialrun
} // namespace gametest
