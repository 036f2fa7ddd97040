/*
 * Checks the two text formats on the client's side of the service: the settings file of
 * "key:value" lines read into a ServiceConfig, and the bar-separated request records built by
 * UserRecords. Parsing is tested on strings first, then through the resource folder of each build.
 * The record tests compare whole strings, so the order of the fields and the final bar count, and
 * an empty string means that no request is to be sent.
 */
#include "social/KelvoServiceConfig.h"
#include "social/KelvoUserRecords.h"

#include "platform/app/NSBundle.h"
#include "tests/support/TempSandbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace records = kelvo::UserRecords;

// Compares field by field and goes on after a mismatch, so one run names every field that differs.
void ExpectSameSettings(const kelvo::ServiceConfig& a, const kelvo::ServiceConfig& b) {
    EXPECT_EQ(a.gameId, b.gameId);
    EXPECT_EQ(a.url, b.url);
    EXPECT_EQ(a.host, b.host);
    EXPECT_EQ(a.path, b.path);
    EXPECT_EQ(a.version, b.version);
    EXPECT_EQ(a.gameVersion, b.gameVersion);
}

TEST(KelvoServiceConfig, LineEndsLeadingSpacesAndLinesWithoutAColon) {
    const std::string lf =
        "PRX:1725\nXPlayerURL: http://social.example.test/a/b/c.php\n  XPPHPVerNo:  7 \nGameVer:1.0\n";
    // The same text with "\r\n" ends must give equal settings, with no '\r' left on a value.
    std::string crlf;
    for (const char c : lf) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    const kelvo::ServiceConfig config = kelvo::ParseServiceConfig(lf);
    EXPECT_EQ(config.gameId, 1725);
    // The value holds a colon of its own, so a line is split at its first one only.
    EXPECT_EQ(config.url, "http://social.example.test/a/b/c.php");
    EXPECT_EQ(config.host, "social.example.test");
    EXPECT_EQ(config.path, "/a/b/c.php");
    EXPECT_EQ(config.version, "7 ") << "trailing spaces are kept";
    EXPECT_EQ(config.gameVersion, "1.0");
    ExpectSameSettings(kelvo::ParseServiceConfig(crlf), config);

    // A line without ':' sets nothing; reading stops at the first empty line.
    const kelvo::ServiceConfig odd = kelvo::ParseServiceConfig("PRX 99\nGameVer:2\n\nPRX:5\n");
    // "PRX 99" has no colon and "PRX:5" comes after the empty line, so the id keeps its default of
    // 0.
    EXPECT_EQ(odd.gameId, 0);
    EXPECT_EQ(odd.gameVersion, "2");
    EXPECT_EQ(kelvo::ParseServiceConfig("").gameId, 0);
}

TEST(KelvoServiceConfig, TheFileComesFromTheResourceFolderOfTheBuild) {
    tests::TempSandbox sandbox;
    platform::app::NSBundle::setSandboxDirectory(sandbox.Root().string());
    sandbox.Write("Vesk3.app/KELVO_RES/oconf.bar", "PRX:11\n");
    sandbox.Write("Vesk3.app/KELVO_RES_IPAD/oconf.bar", "PRX:22\r\n");
    EXPECT_EQ(kelvo::LoadServiceConfig("KELVO_RES").gameId, 11);
    EXPECT_EQ(kelvo::LoadServiceConfig("KELVO_RES_IPAD").gameId, 22);
    // A missing file gives the default settings, not an error.
    EXPECT_EQ(kelvo::LoadServiceConfig("MISSING").gameId, 0);
    platform::app::NSBundle::setSandboxDirectory("");
}

TEST(KelvoUserRecords, EachRequestHasItsRecordAndRefusalsGiveNone) {
    // -1 leaves the p field out, while 0 is a real value and is written.
    EXPECT_EQ(records::GetGameTrophyList(3, "uid", -1), "f|86|i|3|u|uid|");
    EXPECT_EQ(records::GetGameTrophyList(3, "uid", 0), "f|86|i|3|u|uid|p|0|");
    EXPECT_EQ(records::AwardTrophy(3, "uid", {9}, records::kAwardListLimit), "f|85|i|3|u|uid|t|9|");
    EXPECT_EQ(records::AwardTrophy(3, "uid", {4, 9, 12}, records::kAwardListLimit), "f|85|i|3|u|uid|t|4,9,12|");
    EXPECT_EQ(records::AwardTrophy(3, "uid", {}, records::kAwardListLimit), "");
    EXPECT_EQ(records::UploadUserPhoto(3, "uid", "\"AAEC"), "f|71|i|3|u|uid|d|\"AAEC|");
    // The photo text is cut before the '-': "small-picture" goes out as "small".
    EXPECT_EQ(records::UploadUserPhoto(3, "uid", "small-picture"), "f|71|i|3|u|uid|d|small|");
    EXPECT_EQ(records::UploadUserPhoto(3, "uid", ""), "");
    // Without a user id this record has no closing bar; WithFinalBar adds it.
    EXPECT_EQ(records::GetUserStoreData(3, "uid", "saveFile", ""), "f|65|i|3|u|uid|k|saveFile");
    EXPECT_EQ(records::WithFinalBar(records::GetUserStoreData(3, "uid", "saveFile", "")), "f|65|i|3|u|uid|k|saveFile|");
    EXPECT_EQ(records::GetUserStoreData(3, "uid", "saveFile", "42"), "f|65|i|3|u|uid|k|saveFile|un|42|");
    EXPECT_EQ(records::GetUserStoreData(3, "uid", "", "42"), "");
    EXPECT_EQ(records::SetUserStoreData(3, "uid", "saveFile", "AAEC"), "f|66|i|3|u|uid|k|saveFile|d|AAEC|");
    EXPECT_EQ(records::SetUserStoreData(3, "uid", "", "AAEC"), "");
}

TEST(KelvoUserRecords, AGetRecordGetsOneFinalBarAndAnAwardListStaysInItsLimit) {
    EXPECT_EQ(records::WithFinalBar("f|86|i|3"), "f|86|i|3|");
    EXPECT_EQ(records::WithFinalBar("f|86|i|3|"), "f|86|i|3|");

    const std::vector<int32_t> many(200, 1000);
    const std::string ipad = records::AwardTrophy(3, "u", many, records::kAwardListLimitIPad);
    // Takes the ids out of the record: 3 skips "|t|", and the 4 removes that marker and the
    // closing bar from the length.
    const std::string list = ipad.substr(ipad.find("|t|") + 3, ipad.size() - ipad.find("|t|") - 4);
    EXPECT_LE(list.size(), records::kAwardListLimitIPad);
    // 51 four-digit ids with a comma each, less the last comma, make 254 characters; a 52nd would
    // need 259 and is left out whole.
    EXPECT_EQ(list.size(), 51u * 5 - 1) << "whole ids only";
}

} // namespace
