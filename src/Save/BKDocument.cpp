/*
 * Connects one local save file with its iCloud copy: contentsForType supplies the local bytes for
 * a save, and loadFromContents handles the bytes of an opened copy. Loading first gathers facts
 * (flags, emptiness, both dates), lets DecideSaveCopy choose, and then carries out the chosen
 * action. The file name has to be set before either runs, since both build the local path from it.
 */
#include "Save/BKDocument.h"

#include "Device/DeviceInfo.h"
#include "Save/CloudSaveServices.h"
#include "Save/SaveCopyDecision.h"
#include "Save/SaveFileContainer.h"

#include "bkf/DebugOutput.h"
#include "bkot/TrackingManager.h"

#include <fstream>
#include <iterator>

namespace {

// Gives nullopt only when the file cannot be opened; an empty file gives an empty string. Binary
// mode keeps the bytes exactly as stored.
std::optional<std::string> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Does nothing when there is no tracking manager.
void TrackDecision(int32_t first, int32_t second) {
    if (bkot::TrackingManager* tracker = bkot::TrackingManager::GetInstance()) {
        tracker->AddEvent(BKDocument::kTrackCopy, 0, {0, BKDocument::kTrackCopyFirst, first, second});
    }
}

} // namespace

std::string BKDocument::LocalPath() const {
    char bundle[kBundlePathSize];
    GetBundlePath(bundle);
    return std::string(bundle) + "/" + m_fileName;
}

std::optional<std::string> BKDocument::contentsForType(const std::string& /*typeName*/, platform::app::NSError* error) {
    const std::string path = LocalPath();
    std::optional<std::string> data = ReadWholeFile(path);
    bkf::Printf("save to icloud: app sandbox path = %s, data len = %d", path.c_str(),
                data ? static_cast<int>(data->size()) : 0);
    // The test of data comes first because ReadSaveCopyDate needs the bytes. A file that opens but
    // yields no date is turned down just like a missing one.
    if (!data || !ReadSaveCopyDate(*data, false)) {
        if (error != nullptr) {
            *error = platform::app::NSError{"No Game Data", 101, {}};
        }
        bkf::Printf("save to icloud error!");
        return std::nullopt;
    }
    return data;
}

bool BKDocument::loadFromContents(const std::string& contents, const std::string& /*typeName*/,
                                  platform::app::NSError* /*error*/) {
    // Read once, so that the log and the decision work from the same value.
    const bool loadNeeded = GetICloudLoadNeeded();
    bkf::Printf("iCloudLoadNeeded = %d", loadNeeded ? 1 : 0);
    const std::string path = LocalPath();
    if (loadNeeded) {
        bkf::Printf("read from icloud: app sandbox = %s, data len = %d", path.c_str(),
                    static_cast<int>(contents.size()));
    }
    SSaveCopyFacts facts;
    facts.loadNeeded = loadNeeded;
    facts.playerChoseICloud = GetPlayerChoseICloudSave();
    facts.cloudEmpty = contents.empty();
    // The local file is read only when there is a copy to compare with; otherwise both dates stay
    // unset.
    if (loadNeeded && !contents.empty()) {
        const std::optional<std::string> local = ReadWholeFile(path);
        facts.localDate = local ? ReadSaveCopyDate(*local, false) : std::nullopt;
        facts.cloudDate = ReadSaveCopyDate(contents, true);
        // A date that could not be read is logged as 0.00.
        bkf::Printf("double time%0.2lf %0.2lf", facts.localDate.value_or(0.0), facts.cloudDate.value_or(0.0));
    }

    const SSaveCopyDecision decision = DecideSaveCopy(facts);
    switch (decision.action) {
    case ESaveCopyAction::Decline:
        return false;
    case ESaveCopyAction::NothingToLoad:
        return true;
    case ESaveCopyAction::RefuseCopy:
        bkf::Printf("The iCloud copy is no valid save: the local save %s is kept", path.c_str());
        return true;
    case ESaveCopyAction::AskPlayer:
        if (ICloudSaveDelegate* delegate = GetICloudSaveDelegate()) {
            // Both dates are dereferenced unchecked, so DecideSaveCopy may answer AskPlayer only
            // when both were read.
            delegate->showiCloudConflict(*facts.cloudDate, *facts.localDate);
            delegate->ReleaseiCloudTimer();
        }
        // Tracked even when no delegate was there to ask.
        TrackDecision(kTrackLocalNewer, kTrackAsked);
        return true;
    case ESaveCopyAction::ReplaceLocal:
        // Replaced whole or not at all: the local save is never removed before its successor is in place.
        if (ReplaceFileAtPath(path, contents)) {
            bkf::Printf("remove successful!");
            bkf::Printf("Success to create file:%s", path.c_str());
            // A newer local save that was replaced is sent as the values 0, 28562, 28565, 28564;
            // one that was not newer has 28566 in third place.
            TrackDecision(decision.localWasNewer ? kTrackLocalNewer : kTrackLocalNotNewer, kTrackReplaced);
        } else {
            // A failed write is logged but not tracked, and the load still counts as handled.
            bkf::Printf("Failed to create file.");
        }
        return true;
    }
    return true;
}
