// The bridge's trophy record "trophy.sav": the header, the account the flags belong to, and one byte
// per trophy the game has earned; and the choice of the trophies to award from the service's list.
#include "social/KelvoBridge.h"

#include "social/KelvoFiles.h"

#include "bkf/DebugOutput.h"
#include "platform/app/WriteFileAtomically.h"

#include <cstring>

namespace {

constexpr char kTrophyFile[] = "trophy.sav";
constexpr char kTrophyHeader[] = "_Trophy_Header_";
constexpr std::size_t kAccountOffset = KelvoBridge::kTrophyHeaderBytes;
// The record is 1024 bytes: header in 0 to 14, account in 15 to 18, flags in 19 to 1023. That
// leaves 1005 flags, for trophies 0 to 1004.
constexpr std::size_t kFlagsOffset = kAccountOffset + 4;

bool HasTrophyHeader(const std::string& record) {
    // The size is compared first, so memcmp never reads past a short record.
    return record.size() == KelvoBridge::kTrophyRecordBytes &&
           std::memcmp(record.data(), kTrophyHeader, KelvoBridge::kTrophyHeaderBytes) == 0;
}

void WriteAccount(std::string& record, int32_t account) {
    const auto bits = static_cast<uint32_t>(account);
    for (std::size_t i = 0; i < 4; ++i) {
        // The lowest byte goes first whatever the machine's own order: account 258 is stored as 2,
        // 1, 0, 0, and -1 as four 0xFF bytes.
        record[kAccountOffset + i] = static_cast<char>(bits >> (8 * i) & 0xFF);
    }
}

int32_t ReadAccount(const std::string& record) {
    uint32_t bits = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        // The cast through uint8_t matters where char is signed: a byte of 0x80 or more would
        // otherwise be sign-extended and set all the higher bits.
        bits |= static_cast<uint32_t>(static_cast<uint8_t>(record[kAccountOffset + i])) << (8 * i);
    }
    return static_cast<int32_t>(bits);
}

} // namespace

bool KelvoBridge::WriteTrophyRecord(const std::string& record) {
    const std::string path = DocumentsPath(kTrophyFile);
    return !path.empty() && platform::app::WriteFileAtomically(path, record, path + ".tmp");
}

bool KelvoBridge::NotifyTrophy(int32_t trophy) {
    if (trophy < 0 || trophy >= kTrophyCount) {
        return false;
    }
    // Held from the read to the write; otherwise two trophies earned at once could each write back
    // a record lacking the other.
    std::lock_guard<std::mutex> hold(s_documentsLock);
    std::string record;
    if (!kelvo::ReadWholeFile(DocumentsPath(kTrophyFile), record)) {
        bkf::DebugPrintf("[NotifyTrophy] No trophy profile, Create a new profile!\n");
        record.clear();
    } else if (!HasTrophyHeader(record)) {
        bkf::DebugPrintf("[NotifyTrophy] Header check failed! Clear ALL RECORD!\n");
        record.clear();
    }
    if (record.empty()) {
        record.assign(kTrophyRecordBytes, '\0');
        std::memcpy(record.data(), kTrophyHeader, kTrophyHeaderBytes);
        // A new record starts with account -1, so its flags do not load for a real user id until
        // BindTrophyAccount writes that id.
        WriteAccount(record, -1);
    }
    // Trophy 0 lands on byte 19 and trophy 1004 on byte 1023, the last one. Marking an earned
    // trophy again changes nothing.
    record[kFlagsOffset + static_cast<std::size_t>(trophy)] = 1;
    if (!WriteTrophyRecord(record)) {
        bkf::DebugPrintf("SaveTrophyData(), Error creating file %s \n", kTrophyFile);
        return false;
    }
    return true;
}

bool KelvoBridge::BindTrophyAccount(int32_t userId) {
    std::lock_guard<std::mutex> hold(s_documentsLock);
    // Whatever the file held, the flags it has are kept; a short or long file is read as zero-filled
    // to the record's size.
    std::string record;
    // The result is ignored on purpose: with no file to read, the record is simply built without
    // flags. Unlike NotifyTrophy, a wrong header does not clear the flags here.
    kelvo::ReadWholeFile(DocumentsPath(kTrophyFile), record);
    // Must come before the header and account are written, as both need bytes 0 to 18 to exist.
    record.resize(kTrophyRecordBytes, '\0');
    std::memcpy(record.data(), kTrophyHeader, kTrophyHeaderBytes);
    WriteAccount(record, userId);
    if (!WriteTrophyRecord(record)) {
        bkf::DebugPrintf("BindTrophyAccount(), Error creating file %s \n", kTrophyFile);
        return false;
    }
    return true;
}

bool KelvoBridge::LoadTrophyFlags(int32_t userId, std::vector<uint8_t>& flags) const {
    std::string record;
    {
        std::lock_guard<std::mutex> hold(s_documentsLock);
        if (!kelvo::ReadWholeFile(DocumentsPath(kTrophyFile), record)) {
            return false;
        }
    }
    if (!HasTrophyHeader(record) || ReadAccount(record) != userId) {
        return false;
    }
    // Entry i of the result is the flag of trophy i. The caller's vector is replaced only after
    // both checks pass.
    flags.assign(record.begin() + kFlagsOffset, record.end());
    return true;
}

int32_t KelvoBridge::UploadTrophyData(const std::vector<kelvo::TrophyInfo>& list, int32_t userId,
                                      kelvo::TrophyAwards& awards) const {
    bkf::DebugPrintf("UploadTrophyData!\n");
    // Cleared first, so a failed load cannot leave awards from an earlier call.
    awards = {};
    std::vector<uint8_t> flags;
    if (!LoadTrophyFlags(userId, flags)) {
        return -1;
    }
    bkf::DebugPrintf("UploadTrophyData! trophyCount %d\n", static_cast<int>(list.size()));
    awards = kelvo::SelectTrophyAwards(list, flags.data(), flags.size());
    bkf::DebugPrintf("UploadTrophyData! count  %d\n", static_cast<int>(awards.ids.size()));
    // Success is any value of 0 or more, since awarded trophies may add up to 0 points;
    // OnRequestSuccess tests for >= 0 for that reason.
    return awards.ids.empty() ? -1 : awards.points;
}
