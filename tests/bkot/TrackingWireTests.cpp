// What the tracker puts on the wire and reads back: event texts with number and text values, the
// enciphered and percent-encoded identity, and the server's replies.
#include "BKXPlayer/src/Online/slim/XmlNode.h"
#include "bkot/TrackingEventText.h"
#include "bkot/TrackingIdentity.h"
#include "bkot/TrackingReply.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <cstring>
#include <optional>
#include <sstream>
#include <string>

namespace {

// The reference points into the caller's document, so it holds only while that document lives and
// keeps this content: the test below is done with its first event before it loads the second text.
// The text must contain at least one element, because front() on an empty list is undefined.
const slim::XmlNode& FirstElement(slim::XmlNode& document, const std::string& text) {
    EXPECT_EQ(document.loadFromMemory(text.data(), text.size()), 1);
    return *document.children().front();
}

TEST(TrackingEventText, TextValuesAreStringsBesideNumbersWithTheWritersSpacing) {
    slim::XmlNode document;
    const slim::XmlNode& purchase =
        FirstElement(document, R"(<event id="22380" batchable="false"><p>item</p><p>amount</p></event>)");
    bkot::STrackingEventValues values;
    // Values meet the names of the p elements by position: slot 0 goes to "item" and slot 1 to
    // "amount".
    values.Set(0, "pack.small");
    values.Set(1, 500);
    // The names come out in alphabetical order, not in the order of the p elements, and 500 stands
    // without quotes. The token and ts fields leave here as placeholder texts.
    const bkot::STrackingEventText event = bkot::BuildTrackingEventText(purchase, 22380, "1.0.0", values, 0);
    // The batch counting overwrites the character at a fixed offset from "count": the spacing is pinned.
    EXPECT_EQ(event.text, "{\n"
                          "\t\"data\" : \n"
                          "\t{\n"
                          "\t\t\"amount\" : 500,\n"
                          "\t\t\"item\" : \"pack.small\",\n"
                          "\t\t\"ver\" : \"1.0.0\"\n"
                          "\t},\n"
                          "\t\"token\" : \"INSERT_TOKEN_HERE\",\n"
                          "\t\"ts\" : \"INSERT_TS_HERE\",\n"
                          "\t\"type\" : 22380\n"
                          "}");

    // A text is escaped as JSON; a text named "ver" replaces the version; a later value replaces an
    // earlier one of the same name.
    const slim::XmlNode& odd =
        FirstElement(document, R"(<event id="9" batchable="true"><p>ver</p><p>x</p><p>x</p></event>)");
    bkot::STrackingEventValues oddValues;
    // A quote, a backslash and a line break would each spoil the JSON if written raw. Parsing the
    // text back checks the escaping without pinning its exact form.
    oddValues.Set(0, std::string("a\"b\\c\n"));
    oddValues.Set(1, "first");
    oddValues.Set(2, 7);
    const bkot::STrackingEventText batched = bkot::BuildTrackingEventText(odd, 9, "1.0.0", oddValues, 1);
    Json::Value json;
    std::istringstream in(batched.text);
    Json::CharReaderBuilder reader;
    ASSERT_TRUE(Json::parseFromStream(reader, in, &json, nullptr)) << batched.text;
    EXPECT_EQ(json["data"]["ver"].asString(), "a\"b\\c\n");
    EXPECT_EQ(json["data"]["x"].asInt(), 7);
    EXPECT_EQ(json["data"]["count"].asInt(), 0);
    // Counted from the "c", the five letters, the closing quote and the blank, colon and blank
    // make 9 characters, so the value is at offset 9.
    EXPECT_EQ(batched.text.substr(batched.text.find("count") + 9, 1), "0") << "where the count is written";
}

TEST(TrackingEventValues, HoldTwentyValuesOfEitherKindAndCopyTheirTexts) {
    bkot::STrackingEventValues values;
    // Even slots get numbers and odd slots get texts. The loop runs on to 24, past the twenty
    // slots, to show that the surplus calls leave 18 and 19 as they were set.
    for (int i = 0; i < 25; ++i) {
        values.Set(i, i % 2 == 0 ? bkot::TrackingValue(i) : bkot::TrackingValue(std::to_string(i)));
    }
    EXPECT_FALSE(values.IsText(18));
    EXPECT_EQ(values.values[18], 18);
    EXPECT_TRUE(values.IsText(19));
    EXPECT_EQ(values.Text(19), "19");
    EXPECT_EQ(values.values[19], 0) << "a text value's number slot stays 0";
    EXPECT_FALSE(values.IsText(20));
    values.Set(19, 5);
    EXPECT_FALSE(values.IsText(19)) << "a number replaces a text";
    EXPECT_EQ(values.Text(19), "");

    // The original changes only after the copy is made. If both shared one block of texts, the
    // copy would read "changed" in slot 1.
    const bkot::STrackingEventValues copy = values;
    values.Set(1, "changed");
    EXPECT_EQ(copy.Text(1), "1") << "a copy owns its texts";
    bkot::STrackingEventValues numbers;
    numbers.Set(0, 3);
    // Setting numbers alone leaves this pointer null, so code that reads texts directly has to
    // allow for that; Text() and IsText() can be asked either way.
    EXPECT_EQ(numbers.texts, nullptr) << "an event of numbers holds no texts";
    EXPECT_EQ(bkot::TrackingValue(static_cast<const char*>(nullptr)).Text(), "");
}

TEST(TrackingIdentity, UrlEncodeKeepsOnlyTheUnreservedSetAndCoversEveryByte) {
    struct Case {
        // Held as a string with a length, because one case begins with a zero byte, which would
        // end a C string.
        std::string bytes;
        const char* encoded;
    };
    // The hex digits are lower case, and "-", "." and "_" are escaped while "!'()*~" stay.
    // bkwt::EscapeUrl does it differently: it keeps "-._~" and writes upper-case hex, so one
    // cannot stand in for the other.
    const Case cases[] = {
        {"-._", "%2d%2e%5f"},
        {"AZaz09!'()*~", "AZaz09!'()*~"},
        {std::string("\0 /%\xff\x80", 6), "%00%20%2f%25%ff%80"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bkot::UrlEncode(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()), c.encoded)
            << c.encoded;
    }
}

TEST(TrackingIdentity, TheDeviceIdIsTheLowerCaseDigestOfTheAddressText) {
    EXPECT_EQ(bkot::Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    // The address is hashed as the text it is, with its colons and upper-case letters; another
    // spelling of the same address would give another id.
    EXPECT_EQ(bkot::GetDeviceId("02:1A:2B:3C:4D:5E"), bkot::Md5Hex("02:1A:2B:3C:4D:5E"));
    // An empty address is not hashed. The id is then the 17-character zero address, not a digest
    // of 32 characters.
    EXPECT_EQ(bkot::GetDeviceId(""), "00:00:00:00:00:00");
    const std::string mac = bkot::GetMacAddress();
    // Six pairs of hex digits and five colons make 17 characters. The bit 0x02 of the first pair
    // marks a locally administered address, as in "02:1A:...".
    EXPECT_EQ(mac.size(), 17u);
    EXPECT_EQ(std::stoi(mac.substr(0, 2), nullptr, 16) & 0x02, 0x02) << "a locally administered address";
}

TEST(TrackingIdentity, FieldsArePaddedWithBlanksAndEncipheredInWholeBlocks) {
    const std::array<uint8_t, 8> key = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 0};
    const bkot::STrackingIdentity full =
        bkot::EncipherTrackingIdentity("0123456789abcdef0123456789abcdef", "02:1A:2B:3C:4D:5E", key);
    const bkot::STrackingIdentity shortOnes = bkot::EncipherTrackingIdentity("0123456789abcdef", "02:1A", key);
    // The 32 characters of the id fill four blocks of 8 exactly. The 17 of the address are padded
    // to 24, three blocks. In both fields the byte after the last block is zero.
    EXPECT_EQ(full.deviceId[32], 0);
    EXPECT_EQ(full.mac[24], 0);
    // ECB: equal plain blocks give equal enciphered blocks. The first 16 bytes agree; the rest is blanks
    // against digits in the device id, and "00:00:..." fills the short address.
    EXPECT_EQ(std::memcmp(full.deviceId.data(), shortOnes.deviceId.data(), 16), 0);
    EXPECT_NE(std::memcmp(full.deviceId.data() + 16, shortOnes.deviceId.data() + 16, 16), 0);
    EXPECT_EQ(std::memcmp(shortOnes.deviceId.data() + 16, shortOnes.deviceId.data() + 24, 8), 0) << "blanks";
    // "02:1A" has 5 characters; the other 12 come from the same positions of the zero address,
    // ":00:00:00:00". Only then do blanks fill the field up to 24, so both spellings encipher
    // alike.
    const bkot::STrackingIdentity padded = bkot::EncipherTrackingIdentity("0123456789abcdef", "02:1A:00:00:00:00", key);
    EXPECT_EQ(shortOnes.mac, padded.mac);
}

TEST(TrackingReply, SuccessNeedsAStatusLineAndABodyOf200) {
    struct Case {
        int32_t status;
        const char* body;
        bool acknowledged;
        bool rejected;
        std::optional<int32_t> lastId;
    };
    // This string has to outlive the table, which keeps only the pointer from c_str(). Forty
    // digits overflow an int32_t: the reply still counts as acknowledged, but it yields no id.
    const std::string fortyDigits = "200|" + std::string(40, '9');
    // A 409 in either place rejects. For success the body must be "200" alone or go on with "|",
    // so "2000" fails. The id is read without regard to the status: 500 with "200|99" gives 99
    // though nothing was acknowledged, so a caller has to check the acknowledgement itself.
    // 2000000000 fits the type and still gives no id.
    const Case cases[] = {
        {200, "200", true, false, std::nullopt},
        {200, "200|41", true, false, 41},
        {200, "200|-5", true, false, -5},
        {200, "200|41 trailing", true, false, 41},
        {200, fortyDigits.c_str(), true, false, std::nullopt},
        {200, "200|2000000000", true, false, std::nullopt},
        {500, "200|99", false, false, 99},
        {200, "500 error, not 200", false, false, std::nullopt},
        {200, "2000", false, false, std::nullopt},
        {409, "409", false, true, std::nullopt},
        {409, nullptr, false, true, std::nullopt},
        {200, "409", false, true, std::nullopt},
        {200, nullptr, false, false, std::nullopt},
        {0, nullptr, false, false, std::nullopt},
    };
    for (const Case& c : cases) {
        // A null body cannot be appended to a std::string, so it gets a readable name of its own.
        const std::string name = std::to_string(c.status) + " " + (c.body != nullptr ? c.body : "(none)");
        EXPECT_EQ(bkot::IsAcknowledgedReply(c.status, c.body), c.acknowledged) << name;
        EXPECT_EQ(bkot::IsRejectedReply(c.status, c.body), c.rejected) << name;
        EXPECT_EQ(bkot::ReadLastPackageId(c.body), c.lastId) << name;
    }
}

} // namespace
