// The user, friend and message components against the loopback web service, and their reply readers.
#include "BKXPlayer/src/Online/BKXPlayerMessage.h"
#include "BKXPlayer/src/Online/BKXPlayerUser.h"
#include "BKXPlayer/src/Online/BKXPlayerUserFriend.h"
#include "BKXPlayer/src/Online/Base64.h"
#include "BKXPlayer/src/Online/RequestRecord.h"
#include "WebTestSupport.h"
#include "tests/support/WebReplyRecords.h"
#include "tools/vantor/PngFileWriter.h"

#include <functional>
#include <tuple>

namespace {

using online_tests::CapturedLog;
using online_tests::Outcome;
using online_tests::RecordingWebObserver;
using online_tests::WebServiceTest;
using vesk::testing::WebServiceStandIn;
namespace replies = vesk::testing::web_replies;

// Fixture for the user, friend and message components. Make() replaces m_service on each call, so
// records() and requestCount() speak for the service of the latest Make() only. The locals of a
// test body die before the fixture's members, so the observer outlives the components that point
// at it.
class UserWebTest : public WebServiceTest {
protected:
    // A component of the type on a service that answers every record with the reply.
    template <class Component> std::unique_ptr<Component> Make(const std::string& reply) {
        // The handler keeps its own copy of the reply, since it runs long after Make() has
        // returned and the caller's string may be gone.
        m_service = std::make_unique<WebServiceStandIn>(std::string(kDefaultBlobAlphabet),
                                                        [reply](const std::string&) { return reply; });
        UseService(m_service->serviceUrl());
        auto component = std::make_unique<Component>();
        component->SetUser("bob");
        component->SetObserver(&m_observer);
        return component;
    }

