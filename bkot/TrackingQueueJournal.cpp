/*
 * Commits a set of queue files through a journal and completes a commit that was interrupted. Save
 * writes the temporary files and the journal, then hands over to Apply; Recover matches the name
 * in the journal to a data file index and calls the same Apply. Apply skips a rename whose source
 * is gone and removes the journal last, so it can be run again from whatever point it stopped at.
 */
#include "bkot/TrackingQueueJournal.h"

#include "bkf/DebugOutput.h"
#include "platform/app/WriteFileAtomically.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace bkot {

namespace {

std::string TemporaryPath(const std::string& path) {
    return path + ".tmp";
}

// A rename whose source is gone was done by the save that was stopped.
void RenameIfPresent(const std::string& from, const std::string& to) {
    std::error_code error;
    if (std::filesystem::exists(from, error)) {
        std::rename(from.c_str(), to.c_str());
    }
}

} // namespace

bool TrackingQueueJournal::Save(const SPaths& paths, int newData, const std::string& data, const std::string& priority,
                                const std::string& batches) {
    const std::string& dataPath = paths.data[newData];
    // All three must be complete before the journal exists, because Recover renames them without
    // looking at their contents. Without a journal, leftover temporary files are not renamed into
    // place.
    if (!platform::app::WriteFileSynced(TemporaryPath(dataPath), data) ||
        !platform::app::WriteFileSynced(TemporaryPath(paths.priority), priority) ||
        !platform::app::WriteFileSynced(TemporaryPath(paths.batches), batches)) {
        return false;
    }
    // The journal holds the bare file name, not the path, so it still matches in Recover if the
    // folder's path differs in the next run.
    const std::string name = std::filesystem::path(dataPath).filename().string();
    if (!platform::app::WriteFileAtomically(paths.journal, name, TemporaryPath(paths.journal))) {
        return false;
    }
    Apply(paths, newData);
    return true;
}

void TrackingQueueJournal::Recover(const SPaths& paths) {
    std::ifstream file(paths.journal, std::ios::binary);
    if (!file) {
        return;
    }
    const std::string name((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    file.close();
    for (int index = 0; index < 2; ++index) {
        if (name == std::filesystem::path(paths.data[index]).filename().string()) {
            bkf::Printf("tracking: finishing the queue save that was stopped");
            Apply(paths, index);
            return;
        }
    }
    bkf::Printf("tracking: the queue journal names no data file: removed");
    std::remove(paths.journal.c_str());
}

void TrackingQueueJournal::Apply(const SPaths& paths, int newData) {
    RenameIfPresent(TemporaryPath(paths.data[newData]), paths.data[newData]);
    RenameIfPresent(TemporaryPath(paths.priority), paths.priority);
    RenameIfPresent(TemporaryPath(paths.batches), paths.batches);
    // With newData 0 this removes data[1]. LoadQueues tries data[1] first, so a leftover one would
    // hide the new data[0].
    std::remove(paths.data[1 - newData].c_str());
    std::remove(paths.journal.c_str());
}

} // namespace bkot
