// The social feature in the running program, as tools/bundle/social.input plays it against the online stand-in
// program: from the title splash to the main menu, whose SOCIAL button opens the feature over the menus and its
// start page from the stand-in's social web application over HTTPS (the test CA), which opens the enciphered start
// query; its view tree is written, its inbox tab tapped, its upload signal link followed (the bridge copies the
// player's save to the stand-in's social service and says so in an alert), a link to the same path on another
// host loads it as a page and uploads nothing, and the view closes as its user would, back to the menus. On the
// phone's and the pad's screens, each with its own frame; a second phone run logs the same lines and leaves the
// same files.

#include "tests/src/Game/RunFramePixels.h"
#include "tests/support/SampleRuns.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/StandInProcess.h"
#include "tests/support/TempSandbox.h"
#include "tools/bundle/SampleBundle.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace gametest {
// Its own namespace: the whole-program tests share names in a unity build.
namespace socialrun {
namespace {

// The stand-in's "[stand-in] social..." lines, in order.
std::vector<std::string> SocialLines(const std::string& log) {
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("[stand-in] social", 0) == 0) {
            lines.push_back(line.substr(11));
        }
    }
    return lines;
}

// Standard Base64, decoded by OpenSSL.
std::vector<uint8_t> DecodeBase64(const std::string& text) {
    std::vector<uint8_t> bytes(text.size());
    const int decoded =
        EVP_DecodeBlock(bytes.data(), reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()));
    if (decoded < 0) {
        return {};
    }
    const auto padding =
        static_cast<int>(std::count(text.end() - std::min<std::ptrdiff_t>(2, text.size()), text.end(), '='));
    bytes.resize(static_cast<std::size_t>(decoded - padding));
    return bytes;
}

// What two runs must share, with the stand-ins' ports masked: the main thread's ordered lines of the feature, the
// views, the states and the alerts, and the files the run leaves.
std::string Transcript(const std::string& log, const std::vector<std::pair<std::string, std::string>>& files) {
    const std::regex kept(R"((\[social\] page|\[views\]|\[states\] top|\[app\] alert)[^\n]*)");
    std::string text;
    for (auto found = std::sregex_iterator(log.begin(), log.end(), kept); found != std::sregex_iterator(); ++found) {
        text += found->str() + "\n";
    }
    for (const auto& [name, bytes] : files) {
        text += "== " + name + "\n" + bytes;
    }
    return std::regex_replace(text, std::regex(R"((localhost|127\.0\.0\.1):\d+)"), "$1:PORT");
}

// The machine's own interface addresses, upper case ("/sys/class/net/*/address").
std::vector<std::string> MachineAddresses() {
    std::vector<std::string> addresses;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/sys/class/net", error)) {
        std::string address = ReadText(entry.path() / "address");
        address.erase(std::remove(address.begin(), address.end(), '\n'), address.end());
        std::transform(address.begin(), address.end(), address.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        addresses.push_back(address);
    }
    return addresses;
}

// A screen shape, and what its run shows: the point of the main menu's SOCIAL button in the script's portrait
// points, and the feature's frame lines of the view tree (the content view, the tab bar and its inbox tab, the
// header's title of the start page).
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
        std::string text = ReadText(tests::FindSampleRun("social").Input());
        text = std::regex_replace(text, std::regex(" 94 240\n"), std::string(" ") + shape.socialButton + "\n");
        text = std::regex_replace(text, std::regex("view-tap 100 455\n"),
                                  std::string("view-tap ") + shape.inboxTap + "\n");
        const std::filesystem::path script = sandbox.Temp() / (std::string(shape.name) + ".input");
        std::ofstream(script, std::ios::binary) << text;
        return script;
    }

    tests::TempSandbox sandbox;
};

