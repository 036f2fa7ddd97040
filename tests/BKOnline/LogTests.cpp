/*
 * Checks which log lines reach the listener, how they are cut, and how secret values are masked on
 * the way out. The fixture's tests write through the log and read the result from
 * BackEndLogCapture, while the last test calls the redaction function directly. The log level is
 * shared by the whole process, so the fixture puts it back to 3 after each test.
 */
#include "BKOnline/BKBaseLib/src/BaseLib/Log.h"
#include "BackEndLogCapture.h"
#include "platform/net/LogRedaction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using BKBaseLib::BKXEvent;
using BKBaseLib::EventDispatcher;
using BKBaseLib::Log;
using BKBaseLib::LogEvent;

using bkonline_tests::BackEndLogCapture;

void OtherListener(EventDispatcher&, BKXEvent&) {
    FAIL() << "a second log listener is never called";
}

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        BackEndLogCapture::Install();
        // The capture has to be installed first: the log keeps the listener it has, and one added
        // later is not called.
        Log::AddLogListener(&OtherListener);
    }
    void TearDown() override { Log::SetLogLevel(3); }
};

TEST_F(LogTest, LevelsPassUpToTheThresholdAndBadThresholdsAreIgnored) {
    Log::SetLogLevel(5);
    BK_LOG(4, "warning %d", 1);
    Log::SetLogLevel(3);
    BK_LOG(4, "warning %d", 2);
    // Both 6 and -1 lie outside the accepted range, so the threshold stays at 3.
    Log::SetLogLevel(6);
    Log::SetLogLevel(-1);
    EXPECT_EQ(Log::GetLogLevel(), 3);
    BK_LOG(1, "failure");
    // A line passes when its level is not above the threshold. Level 4 passes at 5 but not at 3,
    // so "warning 2" is missing and two of the three lines remain.
    ASSERT_EQ(BackEndLogCapture::Lines().size(), 2u);
    EXPECT_EQ(BackEndLogCapture::Lines()[0].GetErrorMsg(), "warning 1");
    EXPECT_EQ(BackEndLogCapture::Lines()[0].GetLevel(), 4);
    EXPECT_EQ(BackEndLogCapture::Lines()[1].GetErrorMsg(), "failure");
    Log::Print("file.cpp", "HandleError", 74, 1, "x");
    EXPECT_EQ(BackEndLogCapture::Lines().back().GetSender(), "HandleError[LINE:74]");
    Log::SetLogLevel(0);
    BK_LOG(1, "nothing passes at 0");
    EXPECT_EQ(BackEndLogCapture::Lines().size(), 3u);
}

TEST_F(LogTest, ALongLineIsCutTo1023CharactersAndSecretsNeverLeave) {
    const std::string longText(2000, 'a');
    BK_LOG(1, "%s", longText.c_str());
    ASSERT_EQ(BackEndLogCapture::Lines().size(), 1u);
    EXPECT_EQ(BackEndLogCapture::Lines()[0].GetErrorMsg(), std::string(1023, 'a'));
    BK_LOG(1, "GET /login?user=bob&password=x&access_token=y HTTP/1.1");
    // A masked value ends at the next & or space, so the user name and the protocol stay readable.
    EXPECT_EQ(BackEndLogCapture::Lines()[1].GetErrorMsg(), "GET /login?user=bob&password=***&access_token=*** HTTP/1.1");
}

TEST(LogRedactionTest, SecretValuesGoInEveryFormRequestsCarryThem) {
    struct Case {
        const char* line;
        const char* redacted;
    };
    // The end of a value depends on the form: & or a space in a query, the line end in a header,
    // the closing quote in JSON. An empty value stays empty, and text without a secret key comes
    // back unchanged.
    for (const Case& test : {
             Case{"password=x&access_token=y", "password=***&access_token=***"},
             Case{"Authorization: Basic Ym9iOnNlY3JldA==\r\nHost: a", "Authorization: ***\r\nHost: a"},
             Case{"{\"user\":\"bob\",\"sessionKey\":\"abc\"}", "{\"user\":\"bob\",\"sessionKey\":\"***\"}"},
             Case{"X-Session-Key: 12ab", "X-Session-Key: ***"},
             Case{"EstablishConnection random = 5, https://host:443/x", "EstablishConnection random = 5, https://host:443/x"},
             Case{"Token=; pwd='q'", "Token=; pwd='***'"},
             Case{"GET /verify?access_token=t&nonce=123456 HTTP/1.1", "GET /verify?access_token=***&nonce=*** HTTP/1.1"},
         }) {
        EXPECT_EQ(platform::net::RedactSecrets(test.line), test.redacted) << test.line;
    }
}

} // namespace