    RecordingWebObserver m_observer;
    std::unique_ptr<WebServiceStandIn> m_service;
};

// Feeds ParseFriendList directly, without a request, with lists whose announced count and real
// number of records agree or differ. The list must end at the records that are there, whatever the
// count says.
TEST_F(UserWebTest, FriendListsAreBoundedByTheRecordsTheyHold) {
    struct Case {
        const char* name;
        std::string payload;
        std::vector<std::string> names;
        // Log lines expected about a wrong count: one when the list announces more than it holds
        // ("short" says 2 and holds 1), none when both agree or the payload is empty.
        size_t countLogLines;
    };
    const std::string twoFriends = replies::List(2, {replies::Friend("11", "al", 1), replies::Friend("12", "cy", 3)});
    const std::string hugeCount = "0|1000000|0|" + replies::Record({"1", "x", "", "", "", "1"}) + "|";
    // Keeps the payload tiny, so that nothing in it could back the announced million records.
    ASSERT_LE(hugeCount.size(), 40u);
    const Case cases[] = {
        {"two", twoFriends, {"al", "cy"}, 0},
        {"none", replies::List(0, {}), {}, 0},
        {"short", replies::List(2, {replies::Friend("11", "al", 1)}), {"al"}, 1},
        {"huge count", hugeCount, {"x"}, 1},
        {"empty", "", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto friends = Make<BKXPlayerUserFriend>("");
        // Cleared after Make(), so that only lines from this parse are counted and none carry over
        // from the case before.
        CapturedLog::Clear();
        friends->ParseFriendList(c.payload);
        // An assertion that ends the test, because the loop below indexes up to the expected size.
        ASSERT_EQ(friends->GetFriendCount(), static_cast<int>(c.names.size()));
        // Reserving by the announced count would show here: "huge count" would have a capacity of
        // 1000000 for one record. The empty lists must not have allocated anything.
        EXPECT_LE(friends->GetFriends().capacity(), c.names.size()) << "sized by the records, not by the count";
        for (size_t i = 0; i < c.names.size(); ++i) {
            EXPECT_STREQ(friends->GetFriendName(static_cast<int>(i)), c.names[i].c_str());
        }
        EXPECT_EQ(CapturedLog::Containing("ParseFriendList count").size(), c.countLogLines);
        // The accessors check both ends of the range. With two friends, index 2 and index -1 give
        // null texts, and the state answers -1 instead of reading past the list.
        EXPECT_EQ(friends->GetFriendName(friends->GetFriendCount()), nullptr);
        EXPECT_EQ(friends->GetFriendName(-1), nullptr);
        EXPECT_EQ(friends->GetFriendId(-1), nullptr);
        EXPECT_EQ(friends->GetFriendState(friends->GetFriendCount()), -1);
    }
}

// Takes one friends request through the whole path: the record sent, the reply over HTTP, the
// observer call and the parsed fields.
TEST_F(UserWebTest, AFriendsReplyFillsEveryFieldOfItsRecords) {
    const std::string longName(300, 'n');
    auto friends = Make<BKXPlayerUserFriend>(
        replies::Success(61, replies::List(2, {replies::Friend("11", "al", 1), replies::Friend("12", longName, 3)})));
    ASSERT_EQ(friends->sendGetUserFriends(0, 20, true), 1);
    ASSERT_TRUE(PumpUntilOutcomes(*friends, m_observer));
    // The three arguments (0, 20, true) become s|0, c|20 and hp|1. The 7 is the game id that
    // UseService stores by default, and bob comes from SetUser in Make().
    EXPECT_EQ(m_service->records(), std::vector<std::string>{"f|61|i|7|u|bob|s|0|c|20|hp|1|"});
    ASSERT_EQ(m_observer.outcomes.size(), 1u);
    EXPECT_EQ(m_observer.outcomes[0].kind, Outcome::kSuccess);
    ASSERT_EQ(friends->GetFriendCount(), 2);
    const BKXPlayerUserFriend::Friend& first = friends->GetFriends()[0];
    EXPECT_EQ(first.id, "11");
    EXPECT_EQ(first.state, 1);
    // The test passes only id, name and state. The 1.5, 3, "fr" and 12 are what replies::Friend
    // itself writes into its records, so a change there has to be followed here.
    EXPECT_DOUBLE_EQ(first.triple.value, 1.5);
    EXPECT_EQ(first.triple.second, 3);
    EXPECT_EQ(first.code, "fr");
    EXPECT_EQ(first.value12, 12);
    EXPECT_STREQ(friends->GetFriendId(1), "12");
    // The name of 300 characters is cut to kTextLimit, not refused, and the cut does not shift the
    // fields behind it: the state of the same record still reads 3.
    EXPECT_EQ(friends->GetFriends()[1].name, std::string(BKXPlayerUserFriend::kTextLimit, 'n'));
    EXPECT_EQ(friends->GetFriendState(1), 3);
    EXPECT_EQ(friends->GetFriendStatus(0), 1);
}

// A refused call returns 0 and tells the observer before it returns, which is why nothing here
// calls Update() or waits.
TEST_F(UserWebTest, RefusedRequestsReportTheirCodeAndSendNothing) {
    auto user = Make<BKXPlayerUser>("f|97|r|s|");
    auto messages = Make<BKXPlayerMessage>("f|77|r|s|");
    EXPECT_EQ(user->sendSetUserState(1), 0);
    // A null text has its own code, kMissingText, while the other refusals here give -100.
    EXPECT_EQ(user->sendAppleUserInfo("mac", nullptr, true, "en"), 0);
    EXPECT_EQ(messages->SendOnlineMessage("al", 3, "l", "", 4, false), 0);
    EXPECT_EQ(messages->SendOnlineMessage("al", 1, "l", "o", 4, false), 0);
    // The separator '|' inside the name would split it into two fields of the record.
    EXPECT_EQ(messages->SendOnlineMessage("a|b", 8, nullptr, nullptr, -1, false), 0);
    // Comparing the whole vector checks the order and the number of the reports as well: five
    // calls, five failures, each under the function number of its request.
    EXPECT_EQ(m_observer.outcomes, (std::vector<Outcome>{{Outcome::kFailure, 97, "", -100},
                                                         {Outcome::kFailure, 115, "", BKXPlayerUser::kMissingText},
                                                         {Outcome::kFailure, 77, "", -100},
                                                         {Outcome::kFailure, 77, "", -100},
                                                         {Outcome::kFailure, 77, "", -100}}));
    EXPECT_EQ(m_service->requestCount(), 0);
}

// Sends one request per case and compares the exact record that reaches the service, then does the
// same for friend invitations and for the service user setting.
TEST_F(UserWebTest, RequestsCarryTheirRecords) {
    struct Case {
        // Takes both components, so that one table can hold the requests of either; a case uses
        // the one it needs.
        std::function<int(BKXPlayerUser&, BKXPlayerMessage&)> send;
        std::string record;
    };
    // What the records show: type 8 leaves l and o empty even though "x" and "y" were given, and
    // level -1 adds no level field, while 5 adds level|5. The last flag of SendOnlineMessage picks
    // the key of the name, n for false and un for true. Functions 115 and 116 carry the service
    // user word in u instead of bob, and a null name drops the un pair altogether.
    const Case cases[] = {
        {[](BKXPlayerUser&, BKXPlayerMessage& m) { return m.SendOnlineMessage("al", 8, "x", "y", -1, false); },
         "f|77|i|7|u|bob|t|8|l||o||n|al|"},
        {[](BKXPlayerUser&, BKXPlayerMessage& m) { return m.SendOnlineMessage("al", 3, "l", "o", 5, true); },
         "f|77|i|7|u|bob|t|3|l|l|o|o|un|al|level|5|"},
        {[](BKXPlayerUser& u, BKXPlayerMessage&) { return u.sendGetOnlineUserCount(); }, "f|116|i|7|u|Brenmark|"},
        {[](BKXPlayerUser& u, BKXPlayerMessage&) { return u.sendAppleUserInfo("m1", "pad", false, "de"); },
         "f|115|i|7|u|Brenmark|d|pad|mac|m1|s|full|l|de|"},
        {[](BKXPlayerUser& u, BKXPlayerMessage&) { return u.sendSetUserState(3); }, "f|97|i|7|u|bob|a|3|"},
        {[](BKXPlayerUser& u, BKXPlayerMessage&) { return u.sendGetUserAvatar("al"); }, "f|101|i|7|u|bob|d|al|"},
        {[](BKXPlayerUser& u, BKXPlayerMessage&) { return u.sendGetUserByName(nullptr, false); }, "f|70|i|7|u|bob|"},
        {[](BKXPlayerUser& u, BKXPlayerMessage&) { return u.sendGetUserByName("al", true); }, "f|70|i|7|u|bob|un|al|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        // The reply names function 1, which is none of the functions sent. That is enough here,
        // because the case checks the record and needs only some outcome to end the wait.
        auto user = Make<BKXPlayerUser>("f|1|r|s|");
        // Built after Make(), so that the store already holds the URL of this case's service.
        BKXPlayerMessage messages;
        messages.SetUser("bob");
        messages.SetObserver(&m_observer);
        ASSERT_EQ(c.send(*user, messages), 1);
        // Updates both components, since the loop does not know which of them sent;
        // PumpUntilOutcomes drives only one.
        ASSERT_TRUE(vesk::testing::eventually([&] {
            user->Update();
            messages.Update();
            return !m_observer.outcomes.empty();
        }));
        // Exactly one record, so the component that was not used has sent nothing.
        EXPECT_EQ(m_service->records(), std::vector<std::string>{c.record});
        // A leftover outcome would end the next case's wait at once, before its own record had
        // arrived.
        m_observer.outcomes.clear();
    }
    // A friend invitation by account name with its message, and by player name without one.
    for (const auto& [byAccount, message, record] :
         {std::tuple{true, "hi", "f|59|i|7|u|bob|un|al|m|hi|"}, std::tuple{false, "", "f|59|i|7|u|bob|n|al|"}}) {
        SCOPED_TRACE(record);
        auto friends = Make<BKXPlayerUserFriend>("f|59|r|s|");
        // An empty message leaves out the m field, and the flag selects un (true) or n (false) for
        // the name.
        ASSERT_EQ(friends->sendAddUserFriend("al", message, byAccount), 1);
        ASSERT_TRUE(PumpUntilOutcomes(*friends, m_observer));
        EXPECT_EQ(m_service->records(), std::vector<std::string>{record});
        m_observer.outcomes.clear();
    }
    // The service user word is a setting.
    ServerConfigStore::Instance().SetBundleSetting(BKXPlayerUser::kServiceUserSetting, "Tessa");
    // Made after the setting is stored, and the reply's 42 is what GetOnlineUserCount must return.
    auto user = Make<BKXPlayerUser>("f|116|r|s|42|");
    ASSERT_EQ(user->sendGetOnlineUserCount(), 1);
    ASSERT_TRUE(PumpUntilOutcomes(*user, m_observer));
    EXPECT_EQ(m_service->records(), std::vector<std::string>{"f|116|i|7|u|Tessa|"});
    EXPECT_EQ(user->GetOnlineUserCount(), 42);
    // The store is a singleton, so the changed word would otherwise stay behind when this test has
    // finished.
    ServerConfigStore::Instance().ClearBundleSettings();
}

// Calls the message readers directly with payloads that have no reply head, so no request is made.
TEST_F(UserWebTest, MessageRepliesFillTheTableAndTheLists) {
    auto messages = Make<BKXPlayerMessage>("");
    std::string table;
    // Each row is a leading "r" and three values, the last of them not a number. Row 2, for
    // example, holds 6, 7 and "x".
    for (int row = 0; row < 6; ++row) {
        table += replies::Record({"r", std::to_string(row * 3), std::to_string(row * 3 + 1), "x"}) + "|";
    }
    messages->ReadTable(table);
    for (size_t row = 0; row < 6; ++row) {
        const int32_t first = static_cast<int32_t>(row) * 3;
        // The leading text is skipped and "x" reads as 0, so row 2 becomes {6, 7, 0}.
        EXPECT_EQ(messages->GetTable()[row], (std::array<int32_t, 3>{first, first + 1, 0})) << row;
    }

    // The list announces nine messages and holds one, so one is read. With false a record has
    // seven fields: id, value, four texts and a flag, where "2" counts as set.
    messages->ReadMessageList(
        replies::List(9, {replies::Record({"5", "6", "a", "b", "c", std::string(400, 'd'), "2"})}), false);
    ASSERT_EQ(messages->GetMessages().size(), 1u);
    const BKXPlayerMessage::Message& message = messages->GetMessages()[0];
    EXPECT_EQ(message.id, 5);
    EXPECT_EQ(message.value, 6);
    EXPECT_EQ(message.texts[3].size(), BKXPlayerMessage::kTextLimit);
    EXPECT_TRUE(message.flag);
    // With true a record is shorter, an id and four texts without value or flag. The size stays 1,
    // so a new list replaces the old one and is not added to it.
    messages->ReadMessageList(replies::List(1, {replies::Record({"5", "a", "b", "c", "d"})}), true);
    ASSERT_EQ(messages->GetMessages().size(), 1u);
    EXPECT_EQ(messages->GetMessages()[0].texts, (std::array<std::string, 4>{"a", "b", "c", "d"}));
}

// Hands payloads to ReadReply by function number, as if the head had been read already. One
// component serves all the steps, so a value left from an earlier reply would be noticed.
TEST_F(UserWebTest, UserRepliesFillTheirResultFields) {
    auto user = Make<BKXPlayerUser>("");
    // A user by name: the own record without the prefix, another user's with it.
    user->ReadReply(70, replies::Pairs({{"d", "av1"}, {"t", "Captain"}, {"url", "http://pic/1"}}));
    EXPECT_EQ(user->GetOwnUser().avatar, "av1");
    EXPECT_EQ(user->GetOwnUser().title, "Captain");
    EXPECT_EQ(user->GetOwnUser().url, "http://pic/1");
    // The leading n pair marks the record as another user's. The name of 24 characters is cut to
    // 15, and the avatar, which this reply lacks, comes out empty.
    user->ReadReply(70, replies::Pairs({{"n", "someone-with-a-long-name"}, {"t", std::string(50, 't')}}));
    EXPECT_EQ(user->GetSubject(), "someone-with-a-");
    EXPECT_EQ(user->GetOtherUser().avatar, "");
    EXPECT_EQ(user->GetOtherUser().title, std::string(BKXPlayerUser::kShortTextLimit, 't'));
    EXPECT_EQ(user->GetOwnUser().avatar, "av1") << "the own record stays";
    // Without the avatar pair the title key is the first field.
    user->ReadReply(70, replies::Pairs({{"t", "Major"}, {"url", "http://pic/2"}}));
    // The "av1" of the first reply is gone: a reply without the avatar pair clears the field and
    // does not keep the old value.
    EXPECT_EQ(user->GetOwnUser().avatar, "");
    EXPECT_EQ(user->GetOwnUser().title, "Major");
    EXPECT_EQ(user->GetOwnUser().url, "http://pic/2");

    // A titled user: name, title number, a keyed text, then the state number.
    user->ReadReply(64, "un|al|t|5|k|" + std::string(40, 'x') + "|a|2|");
    EXPECT_EQ(user->GetSubject(), "al");
    EXPECT_EQ(user->GetTitleNumber(), 5);
    EXPECT_EQ(user->GetKeyText(), std::string(BKXPlayerUser::kSubjectLimit, 'x'));
    EXPECT_EQ(user->GetStateNumber(), 2);

    // The game code: "prx" and "cd" found among junk fields, skipped one at a time.
    user->ReadReply(217, "zz|cd|C1|prx|9|");
    // Fields 0 to 3 are zz, cd, C1 and prx. The key cd is found at 1 and its value taken, but the
    // value of prx would be the fifth field and is out of reach.
    EXPECT_EQ(user->GetReplyCode(), "C1");
    EXPECT_EQ(user->GetReplyGameId(), 0) << "only four fields are looked at";
    // Either order of the two keys works. The ten letters of the code are cut to seven.
    user->ReadReply(217, "prx|41|cd|ABCDEFGHIJ|");
    EXPECT_EQ(user->GetReplyGameId(), 41);
    EXPECT_EQ(user->GetReplyCode(), "ABCDEFG");

    // A profile of fourteen values, one of them 10,000 characters long.
    std::vector<std::pair<std::string, std::string>> values;
    // Each value is its index plus one, so a parsed number shows which pair it came from: 8 is
    // k7's, 13 is k12's and 14 is k13's.
    for (int i = 0; i < 14; ++i) {
        values.emplace_back("k" + std::to_string(i), i == 2 ? std::string(10000, 'v') : std::to_string(i + 1));
    }
    user->ReadReply(81, replies::Pairs(values));
    EXPECT_EQ(user->GetProfile().texts[0], "1");
    // The oversized value is cut to kTextLimit, and the pairs after it are still found, as the
    // numbers below show.
    EXPECT_EQ(user->GetProfile().texts[2], std::string(BKXPlayerUser::kTextLimit, 'v'));
    EXPECT_EQ(user->GetProfile().numbers, (std::array<int32_t, 5>{1, 8, 1, 13, 14}));

    // Numbers that do not parse read 0; the score triple; the name-pair lists.
    user->ReadReply(69, "n|al|many|");
    EXPECT_EQ(user->GetCounter(), 0);
    // Commas separate the three parts; the last one, "x", is not a number and reads 0 without
    // spoiling the other two.
    user->ReadReply(67, "2.5,7,x|");
    EXPECT_DOUBLE_EQ(user->GetScore().value, 2.5);
    EXPECT_EQ(user->GetScore().first, 7);
    EXPECT_EQ(user->GetScore().second, 0);
    // '|' separates the entries and '^' the parts of one. The last entry has no closing '|' and is
    // still read.
    user->ReadReply(103, "a^b^3|c^" + std::string(40, 'd') + "^4");
    ASSERT_EQ(user->GetShortNamePairs().size(), 2u);
    EXPECT_EQ(user->GetShortNamePairs()[1].second.size(), BKXPlayerUser::kShortTextLimit);
    // The payload has three '|', so the count is 3 + 1 - 1 for the prefix = 3. Only the first
    // entry holds anything.
    user->ReadReply(63, "n|al|a^b^3|");
    ASSERT_EQ(user->GetNamePairs().size(), 3u) << "the count is the separators plus one, less the prefix";
    EXPECT_EQ(user->GetNamePairs()[0].value, 3);
    EXPECT_EQ(user->GetNamePairs()[2].first, "") << "entries past the payload come out empty";

    // The reply mode of function 84 keeps fields with their separators.
    user->SetReplyMode(2);
    // Splits into a, second, c, first and e. The second text comes from field 1 and the first text
    // from field 3, each with the '|' that follows it.
    user->ReadReply(84, "a|second|c|first|e");
    EXPECT_EQ(user->GetSecondText(), "second|");
    EXPECT_EQ(user->GetFirstText(), "first|");
}

// Serves a real PNG as Base64 text and checks that decoding what the component kept gives back the
// same bytes.
TEST_F(UserWebTest, TheAvatarDecodesToTheServedPicture) {
    // Two by two pixels of three bytes each, which makes the twelve bytes.
    const tools::PngFileWriter png(2, 2, 2, 8, {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9});
    const std::string picture = png.write();
    // '|' is not in the Base64 alphabet, so the encoded picture stays one field and the closing
    // separator cannot be confused with its data.
    auto user = Make<BKXPlayerUser>(replies::Success(101, Base64Encode(picture) + "|"));
    ASSERT_EQ(user->sendGetUserAvatar("bob"), 1);
    ASSERT_TRUE(PumpUntilOutcomes(*user, m_observer));
    const std::vector<uint8_t> decoded = Base64Decode(user->GetLastResponse());
    EXPECT_EQ(std::string(decoded.begin(), decoded.end()), picture);

    // With the n prefix the picture belongs to another user: the name goes to the subject and the
    // text is kept apart, still encoded.
    user->ReadReply(101, "n|al|" + Base64Encode("other") + "|");
    EXPECT_EQ(user->GetSubject(), "al");
    EXPECT_EQ(user->GetOtherAvatarText(), Base64Encode("other"));
}

// A well-formed success for a function that was not asked for must not fill the list. It is
// logged, and the observer hears a network error instead of a success for 61.
TEST_F(UserWebTest, AReplyForAnotherFunctionIsIgnored) {
    auto user = Make<BKXPlayerUser>(replies::Success(61, replies::List(1, {replies::Friend("1", "x", 1)})));
    auto friends = Make<BKXPlayerUserFriend>(replies::Success(61, replies::List(1, {replies::Friend("1", "x", 1)})));
    // The friend component sent 70's record but hears 61.
    RequestRecord record;
    // The record is put together by hand because the friend component's own list request would ask
    // for 61 and match the reply.
    record.Add("f", 70).Add("i", 7).Add("u", "bob");
    CapturedLog::Clear();
    ASSERT_EQ(friends->SendByGet(record.text().c_str(), false, true), 1);
    ASSERT_TRUE(PumpUntilOutcomes(*friends, m_observer));
    EXPECT_EQ(friends->GetFriendCount(), 0);
    EXPECT_EQ(CapturedLog::Containing("reply for function 61 ignored").size(), 1u);
    EXPECT_EQ(m_observer.outcomes, (std::vector<Outcome>{{Outcome::kNetworkError, 0, "", 0}}));
}

// Sends a feed request by hand, reads the channels it brings, then gives the reader documents it
// has to reject or read only in part.
TEST_F(UserWebTest, FeedsBecomeChannelsOfItems) {
    // Two channels, the first with three items and the second with none.
    auto user = Make<BKXPlayerUser>(replies::Success(88, replies::Feed({3, 0}, true)));
    RequestRecord record;
    record.Add("f", 88).Add("i", 7).Add("u", "bob");
    ASSERT_EQ(user->SendByGet(record.text().c_str(), false, true), 1);
    ASSERT_TRUE(PumpUntilOutcomes(*user, m_observer));
    const std::vector<rss::channel>& news = user->GetNews();
    ASSERT_EQ(news.size(), 2u);
    EXPECT_EQ(news[0].title, "C0");
    EXPECT_EQ(news[0].link, "http://news/0");
    ASSERT_EQ(news[0].items.size(), 3u);
    // A channel without items is still kept, so the number of channels does not depend on their
    // contents.
    EXPECT_EQ(news[1].items.size(), 0u);
    EXPECT_EQ(news[0].items[1].title, "T1");
    EXPECT_EQ(news[0].items[1].width, "64");
    EXPECT_EQ(news[0].items[1].button_left, "OK");
    EXPECT_EQ(news[0].items[2].width, "") << "an item without width";
    // Functions 88 and 204 fill separate lists; a reply for one leaves the other alone.
    EXPECT_TRUE(user->GetSecondNews().empty());

    // Not XML, XML without "rss", a cut document: the channels stay.
    for (const std::string payload : {"not xml at all", "<feed><channel/></feed>", "<rss><channel><title>x"}) {
        user->ReadReply(88, payload);
        // The two channels are those of the served feed above. A document that fails does not
        // clear them, even when it fails half way through a channel.
        EXPECT_EQ(user->GetNews().size(), 2u) << payload;
    }
    // Only direct children count, and of repeated fields the first.
    user->ReadReply(204, "<rss><channel><title>A</title><title>B</title><x><item/></x></channel><item/></rss>");
    ASSERT_EQ(user->GetSecondNews().size(), 1u);
    EXPECT_EQ(user->GetSecondNews()[0].title, "A");
    // One item sits inside x and the other directly under rss, so neither is a child of the
    // channel and its list stays empty.
    EXPECT_TRUE(user->GetSecondNews()[0].items.empty());
}

} // namespace
