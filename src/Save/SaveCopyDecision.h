#pragma once

#include <optional>
#include <string_view>

// Whether the iCloud copy of a save replaces the local save. A copy of a save is an 8-byte date (an
// IEEE double, seconds since 1970, in the byte order of the device) followed by a save container.

// What is known when the iCloud copy has been opened.
struct SSaveCopyFacts {
    // The application still takes a copy from iCloud.
    bool loadNeeded = true;
    // The player answered the conflict question with the iCloud copy.
    bool playerChoseICloud = false;
    // The iCloud document holds no bytes at all.
    bool cloudEmpty = false;
    // The iCloud copy's date; none when its bytes are no valid save with a finite date.
    std::optional<double> cloudDate;
    // The local save's date; none when there is no valid local save (missing, short or damaged).
    std::optional<double> localDate;
};

enum class ESaveCopyAction {
    // The copy is not wanted: the document refuses it.
    Decline,
    // An empty copy: nothing to do.
    NothingToLoad,
    // The copy is no valid save: the local save stays whatever the dates or the player's answer.
    RefuseCopy,
    // The local save is newer and the player has not chosen: ask, and keep the local save.
    AskPlayer,
    // The copy replaces the local save.
    ReplaceLocal,
};

struct SSaveCopyDecision {
    ESaveCopyAction action = ESaveCopyAction::Decline;
    // For ReplaceLocal: the local save was newer (the player chose the copy).
    bool localWasNewer = false;
};

// The copy replaces the local save when it is at least as new, when the player chose it, or when there
// is no valid local save; a newer local save stays until the player decides. A local date that is not
// a number counts as newer, so the player is asked.
SSaveCopyDecision DecideSaveCopy(const SSaveCopyFacts& facts);

// The date of a copy of a save: its first 8 bytes, when a save container that passes the container's
// checks follows them; none otherwise. With finiteOnly, a date that is not a finite number gives none.
std::optional<double> ReadSaveCopyDate(std::string_view bytes, bool finiteOnly);
