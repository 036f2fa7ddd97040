#pragma once

#include <cstdint>
#include <functional>
#include <string>

class CDataStream;

// How the game keeps its save files so that none is ever lost without a word. Beside a save "NAME"
// (a path relative to the bundle, "../Documents/a5.dat") stand:
//   "NAME.previous"   its previous good copy, one generation: before a save replaces a good file,
//                     that file is copied here;
//   "NAME.damaged-N"  a copy that could not be used, moved aside under the first free number and
//                     never overwritten by later saves.
// A loader reads the newest copy. When that copy is damaged (its container, or a content check of
// the loader refuses it), it is logged with its name and the reason and moved aside, and the previous
// good copy is read instead and put back in the newest copy's place. A missing file is a first run:
// nothing to read, nothing logged.

// A loader's check of what a save holds, run once the container has been read (the stream at
// position 0; a check that reads the dictionary clears it again). Null when the content is taken,
// else why it is refused, for the log ("its level entries are cut short"). Every refusal takes the
// same path as a damaged container.
using SaveContentCheck = std::function<const char*(CDataStream&)>;

// Reads the save into the stream as ReadSaveFile does (the stream's size is L, its first L - 8 bytes
// the saved stream, its position 0), from the newest good copy: true when one was read; false when
// there is none (a first run, or every copy damaged: each logged and kept aside). Without the engine
// device's file system nothing is read.
bool LoadSaveFile(const char* path, int32_t format, CDataStream& stream, const SaveContentCheck& check = {});

// Moves a save that cannot be used aside as "NAME.damaged-N" and logs it with the reason. True when
// it was moved; false (logged) when it could not be, and when there is no such file.
bool KeepSaveFileAside(const char* path, const char* reason);

// Called by the save writer before it replaces a save: a good file of the format becomes the previous
// copy; a damaged one is kept aside. False only when a damaged file could not be kept aside, so that
// the writer leaves it in place rather than overwrite it.
bool KeepReplacedSaveFile(const char* path, int32_t format);

// The path of the previous copy of a save (either a save's own path or its platform path).
std::string PreviousSaveCopyPath(const char* path);
// The platform path of a save (a path relative to the bundle), as the framework resolves it; empty
// when it does not fit.
std::string SaveFilePlatformPath(const char* path);
