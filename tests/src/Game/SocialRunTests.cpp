// The social feature in the running program, as tools/bundle/social.input plays it: from the title splash to the
// main menu, whose SOCIAL button opens the feature over the menus and its start page from a web server over
// HTTPS (the test CA); its view tree is written, its inbox tab tapped, its upload signal link followed, and the
// view closed as its user would, after which the menus come back. On the phone's and the pad's screens, each with
// its own frame.

#include "tests/support/LocalHttpServer.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempSandbox.h"
#include "tests/support/TestCertificates.h"
#include "tools/bundle/SampleBundle.h"

#include <gtest/gtest.h>
#include <mutex>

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

// Every page is "Page PATH"; the requests' targets are kept.
class PageServer {
public:
    explicit PageServer(const vesk::testing::TestCertificates& certificates)
        : m_tls{certificates.server.certificatePath, certificates.server.keyPath},
          m_server([this](const vesk::testing::LocalHttpServer::Exchange& exchange) { return Answer(exchange); },
                   &m_tls) {}
    // "https://localhost:PORT": the social web address setting.
    std::string Address() const { return "https://localhost:" + std::to_string(m_server.port()); }
    std::vector<vesk::testing::LocalHttpServer::Exchange> Requests() const {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_requests;
    }

private:
    vesk::testing::LocalHttpServer::Reply Answer(const vesk::testing::LocalHttpServer::Exchange& exchange) {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_requests.push_back(exchange);
        }
        vesk::testing::LocalHttpServer::Reply reply;
        const std::string path = exchange.target.substr(0, exchange.target.find('?'));
        reply.body = "<html><head><title>Page " + path + "</title></head><body></body></html>";
        reply.headers = {{"Content-Type", "text/html"}};
        return reply;
    }

    vesk::testing::LocalHttpServer::TlsFiles m_tls;
    mutable std::mutex m_lock;
    std::vector<vesk::testing::LocalHttpServer::Exchange> m_requests;
    vesk::testing::LocalHttpServer m_server;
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
    vesk::testing::TestCertificates certificates;
    ASSERT_TRUE(vesk::testing::TestCertificates::Make(sandbox.Temp() / "certificates", certificates));
    for (const SScreenShape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        const PageServer pages(certificates);
        const tests::TempSandbox run;
        tools::SampleBundle bundle(run.Root());
        ASSERT_TRUE(bundle.WriteAll());
        ASSERT_TRUE(bundle.Write("certificates/ca.pem", ReadText(certificates.caPath)));
        ASSERT_TRUE(bundle.Write(
            "oconf.bar", "PRX: 18154\nCAFilePath: certificates/ca.pem\nKelvoWebAddress: " + pages.Address() + "\n"));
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
        // The scripted close finds the feature's view and ends its service loop.
        EXPECT_EQ(log.find("[views] no view named"), std::string::npos) << log;
        EXPECT_NE(log.find("[social] service loop ended"), std::string::npos) << log;
        EXPECT_NE(log.find("[views] view tree written to temp/social-views.txt"), std::string::npos) << log;

        const std::string tree = run.Read("temp/social-views.txt");
        for (const std::string& line : shape.frameLines) {
            EXPECT_NE(tree.find("\n" + line), std::string::npos) << line << "\n" << tree;
        }
        EXPECT_NE(tree.find("text=\"Inbox\""), std::string::npos) << tree;
        EXPECT_EQ(log.find("[views] view-tap"), std::string::npos) << "the tab took the tap";

        // The start page was asked for over HTTPS with the enciphered start query; the signal link was taken by the
        // feature, never loaded. (Whether the page's answer is shown before the scripted steps is not checked here:
        // it comes in real time while the frames run in virtual time.)
        const std::vector<vesk::testing::LocalHttpServer::Exchange> requests = pages.Requests();
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests[0].target.rfind("/kelvo/?", 0), 0u) << requests[0].target;
        EXPECT_EQ(requests[0].parameters.count("data"), 1u);
        for (const auto& request : requests) {
            EXPECT_EQ(request.target.find("signal-upload"), std::string::npos) << request.target;
        }
    }
}

} // namespace
} // namespace socialrun
} // namespace gametest
