/*
 * Builds the '|'-separated request records as plain strings. The builders put the same head, made
 * by RecordHead, before their own tagged fields, and those that find nothing to send give an empty
 * string instead.
 */
#include "social/KelvoUserRecords.h"

#include <algorithm>

namespace kelvo::UserRecords {

namespace {

std::string RecordHead(int function, int32_t gameId, const std::string& user) {
    return "f|" + std::to_string(function) + "|i|" + std::to_string(gameId) + "|u|" + user + "|";
}

} // namespace

std::string GetGameTrophyList(int32_t gameId, const std::string& user, int32_t page) {
    std::string record = RecordHead(kGetGameTrophyList, gameId, user);
    // A page of -1 leaves the "p" field out; any other number, 0 included, is sent.
    if (page != -1) {
        record += "p|" + std::to_string(page) + "|";
    }
    return record;
}

std::string AwardTrophy(int32_t gameId, const std::string& user, const std::vector<int32_t>& ids,
                        std::size_t listLimit) {
    std::string list;
    for (const int32_t id : ids) {
        // The comma is part of the measured piece: with a limit of 4, ids 12, 7 and 3 give "12",
        // then ",7" to reach 4, and ",3" ends the loop. No id is cut, and nothing after the first
        // one that does not fit is tried.
        const std::string next = (list.empty() ? "" : ",") + std::to_string(id);
        if (list.size() + next.size() > listLimit) {
            break;
        }
        list += next;
    }
    if (list.empty()) {
        return std::string();
    }
    return RecordHead(kAwardTrophy, gameId, user) + "t|" + list + "|";
}

std::string UploadUserPhoto(int32_t gameId, const std::string& user, const std::string& text) {
    if (text.empty()) {
        return std::string();
    }
    std::string sent = text;
    if (sent.front() == 's') {
        // Without a '-' find gives npos, so the cut falls at 63 characters; "s12-x" becomes "s12".
        sent = sent.substr(0, std::min<std::size_t>(sent.find('-'), 63));
    }
    return RecordHead(kUploadUserPhoto, gameId, user) + "d|" + sent + "|";
}

std::string GetUserStoreData(int32_t gameId, const std::string& user, const std::string& key,
                             const std::string& ownerName) {
    if (key.empty()) {
        return std::string();
    }
    std::string record = RecordHead(kGetUserStoreData, gameId, user) + "k|" + key;
    if (!ownerName.empty()) {
        record += "|un|" + ownerName + "|";
    }
    return record;
}

std::string SetUserStoreData(int32_t gameId, const std::string& user, const std::string& key, const std::string& data) {
    if (key.empty()) {
        return std::string();
    }
    return RecordHead(kSetUserStoreData, gameId, user) + "k|" + key + "|d|" + data + "|";
}

std::string WithFinalBar(std::string record) {
    // An empty record becomes "|"; it is tested first because back() may not be called on an empty
    // string.
    if (record.empty() || record.back() != '|') {
        record += '|';
    }
    return record;
}

} // namespace kelvo::UserRecords
