/*
 * Turns each user request into a text record built by UserRecords and hands it to the base
 * component's SendByGet or SendByPost. An empty record means that the request cannot be made, and
 * Refuse is called with its function number instead. Replies come back through OnResponse, which
 * keeps the store data before the base class continues. The game id read from the bundle is
 * separate from GetGameId(), which the records use.
 */
#include "social/BKXPlayerUser.h"

#include "social/KelvoUserRecords.h"
#include "social/StoreDataReply.h"

#include "BKXPlayer/src/Online/XPApi.h"
#include "platform/app/NSBundle.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>

namespace kelvo {

namespace {

// The number after "PRX:" on its own line; 0 when there is none.
int32_t ReadViewGameId(const std::string& path) {
    // A file that cannot be opened yields no lines, so the result is 0.
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        // Only a line that begins with the prefix counts, and the first such line decides. strtol
        // skips blanks after the colon and stops at the first non-digit, so "PRX: 123 x" gives
        // 123.
        if (line.rfind("PRX:", 0) == 0) {
            return static_cast<int32_t>(std::strtol(line.c_str() + 4, nullptr, 10));
        }
    }
    return 0;
}

} // namespace

// The file is read once, here. With an empty bundle path nothing is read and the id stays 0.
BKXPlayerUser::BKXPlayerUser(const char* resourceFolder, std::size_t awardListLimit)
    : BKXPlayerWebComponent(resourceFolder), m_awardListLimit(awardListLimit) {
    const std::string bundle = platform::app::NSBundle::mainBundle().bundlePath();
    if (!bundle.empty()) {
        m_viewGameId = ReadViewGameId(bundle + "/oconf.bar");
    }
}

// Only the first 15 characters are parsed, and the result is clamped rather than wrapped:
// "3000000000" gives 2147483647. Text that does not start with a number gives 0.
int32_t BKXPlayerUser::GetUserId() const {
    const long value = std::strtol(m_userId.substr(0, 15).c_str(), nullptr, 10);
    return static_cast<int32_t>(
        std::clamp<long>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Unlike the other senders, this one passes its record on without testing for an empty one.
int BKXPlayerUser::sendGetGameTrophyList(int32_t page) {
    const std::string record = UserRecords::GetGameTrophyList(GetGameId(), GetUser(), page);
    XP_API_LOG("BKXPlayerUser::sendGetGameTrophyList before String2Blob -> buffer = %s\n", record.c_str());
    return SendByGet(record);
}

// The limit chosen by the constructor goes to the record builder along with the ids.
int BKXPlayerUser::sendAwardTrophy(const std::vector<int32_t>& ids) {
    const std::string record = UserRecords::AwardTrophy(GetGameId(), GetUser(), ids, m_awardListLimit);
    if (record.empty()) {
        return Refuse(UserRecords::kAwardTrophy);
    }
    XP_API_LOG("BKXPlayerUser::sendAwardTrophy before String2Blob -> buffer = %s\n", record.c_str());
    return SendByGet(record);
}

int BKXPlayerUser::sendUploadUserPhoto(const std::string& text) {
    const std::string record = UserRecords::UploadUserPhoto(GetGameId(), GetUser(), text);
    if (record.empty()) {
        return Refuse(UserRecords::kUploadUserPhoto);
    }
    // Only the length is logged, so the photo text stays out of the log.
    XP_API_LOG("BKXPlayerUser::sendUploadUserPhoto before String2Blob -> buffer length = %d\n",
               static_cast<int>(record.size()));
    return SendByPost(record);
}

int BKXPlayerUser::sendGetUserStoreData(const std::string& key, const std::string& ownerName) {
    const std::string record = UserRecords::GetUserStoreData(GetGameId(), GetUser(), key, ownerName);
    if (record.empty()) {
        return Refuse(UserRecords::kGetUserStoreData);
    }
    XP_API_LOG("BKXPlayerUser::sendGetUserStoreData before String2Blob -> buffer = %s\n", record.c_str());
    return SendByGet(record);
}

int BKXPlayerUser::sendSetUserStoreData(const std::string& key, const std::string& data) {
    const std::string record = UserRecords::SetUserStoreData(GetGameId(), GetUser(), key, data);
    if (record.empty()) {
        return Refuse(UserRecords::kSetUserStoreData);
    }
    XP_API_LOG("BKXPlayerUser::sendSetUserStoreData before String2Blob -> buffer length= %d\n",
               static_cast<int>(record.size()));
    return SendByPost(record);
}

int BKXPlayerUser::OnResponse(int function) {
    if (function == UserRecords::kGetUserStoreData) {
        // The values are stored before the base class handles the response, so code it calls can
        // already read them. Replies to other functions leave them unchanged.
        const StoreDataReply reply = ReadStoreDataReply(Rest());
        m_storeOwner = reply.owner;
        m_storeData = reply.data;
    }
    return BKXPlayerWebComponent::OnResponse(function);
}

// Only forwards: the owner and data of the last store reply remain readable after a failure.
int BKXPlayerUser::OnError(int function) {
    return BKXPlayerWebComponent::OnError(function);
}

} // namespace kelvo
