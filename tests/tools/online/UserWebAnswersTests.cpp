// The online stand-in's user, friend, message and news answers, read by the components the program reads
// them with: what a run against the stand-in will show.
#include "BKXPlayer/src/Online/BKXPlayerMessage.h"
#include "BKXPlayer/src/Online/BKXPlayerUser.h"
#include "BKXPlayer/src/Online/BKXPlayerUserFriend.h"
#include "BKXPlayer/src/Online/Base64.h"
#include "tools/online/UserWebAnswers.h"

#include <gtest/gtest.h>

#include <png.h>

namespace {

using tools::online::UserWebAnswers;

// The payload of a success reply to the record, after "f|N|r|s|".
std::string Payload(const UserWebAnswers& answers, const std::string& record) {
    const std::optional<UserWebAnswers::Answer> answer = answers.Reply(record);
    EXPECT_TRUE(answer.has_value()) << record;
    // EXPECT_TRUE records the failure but carries on, so this return keeps the empty optional from
    // being dereferenced below.
    if (!answer) {
        return {};
    }
    // The record's number lies between index 2 and the next bar: "f|61|i|1|u|bob|" gives 61, so
    // the reply must begin with "f|61|r|s|".
    const std::string head = "f|" + record.substr(2, record.find('|', 2) - 2) + "|r|s|";
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(answer->reply.rfind(head, 0), 0u) << answer->reply;
    return answer->reply.substr(head.size());
}

TEST(UserWebAnswersTest, TheFriendsMessagesAndNewsReadAsTheProgramReadsThem) {
    const UserWebAnswers answers(true);
    BKXPlayerUserFriend friends;
    friends.ParseFriendList(Payload(answers, "f|61|i|1|u|bob|s|0|c|0|hp|0|"));
    // The count is asserted before the loop, so a short list ends the test instead of being
    // indexed past its end.
    ASSERT_EQ(friends.GetFriendCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_STREQ(friends.GetFriendId(i), UserWebAnswers::Friends()[static_cast<size_t>(i)].id);
        EXPECT_STREQ(friends.GetFriendName(i), UserWebAnswers::Friends()[static_cast<size_t>(i)].name);
        EXPECT_EQ(friends.GetFriendState(i), UserWebAnswers::Friends()[static_cast<size_t>(i)].state);
    }

    BKXPlayerMessage messages;
    messages.ReadTable(Payload(answers, "f|74|i|1|u|bob|"));
    EXPECT_EQ(messages.GetTable()[5], (std::array<int32_t, 3>{5, 50, 500}));

    BKXPlayerUser user;
    // Both replies go into the same user object, and the checks below show that the two news lists
    // are kept apart.
    user.ReadReply(88, Payload(answers, "f|88|i|1|u|bob|"));
    user.ReadReply(204, Payload(answers, "f|204|i|1|u|bob|"));
    ASSERT_EQ(user.GetNews().size(), 2u);
    EXPECT_EQ(user.GetNews()[0].items.size(), 3u);
    EXPECT_EQ(user.GetNews()[1].items.size(), 0u);
    ASSERT_EQ(user.GetSecondNews().size(), 1u);
    EXPECT_EQ(user.GetSecondNews()[0].items.size(), 2u);

    EXPECT_FALSE(answers.Reply("f|15|i|1|u|bob|").has_value()) << "the sign-in is not these answers'";
}

TEST(UserWebAnswersTest, UsersByNameAndTheirAvatars) {
    const UserWebAnswers answers(true);
    BKXPlayerUser user;
    user.ReadReply(70, Payload(answers, "f|70|i|1|u|bob|"));
    EXPECT_EQ(user.GetSubject(), "");
    EXPECT_EQ(user.GetOwnUser().avatar, "7");
    // With a "un" field the reply fills the other user and sets the subject; the request without
    // it left the subject empty and filled the own user.
    user.ReadReply(70, Payload(answers, "f|70|i|1|u|bob|un|cy|"));
    EXPECT_EQ(user.GetSubject(), "cy");
    EXPECT_EQ(user.GetOtherUser().avatar, "12");
    EXPECT_EQ(user.GetOtherUser().url, "http://127.0.0.1/avatar/12");
    // Payload accepts only success replies, so the error reply is compared whole.
    EXPECT_EQ(answers.Reply("f|70|i|1|u|bob|n|nobody|")->reply, "f|70|r|e|1|");

    user.ReadReply(101, Payload(answers, "f|101|i|1|u|bob|d|12|"));
    const std::string text = user.GetLastResponse();
    // The first character is a status and not part of the Base64 text, so it is checked here and
    // cut off before decoding.
    ASSERT_EQ(text.substr(0, 1), UserWebAnswers::kAvatarStatus);
    const std::vector<uint8_t> picture = Base64Decode(std::string_view(text).substr(1));
    // libpng reads the picture back: the quadrants' colours where they were drawn.
    png_image image{};
    // libpng's simplified reader needs the version set, and the rest of the structure zeroed,
    // before reading begins.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, picture.data(), picture.size()));
    // Beginning the read fills in the size and the file's own format. Choosing RGB after that asks
    // for three bytes a pixel, and it must come before PNG_IMAGE_SIZE, which works out the buffer
    // from the format.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    ASSERT_EQ(image.width, UserWebAnswers::kAvatarSize);
    constexpr unsigned kLast = UserWebAnswers::kAvatarSize - 1;
    // One corner stands for each quadrant.
    for (const auto& [x, y] : {std::pair{0u, 0u}, {kLast, 0u}, {0u, kLast}, {kLast, kLast}}) {
        // Rows are packed without padding, as the zero row stride above asks, so the top right
        // corner starts at byte kLast * 3. Bytes 0x12, 0x34, 0x56 would combine to 0x123456.
        const size_t at = (y * image.width + x) * 3;
        const unsigned colour = (pixels[at] << 16) | (pixels[at + 1] << 8) | pixels[at + 2];
        EXPECT_EQ(colour, UserWebAnswers::AvatarColour(x, y)) << x << "," << y;
    }

    // Unlike the unknown name above, an unknown id still gets a success reply, which Payload
    // checks, only with nothing in it.
    user.ReadReply(101, Payload(answers, "f|101|i|1|u|bob|d|99|"));
    EXPECT_STREQ(user.GetLastResponse(), "") << "an unknown user has no picture";
    user.ReadReply(101, Payload(UserWebAnswers(false), "f|101|i|1|u|bob|d|12|"));
    EXPECT_STREQ(user.GetLastResponse(), "") << "the stand-in told to serve no avatar";
}

} // namespace
