#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace sonq {

// One segment choice of a playlist: which segment, how it starts and how often it loops.
struct NativeChoice {
    int32_t segment = -1;   // -1: none
    int32_t mode = 0;       // 1: keep the playback position of the track it replaces
    int32_t enterAtCue0 = 0;
    int32_t playTail = 0;
    int32_t loopCount = 1;
};

// A group hands out entry numbers (indices into its playlist's choices), in order or at random. Counters of
// -1 never reach 0: endless.
class NativeSegmentGroup {
public:
    NativeSegmentGroup(bool random, int32_t passes, int32_t picks);
    virtual ~NativeSegmentGroup() = default;

    // The next entry, or -1 when the group is used up.
    virtual int32_t Next() = 0;
    // What Next would answer; with ignoreCounters the entry at the position even when used up.
    virtual int32_t Peek(bool ignoreCounters) const = 0;
    virtual void ResetGroup(bool keepPicks) = 0;
    // Takes back the last Next.
    virtual void Undo() = 0;
    // Takes every counter and position of a group of the same kind and entries.
    virtual void CopyPositionFrom(const NativeSegmentGroup& other) = 0;
    virtual std::unique_ptr<NativeSegmentGroup> Clone() const = 0;

    bool IsRandom() const { return m_random; }

protected:
    void ResetPasses(bool keepPicks);
    void CopyCountersFrom(const NativeSegmentGroup& other);

    bool m_random;
    int32_t m_initialPasses;
    int32_t m_passes;
    int32_t m_savedPasses;
    int32_t m_initialPicks;
    int32_t m_picks;
    int32_t m_savedPicks;
};

class NativeSequentialGroup : public NativeSegmentGroup {
public:
    NativeSequentialGroup(int32_t passes, int32_t picks) : NativeSegmentGroup(false, passes, picks) {}

    void AddEntry(int32_t entry) { m_entries.push_back(entry); }

    int32_t Next() override;
    int32_t Peek(bool ignoreCounters) const override;
    void ResetGroup(bool keepPicks) override;
    void Undo() override;
    void CopyPositionFrom(const NativeSegmentGroup& other) override;
    std::unique_ptr<NativeSegmentGroup> Clone() const override;

private:
    std::vector<int32_t> m_entries;
    int32_t m_position = 0;
    int32_t m_savedPosition = 0;
};

// Draws entries by weight. Entries just played wait in a history of the given length before they can be
// drawn again; the next entry is drawn ahead so that it can be peeked. Draws come from the engine's seeded
// generator, so runs under virtual time repeat.
class NativeRandomGroup : public NativeSegmentGroup {
public:
    // historyLength -1: one per entry (an entry plays once per pass).
    NativeRandomGroup(int32_t passes, int32_t picks, int32_t historyLength);

    // False (and nothing added) when the group's summed weight would no longer fit 32 bits.
    bool AddEntry(int32_t entry, int32_t weight);
    // Draws the first entry; called once the entries are in.
    void PreDraw();
    int32_t TotalWeight() const { return m_totalWeight; }

    int32_t Next() override;
    int32_t Peek(bool ignoreCounters) const override;
    void ResetGroup(bool keepPicks) override;
    void Undo() override;
    void CopyPositionFrom(const NativeSegmentGroup& other) override;
    std::unique_ptr<NativeSegmentGroup> Clone() const override;

private:
    struct Weighted {
        int32_t entry = 0;
        int32_t weight = 0;
    };

    std::vector<Weighted> m_pool;
    std::vector<Weighted> m_history; // oldest first
    int32_t m_entryCount = 0;
    int32_t m_historyLength;
    bool m_historyFollowsEntries;
    int32_t m_totalWeight = 0;
    int32_t m_preDrawn = -1;
    int32_t m_picksInPass = 0;
    int32_t m_savedPreDrawn = -1;
    int32_t m_savedPicksInPass = 0;
    bool m_returned = false;
};

// An ordered list of groups and the choices their entries name. Mode 0 takes entries from one group until
// it is used up, then from the next; other modes take one entry from each group in turn.
class NativePlaylist {
public:
    NativePlaylist(int32_t mode, int32_t repeatCount);
    NativePlaylist(const NativePlaylist& other);
    NativePlaylist& operator=(const NativePlaylist& other);
    NativePlaylist(NativePlaylist&&) = default;
    NativePlaylist& operator=(NativePlaylist&&) = default;
    ~NativePlaylist() = default;

    void AddGroup(std::unique_ptr<NativeSegmentGroup> group) { m_groups.push_back(std::move(group)); }
    void AddChoice(const NativeChoice& choice) { m_choices.push_back(choice); }
    size_t GroupCount() const { return m_groups.size(); }
    size_t ChoiceCount() const { return m_choices.size(); }
    NativeSegmentGroup& Group(size_t index) { return *m_groups[index]; }
    const NativeSegmentGroup& Group(size_t index) const { return *m_groups[index]; }

    // False when the playlist has no more choices.
    bool NextChoice(NativeChoice* choice);
    bool PeekChoice(NativeChoice* choice) const;
    // The choice last returned, whatever the counters say.
    NativeChoice CurrentChoice() const;
    void Undo();
    void Restart();
    void CopyPositionFrom(const NativePlaylist& other);
    void PreDraw();

private:
    int32_t NextFromGroup(size_t group);
    int32_t EndPass();

    int32_t m_mode;
    int32_t m_repeatCount;
    int32_t m_currentGroup = 0;
    int32_t m_currentChoice = 0;
    int32_t m_repeats;
    int32_t m_lastGroup = 0;
    int32_t m_savedGroup = 0;
    int32_t m_savedChoice = 0;
    int32_t m_savedRepeats;
    std::vector<std::unique_ptr<NativeSegmentGroup>> m_groups;
    std::vector<NativeChoice> m_choices;
};

// Every playlist of a file. Copies are deep: each playback advances its own counters.
class NativePlaylistSet {
public:
    NativePlaylistSet() = default;
    NativePlaylistSet(const NativePlaylistSet& other);
    NativePlaylistSet& operator=(const NativePlaylistSet& other);

    void Add(NativePlaylist playlist) { m_playlists.push_back(std::move(playlist)); }
    size_t Count() const { return m_playlists.size(); }
    NativePlaylist& Playlist(size_t index) { return m_playlists[index]; }
    const NativePlaylist& Playlist(size_t index) const { return m_playlists[index]; }
    void CopyPosition(int32_t from, int32_t to);
    void RestartAll();
    // Draws the first entry of every random group (a playback's fresh copy).
    void PreDrawAll();

private:
    std::vector<NativePlaylist> m_playlists;
};

} // namespace sonq
