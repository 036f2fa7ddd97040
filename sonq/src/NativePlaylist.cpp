/*
 * Hands out a playlist's segment choices one at a time, in order or by weighted draw, with
 * counters that decide when a group or the whole playlist is used up. NextChoice asks a group for
 * an entry number, moves on when the answer is -1, and turns the number into a choice. The state
 * before a step is kept in saved fields, so Undo can take back one step, not several. A random
 * group draws its next entry ahead: PreDraw must run after the entries are added, or Next answers
 * -1.
 */
#include "sonq/src/NativePlaylist.h"

#include "vantor/os/Randomizer.h"

#include <algorithm>
#include <limits>

namespace sonq {

namespace {

// A count that is not endless (-1) goes down by one.
void CountDown(int32_t& count) {
    // Zero stays zero as well, so a used-up counter cannot slip to -1 and turn endless.
    if (count > 0) {
        --count;
    }
}

} // namespace

NativeSegmentGroup::NativeSegmentGroup(bool random, int32_t passes, int32_t picks)
    : m_random(random), m_initialPasses(passes), m_passes(passes), m_savedPasses(passes), m_initialPicks(picks),
      m_picks(picks), m_savedPicks(picks) {}

// With keepPicks the picks already spent stay spent, so a group with picks 2 gives two entries in
// total however often its playlist repeats, until Restart refills them.
void NativeSegmentGroup::ResetPasses(bool keepPicks) {
    m_savedPasses = m_passes;
    m_passes = m_initialPasses;
    if (!keepPicks) {
        m_picks = m_initialPicks;
    }
}

void NativeSegmentGroup::CopyCountersFrom(const NativeSegmentGroup& other) {
    m_passes = other.m_passes;
    m_savedPasses = other.m_savedPasses;
    m_picks = other.m_picks;
    m_savedPicks = other.m_savedPicks;
}

// The position wraps after the last entry, and that costs one pass: with three entries, passes 2
// and picks -1, six calls give entries and the seventh gives -1. With picks 4 the group stops
// after the fourth.
int32_t NativeSequentialGroup::Next() {
    if (m_picks == 0 || m_passes == 0 || m_entries.empty()) {
        return -1;
    }
    const int32_t entry = m_entries[static_cast<size_t>(m_position)];
    m_savedPosition = m_position;
    m_savedPasses = m_passes;
    m_savedPicks = m_picks;
    if (++m_position >= static_cast<int32_t>(m_entries.size())) {
        m_position = 0;
        CountDown(m_passes);
    }
    CountDown(m_picks);
    return entry;
}

int32_t NativeSequentialGroup::Peek(bool ignoreCounters) const {
    if (m_entries.empty() || (!ignoreCounters && (m_picks == 0 || m_passes == 0))) {
        return -1;
    }
    return m_entries[static_cast<size_t>(m_position)];
}

void NativeSequentialGroup::ResetGroup(bool keepPicks) {
    ResetPasses(keepPicks);
    m_position = 0;
}

void NativeSequentialGroup::Undo() {
    m_position = m_savedPosition;
    m_passes = m_savedPasses;
    m_picks = m_savedPicks;
}

// The cast is unchecked: the caller must pass a sequential group, which
// NativePlaylist::CopyPositionFrom ensures by comparing IsRandom. The position is held to the last
// entry here, since this group may have fewer entries than the other.
void NativeSequentialGroup::CopyPositionFrom(const NativeSegmentGroup& other) {
    const auto& group = static_cast<const NativeSequentialGroup&>(other);
    CopyCountersFrom(group);
    m_position = std::min(group.m_position, std::max<int32_t>(0, static_cast<int32_t>(m_entries.size()) - 1));
    m_savedPosition = std::min(group.m_savedPosition, m_position);
}

std::unique_ptr<NativeSegmentGroup> NativeSequentialGroup::Clone() const {
    return std::make_unique<NativeSequentialGroup>(*this);
}

// A negative history length starts at 0 and grows by one with each AddEntry, so it ends equal to
// the number of entries.
NativeRandomGroup::NativeRandomGroup(int32_t passes, int32_t picks, int32_t historyLength)
    : NativeSegmentGroup(true, passes, picks), m_historyLength(historyLength < 0 ? 0 : historyLength),
      m_historyFollowsEntries(historyLength < 0) {}

bool NativeRandomGroup::AddEntry(int32_t entry, int32_t weight) {
    if (weight > std::numeric_limits<int32_t>::max() - m_totalWeight) {
        return false;
    }
    m_pool.push_back({entry, weight});
    m_totalWeight += weight;
    ++m_entryCount;
    m_picksInPass = m_entryCount;
    if (m_historyFollowsEntries) {
        ++m_historyLength;
    }
    return true;
}

void NativeRandomGroup::PreDraw() {
    m_preDrawn = -1;
    if (m_pool.empty() || m_totalWeight <= 0) {
        return;
    }
    // The draw is matched against running sums of the weights: with weights 1, 3 and 2 the total
    // is 6, a draw of 0 takes the first entry, 1 to 3 the second, and 4 or 5 the third.
    const int32_t draw = vantor::os::Randomizer::rand() % m_totalWeight;
    int32_t sum = 0;
    for (size_t i = 0; i < m_pool.size(); ++i) {
        sum += m_pool[i].weight;
        if (sum > draw) {
            m_preDrawn = static_cast<int32_t>(i);
            return;
        }
    }
}

// Gives the entry drawn earlier and draws the following one. With a history length of 1 and pool
// A, B, C, taking A leaves pool C, B and history A; taking C then sends A back, for pool B, A and
// history C. When the history can hold every entry, the pool runs empty and Next answers -1 until
// ResetGroup.
int32_t NativeRandomGroup::Next() {
    if (m_picks == 0 || m_passes == 0 || m_preDrawn < 0) {
        return -1;
    }
    m_savedPreDrawn = m_preDrawn;
    m_savedPicksInPass = m_picksInPass;
    m_savedPasses = m_passes;
    m_savedPicks = m_picks;
    const Weighted drawn = m_pool[static_cast<size_t>(m_preDrawn)];
    m_returned = false;
    if (m_historyLength > 0) {
        m_pool[static_cast<size_t>(m_preDrawn)] = m_pool.back();
        m_pool.pop_back();
        m_totalWeight -= drawn.weight;
        m_history.push_back(drawn);
        if (static_cast<int32_t>(m_history.size()) > m_historyLength) {
            m_pool.push_back(m_history.front());
            m_totalWeight += m_history.front().weight;
            m_history.erase(m_history.begin());
            m_returned = true;
        }
    }
    CountDown(m_picks);
    if (m_picksInPass-- == 1) {
        CountDown(m_passes);
        if (m_passes != 0) {
            m_picksInPass = m_entryCount;
        }
    }
    PreDraw();
    return drawn.entry;
}

int32_t NativeRandomGroup::Peek(bool /*ignoreCounters*/) const {
    return m_preDrawn < 0 ? -1 : m_pool[static_cast<size_t>(m_preDrawn)].entry;
}

void NativeRandomGroup::ResetGroup(bool keepPicks) {
    ResetPasses(keepPicks);
    for (const Weighted& entry : m_history) {
        m_pool.push_back(entry);
        m_totalWeight += entry.weight;
    }
    m_history.clear();
    m_picksInPass = m_entryCount;
    PreDraw();
}

// Reverses Next in opposite order. In the example at Next, pool B, A with history C first becomes
// pool B with history A, C, then pool C, B with history A.
void NativeRandomGroup::Undo() {
    if (m_returned && !m_pool.empty()) {
        // The oldest history entry went back to the pool's end: take it out again.
        m_history.insert(m_history.begin(), m_pool.back());
        m_totalWeight -= m_pool.back().weight;
        m_pool.pop_back();
        m_returned = false;
    }
    if (m_historyLength > 0 && !m_history.empty() && m_savedPreDrawn >= 0) {
        // Next moved the pool's last entry into the drawn entry's place: put both back.
        const Weighted drawn = m_history.back();
        m_history.pop_back();
        m_totalWeight += drawn.weight;
        const auto index = static_cast<size_t>(m_savedPreDrawn);
        // An index equal to the pool's size means the drawn entry was the last one and nothing was
        // moved into its place.
        if (index < m_pool.size()) {
            m_pool.push_back(m_pool[index]);
            m_pool[index] = drawn;
        } else {
            m_pool.push_back(drawn);
        }
    }
    m_preDrawn = m_savedPreDrawn;
    m_picksInPass = m_savedPicksInPass;
    m_passes = m_savedPasses;
    m_picks = m_savedPicks;
}

void NativeRandomGroup::CopyPositionFrom(const NativeSegmentGroup& other) {
    const auto& group = static_cast<const NativeRandomGroup&>(other);
    // The whole group is taken over, pool and weights included, so the entry counts must match;
    // otherwise this group keeps its own state.
    if (group.m_entryCount != m_entryCount) {
        return;
    }
    *this = group;
}

std::unique_ptr<NativeSegmentGroup> NativeRandomGroup::Clone() const {
    return std::make_unique<NativeRandomGroup>(*this);
}

NativePlaylist::NativePlaylist(int32_t mode, int32_t repeatCount)
    : m_mode(mode), m_repeatCount(repeatCount), m_repeats(repeatCount), m_savedRepeats(repeatCount) {}

NativePlaylist::NativePlaylist(const NativePlaylist& other)
    : m_mode(other.m_mode), m_repeatCount(other.m_repeatCount), m_currentGroup(other.m_currentGroup),
      m_currentChoice(other.m_currentChoice), m_repeats(other.m_repeats), m_lastGroup(other.m_lastGroup),
      m_savedGroup(other.m_savedGroup), m_savedChoice(other.m_savedChoice), m_savedRepeats(other.m_savedRepeats),
      m_choices(other.m_choices) {
    m_groups.reserve(other.m_groups.size());
    for (const auto& group : other.m_groups) {
        m_groups.push_back(group->Clone());
    }
}

NativePlaylist& NativePlaylist::operator=(const NativePlaylist& other) {
    if (this != &other) {
        NativePlaylist copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// Remembers which group was asked, even when it answers -1, because Undo rolls back the group
// asked last.
int32_t NativePlaylist::NextFromGroup(size_t group) {
    m_lastGroup = static_cast<int32_t>(group);
    return m_groups[group]->Next();
}

// Every group used up: one repeat less, the groups start again (their picks kept), back to group 0.
int32_t NativePlaylist::EndPass() {
    CountDown(m_repeats);
    for (auto& group : m_groups) {
        group->ResetGroup(true);
    }
    m_currentGroup = 0;
    return m_repeats;
}

// The repeat count covers the first run too: in mode 0, two groups of two entries with one pass
// each and a repeat count of 2 give eight choices, and the ninth call ends the playlist. The call
// that finds the groups used up runs EndPass and goes straight on with group 0.
bool NativePlaylist::NextChoice(NativeChoice* choice) {
    if (m_repeats == 0 || m_groups.empty()) {
        return false;
    }
    m_savedGroup = m_currentGroup;
    m_savedChoice = m_currentChoice;
    m_savedRepeats = m_repeats;
    const size_t count = m_groups.size();
    int32_t entry = -1;
    if (m_mode == 0) {
        entry = NextFromGroup(static_cast<size_t>(m_currentGroup));
        if (entry < 0) {
            if (++m_currentGroup >= static_cast<int32_t>(count) && EndPass() == 0) {
                return false;
            }
            entry = NextFromGroup(static_cast<size_t>(m_currentGroup));
        }
    } else {
        // At most one round: used-up groups are passed over, and the turn moves on whether or not
        // an entry came.
        for (size_t asked = 0; asked < count && entry < 0; ++asked) {
            entry = NextFromGroup(static_cast<size_t>(m_currentGroup));
            m_currentGroup = (m_currentGroup + 1) % static_cast<int32_t>(count);
        }
        if (entry < 0) {
            if (EndPass() == 0) {
                return false;
            }
            entry = NextFromGroup(0);
            m_currentGroup = 1 % static_cast<int32_t>(count);
        }
    }
    // CopyPositionFrom can bring over a random group whose entries number another playlist's
    // choices, so the index is checked here.
    if (entry < 0 || entry >= static_cast<int32_t>(m_choices.size())) {
        return false;
    }
    m_currentChoice = entry;
    *choice = m_choices[static_cast<size_t>(entry)];
    return true;
}

// Follows NextChoice without changing counters. With one repeat left there is no jump back to
// group 0, because EndPass would bring the count to 0 and end the playlist. The jump ignores group
// 0's counters, since EndPass would have reset them.
bool NativePlaylist::PeekChoice(NativeChoice* choice) const {
    if (m_repeats == 0 || m_groups.empty()) {
        return false;
    }
    const size_t count = m_groups.size();
    int32_t entry = -1;
    const auto current = static_cast<size_t>(m_currentGroup);
    if (m_mode == 0) {
        entry = m_groups[current]->Peek(false);
        if (entry < 0 && current + 1 < count) {
            entry = m_groups[current + 1]->Peek(false);
        }
    } else {
        for (size_t asked = 0; asked < count && entry < 0; ++asked) {
            entry = m_groups[(current + asked) % count]->Peek(false);
        }
    }
    if (entry < 0 && m_repeats != 1) {
        entry = m_groups[0]->Peek(true); // the playlist would repeat from group 0
    }
    if (entry < 0 || entry >= static_cast<int32_t>(m_choices.size())) {
        return false;
    }
    *choice = m_choices[static_cast<size_t>(entry)];
    return true;
}

// After Restart the index is 0, so before a first NextChoice this gives the first choice; a
// playlist without choices gives segment -1.
NativeChoice NativePlaylist::CurrentChoice() const {
    if (m_currentChoice < 0 || m_currentChoice >= static_cast<int32_t>(m_choices.size())) {
        return {};
    }
    return m_choices[static_cast<size_t>(m_currentChoice)];
}

void NativePlaylist::Undo() {
    if (!m_groups.empty()) {
        m_groups[static_cast<size_t>(m_lastGroup)]->Undo();
    }
    m_currentGroup = m_savedGroup;
    m_currentChoice = m_savedChoice;
    m_repeats = m_savedRepeats;
}

// Unlike EndPass, this refills the picks as well.
void NativePlaylist::Restart() {
    m_currentGroup = 0;
    m_currentChoice = 0;
    m_repeats = m_repeatCount;
    for (auto& group : m_groups) {
        group->ResetGroup(false);
    }
}

void NativePlaylist::CopyPositionFrom(const NativePlaylist& other) {
    m_currentGroup = std::min(other.m_currentGroup, std::max<int32_t>(0, static_cast<int32_t>(m_groups.size()) - 1));
    m_currentChoice = other.m_currentChoice;
    m_repeats = other.m_repeats;
    m_savedGroup = std::min(other.m_savedGroup, m_currentGroup);
    m_savedChoice = other.m_savedChoice;
    m_savedRepeats = other.m_savedRepeats;
    for (size_t i = 0; i < m_groups.size() && i < other.m_groups.size(); ++i) {
        if (m_groups[i]->IsRandom() == other.m_groups[i]->IsRandom()) {
            m_groups[i]->CopyPositionFrom(*other.m_groups[i]);
        }
    }
}

void NativePlaylist::PreDraw() {
    for (auto& group : m_groups) {
        if (group->IsRandom()) {
            static_cast<NativeRandomGroup&>(*group).PreDraw();
        }
    }
}

NativePlaylistSet::NativePlaylistSet(const NativePlaylistSet& other) = default;
NativePlaylistSet& NativePlaylistSet::operator=(const NativePlaylistSet& other) = default;

void NativePlaylistSet::CopyPosition(int32_t from, int32_t to) {
    const auto count = static_cast<int32_t>(m_playlists.size());
    // A decoder's previous playlist is -1 until its second segment starts; such a number copies
    // nothing.
    if (from == to || from < 0 || to < 0 || from >= count || to >= count) {
        return;
    }
    m_playlists[static_cast<size_t>(to)].CopyPositionFrom(m_playlists[static_cast<size_t>(from)]);
}

void NativePlaylistSet::RestartAll() {
    for (NativePlaylist& playlist : m_playlists) {
        playlist.Restart();
    }
}

void NativePlaylistSet::PreDrawAll() {
    for (NativePlaylist& playlist : m_playlists) {
        playlist.PreDraw();
    }
}

} // namespace sonq