TEST_F(SocialRunTest, TheMenusSocialButtonOpensTheFeatureWhoseViewClosesBackToTheMenus) {
    // The phone at scale 1 (a quarter of the retina phone's pixels for the software rasteriser; the checks read the
    // view tree, in points): the menu camera's table narrows that screen's view to the middle of the main menu's
    // card, where its SOCIAL button shows at the bottom, at landscape point (240, 285).
    const SScreenShape phone = {"phone",
                                {"--screen", "320x480@1"},
                                "35 240",
                                "100 455",
                                {"  UIView (0, 0, 320, 480) ", "    UIImageView (0, 418, 320, 62) ",
                                 "    UIButton (91, 421, 62, 56) tag=2 ",
                                 "      UILabel (70, 7, 180, 30) bg=(0, 0, 0, 0) text=\"Home\" "}};
    SScreenShape phoneAgain = phone;
    phoneAgain.name = "phone again";
    const SScreenShape shapes[] = {
        phone,
        {"pad",
         {"--device", "pad", "--screen", "768x1024@1"},
         "308 512",
         "458 737",
         {"  UIView (0, 0, 1024, 768) ", "    UIImageView (0, 706, 1024, 62) ",
          "    UIButton (427, 709, 62, 56) tag=2 ", "      UILabel (332, 7, 360, 30) bg=(0, 0, 0, 0) text=\"Home\" "}},
        // The phone once more: the same lines and files as its first run.
        phoneAgain,
    };
    // The player's save: binary, zeros among its bytes.
    std::mt19937 random(292);
    std::string save(1000, '\0');
    for (char& byte : save) {
        byte = static_cast<char>(random() % 4 == 0 ? 0 : random());
    }
    std::vector<std::string> transcripts;
    for (const SScreenShape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        const tests::TempSandbox run;
        ASSERT_TRUE(tools::SampleBundle(run.Root()).WriteAll());
        run.Write("Documents/save.dat", save);
        tests::StandInProcess standIn(ONLINE_STANDIN_PROGRAM, {"--sandbox", run.Root().string(), "--seconds", "300"},
                                      sandbox.Temp() / (std::string(shape.name) + "-standin.log"));
        ASSERT_TRUE(standIn.WaitFor("online stand-in ready")) << standIn.Log();
        // The run ends soon after the menus are back: the main menu is on top again some fifty frames after the
        // script's close at frame 360 (the menus load a step a frame), and each menu frame costs tens of
        // milliseconds at these screens' pixels, against a fraction of one for the feature's.
        std::vector<std::string> arguments = {
            "--sandbox", run.Root().string(), "--input", Script(shape).string(), "--frames",
            std::to_string(tests::FindSampleRun("social").Frames()), "--virtual-time"};
        arguments.insert(arguments.end(), shape.arguments.begin(), shape.arguments.end());
        const tests::ProgramRun program =
            tests::RunProgram(VESK3_PROGRAM, arguments, sandbox.Temp() / (std::string(shape.name) + ".log"));
        EXPECT_EQ(standIn.Stop(), 0);
        const std::string standInLog = standIn.Log();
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
        // The scripted close finds the feature's view and ends its service loop.
        EXPECT_EQ(log.find("[views] no view named"), std::string::npos) << log;
        EXPECT_NE(log.find("[social] service loop ended"), std::string::npos) << log;

        // The stand-in opened the start query: English, not remembered, the sandbox's device address.
        const std::string udid = ReadText(run.Root() / "Library" / "DeviceNetworkAddress");
        ASSERT_EQ(udid.size(), 17u);
        for (const std::string& machine : MachineAddresses()) {
            EXPECT_NE(udid, machine);
        }
        // The pages in the order the script visits them; the upload signal is never loaded on its own host, the
        // same path on another host is a page and uploads nothing.
        const std::vector<std::string> expectedLines = {
            "social GET /kelvo/ start lg=EN remember_me=0 udid=" + udid + " valid",
            "social GET /kelvo/messages/",
            "social-service 66 saveFile",
            "social GET /kelvo/away/",
            "social GET /kelvo/account/signal-upload",
        };
        EXPECT_EQ(SocialLines(standInLog), expectedLines) << standInLog;
        EXPECT_EQ(DecodeBase64(run.Read("temp/online-social/social-store-saveFile")),
                  std::vector<uint8_t>(save.begin(), save.end()));
        EXPECT_NE(log.find("[app] alert \"\": UploadDone done"), std::string::npos) << log;

        // The frame of the build and orientation, titled by its start page; the inbox tab's page with its title.
        EXPECT_NE(log.find("[views] view tree written to temp/social-views.txt"), std::string::npos) << log;
        const std::string tree = run.Read("temp/social-views.txt");
        for (const std::string& line : shape.frameLines) {
            EXPECT_NE(tree.find("\n" + line), std::string::npos) << line << "\n" << tree;
        }
        EXPECT_NE(tree.find("text=\"Inbox\""), std::string::npos) << tree;
        EXPECT_EQ(log.find("[views] view-tap"), std::string::npos) << "the tab took the tap";
        EXPECT_NE(log.find("[social] page /kelvo/messages/"), std::string::npos) << log;
        // The other host's page, reached through a redirect, shows before the close.
        EXPECT_NE(log.find("[social] page /kelvo/account/signal-upload"), std::string::npos) << log;
        const std::string inbox = run.Read("temp/social-inbox.txt");
        EXPECT_NE(inbox.find("text=\"Messages\""), std::string::npos) << inbox;

        std::string standInLines;
        for (const std::string& line : SocialLines(standInLog)) {
            standInLines += std::regex_replace(line, std::regex("udid=" + udid), "udid=SANDBOX") + "\n";
        }
        transcripts.push_back(
            Transcript(log, {{"stand-in", standInLines},
                             {"social-views.txt", tree},
                             {"social-inbox.txt", inbox},
                             {"social-store-saveFile", run.Read("temp/online-social/social-store-saveFile")},
                             {"save.dat", run.Read("Documents/save.dat")}}));
    }
    ASSERT_EQ(transcripts.size(), 3u);
    EXPECT_NE(transcripts[0].find("[social] page /kelvo/messages/\n"), std::string::npos) << transcripts[0];
    EXPECT_NE(transcripts[0].find("social GET /kelvo/ start lg=EN remember_me=0 udid=SANDBOX valid"), std::string::npos)
        << transcripts[0];
    EXPECT_EQ(transcripts[0], transcripts[2]);
}

} // namespace
} // namespace socialrun
} // namespace gametest
