/*
 * Maps a numeric lobby error id to display text and to a severity from 0 to 3. Both lookups scan
 * literal id lists through one linear helper and change nothing; the member overload only feeds
 * the stored m_errorId to the static one. The text table and the severity lists are separate, so a
 * new id has to be entered in both.
 */
#include "Multiplayer/CLobbySkin.h"

#include <initializer_list>

namespace {

bool IsOneOf(int32_t id, std::initializer_list<int32_t> ids) {
    for (const int32_t candidate : ids) {
        if (candidate == id) {
            return true;
        }
    }
    return false;
}

} // namespace

const char* CLobbySkin::GetErrorText(int32_t errorId) {
    struct Entry {
        std::initializer_list<int32_t> ids;
        const char* text;
    };
    // Aggregate initialization keeps the arrays behind the ids lists alive as long as this static
    // table. A constructor taking the list would leave them dangling.
    static const Entry kTexts[] = {
        {{41}, "Request Time Out"},
        {{16385, 16407, 16408}, "Undefined parameter value in respone"},
        {{16398, 16430}, "This room is full or locked"},
        {{16399, 16406, 16424, 16426, 16432}, "This room has been destroyed"},
        {{16403, 16404, 16427, 16429, 16431, 16434, -2}, "Lost the connect, please login again"},
        {{16409, 16419}, "This function is provide for master"},
        {{16416}, "Wait a moment, not all player ready"},
        {{16417, 16512}, "Failed when launch game"},
        {{16418, 16421}, "First you must join into a room"},
        {{16422}, "This function is provide for player"},
        {{16425}, "Failed when create room "},
        {{16464}, "The same account is logined, occupied by other"},
        {{16466}, "This team not exist"},
        {{16467}, "This team is full"},
        {{16468}, "You are not team lead"},
        {{16469}, "This team is offline."},
        {{16470}, " Your game client version is too low."},
        {{16513}, "Invalid game client version."},
    };
    // The first row holding the id wins; at present no id stands in two rows.
    for (const Entry& entry : kTexts) {
        if (IsOneOf(errorId, entry.ids)) {
            return entry.text;
        }
    }
    return "unknow error message.";
}

int32_t CLobbySkin::GetErrorSeverity(int32_t errorId) {
    if (IsOneOf(errorId, {16398, 16416, 16430, 16466, 16467, 16468, 16469})) {
        return 3;
    }
    if (IsOneOf(errorId, {16399, 16406, 16417, 16424, 16425, 16426, 16432, 16512})) {
        return 2;
    }
    if (IsOneOf(errorId, {16403, 16404, 16427, 16429, 16431, 16434, 16464})) {
        return 1;
    }
    // Ids in none of the lists end here: 0 and kErrorMatching give 0, and others, unknown ones
    // included, share level 1 with the lost-connection ids above.
    return errorId != 0 && errorId != kErrorMatching ? 1 : 0;
}

int32_t CLobbySkin::GetErrorSeverity() const {
    return GetErrorSeverity(m_errorId);
}
