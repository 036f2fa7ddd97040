#pragma once

#include <string>

namespace bkot {

// Saves the tracker's three queue files as one step, so that a process killed at any point of a save leaves
// either the last save or the new one, never a mix (a mix sends packages twice: an old priority file still
// holds packages the server has, an old batch file batches already turned into packages, and a data file
// left beside its successor was read in its place). Each new file is written and synced beside its place
// ("<file>.tmp"), then the journal ("tracking_queues.journal", holding the new data file's name) is put in
// place: that is the save's commit. The temporary files are then renamed into place, the previous data file
// removed and the journal last. A journal found when the tracker starts finishes its save first.
class TrackingQueueJournal {
public:
    // The queue files' paths: the two data files (the one a save writes is named by its index), the priority
    // file, the batch file and the journal.
    struct SPaths {
        std::string data[2];
        std::string priority;
        std::string batches;
        std::string journal;
    };

    // Writes the new files and commits them; false (and the files as they were) when one could not be
    // written or the commit failed.
    static bool Save(const SPaths& paths, int newData, const std::string& data, const std::string& priority,
                     const std::string& batches);
    // Finishes a committed save whose journal is still there; a journal that names no data file is
    // removed with a log line.
    static void Recover(const SPaths& paths);

private:
    static void Apply(const SPaths& paths, int newData);
};

} // namespace bkot
