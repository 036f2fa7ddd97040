/*
 * Turns the facts about two copies into one action through ordered early returns, and reads the
 * date those facts rest on from a copy's bytes.
 */
#include "Save/SaveCopyDecision.h"

#include "Save/SaveFileContainer.h"

#include <cmath>
#include <cstring>

namespace {

constexpr std::size_t kDateBytes = 8;

} // namespace

SSaveCopyDecision DecideSaveCopy(const SSaveCopyFacts& facts) {
    if (!facts.loadNeeded) {
        return {ESaveCopyAction::Decline, false};
    }
    // Tested before the date, because an empty copy has no date either and would otherwise be
    // refused.
    if (facts.cloudEmpty) {
        return {ESaveCopyAction::NothingToLoad, false};
    }
    if (!facts.cloudDate) {
        return {ESaveCopyAction::RefuseCopy, false};
    }
    if (!facts.localDate) {
        return {ESaveCopyAction::ReplaceLocal, false};
    }
    // Written so that a local date that is not a number counts as newer.
    const bool localNewer = !(*facts.localDate <= *facts.cloudDate);
    // Local 200 against cloud 100 asks the player; once iCloud is chosen, the same dates replace
    // the local save with localWasNewer true.
    if (localNewer && !facts.playerChoseICloud) {
        return {ESaveCopyAction::AskPlayer, true};
    }
    return {ESaveCopyAction::ReplaceLocal, localNewer};
}

std::optional<double> ReadSaveCopyDate(std::string_view bytes, bool finiteOnly) {
    // The size test comes first, since substr throws when its start lies past the end.
    if (bytes.size() < kDateBytes || !IsValidSaveContainer(bytes.substr(kDateBytes))) {
        return std::nullopt;
    }
    double date = 0.0;
    std::memcpy(&date, bytes.data(), kDateBytes);
    if (finiteOnly && !std::isfinite(date)) {
        return std::nullopt;
    }
    return date;
}
