#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The request records of the social client's user component, in the web service's text protocol
// ("f|<function>|i|<game id>|u|<user>|..."). Each gives an empty record when the request is refused
// (nothing to send: no ids, no text, no key).
namespace kelvo::UserRecords {

enum Function : int {
    kGetUserStoreData = 65,
    kSetUserStoreData = 66,
    kUploadUserPhoto = 71,
    kAwardTrophy = 85,
    kGetGameTrophyList = 86,
};

// The id list of an award holds at most this many characters (iPhone build, iPad build).
constexpr std::size_t kAwardListLimit = 899;
constexpr std::size_t kAwardListLimitIPad = 255;

std::string GetGameTrophyList(int32_t gameId, const std::string& user, int32_t page);
// Ids joined by ','; ids that would take the list past listLimit are left out.
std::string AwardTrophy(int32_t gameId, const std::string& user, const std::vector<int32_t>& ids,
                        std::size_t listLimit);
// A text starting with 's' is cut at its first '-' (at most 63 characters); any other is sent whole.
std::string UploadUserPhoto(int32_t gameId, const std::string& user, const std::string& text);
// Without an owner the record ends with the key; the GET adds the final '|'.
std::string GetUserStoreData(int32_t gameId, const std::string& user, const std::string& key,
                             const std::string& ownerName);
std::string SetUserStoreData(int32_t gameId, const std::string& user, const std::string& key, const std::string& data);

// A record as a GET sends it: with a final '|' appended when it has none.
std::string WithFinalBar(std::string record);

} // namespace kelvo::UserRecords
