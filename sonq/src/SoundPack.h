#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class TiXmlElement;

namespace sonq {

// Orders strings by their bytes with A-Z folded to a-z, so that names differing only in case meet.
struct CaseInsensitiveLess {
    // Lookups by view compare in place, without making a string.
    using is_transparent = void;
    bool operator()(std::string_view left, std::string_view right) const;
};

// One sound of a pack: its file, how it is loaded, and how it plays. Strings are owned by the record and
// made with the engine allocator.
struct SoundPackSound {
    int32_t uid = 0;
    int32_t priority = 0;
    char* label = nullptr;    // never null after a load
    char* fileName = nullptr; // null when the sound names no file and has no format to derive one from
    int32_t loadingFlags = 0; // 0 none, 1 load to RAM, 2 load and decode
    int8_t format = -1;       // the decoder type: 1 WAV, 2 Ogg Vorbis, 3 Musepack, 4 sqn, 5 bcwav; -1 none
    int8_t bank = 0;
    int8_t group = 0;
    uint8_t loop = 0;
    float refDistance = 100.0f;
    float maxDistance = 3.4028235e38f;
    float rolloff = 1.0f;
    float baseGain = 1.0f;
    float minGainMod = 1.0f;
    float maxGainMod = 1.0f;
    uint8_t hasGainMod = 0;
    float basePitch = 1.0f;
    float minPitchMod = 1.0f;
    float maxPitchMod = 1.0f;
    uint8_t hasPitchMod = 0;
    int32_t customParamCount = 0;
    char** customParams = nullptr; // sounds keep no parameter texts
};

struct SoundPackGroup {
    int32_t id = 0;
    std::string bus; // the output bus the group's sounds go to
    std::string name;
    int32_t pos3d = 0; // 3-D mode handed to the player: 0 none, 1 positioned, 2 relative
};

struct SoundPackBank {
    int32_t id = 0;
    int32_t behaviour = 3; // 0 steal oldest, 1 steal lowest priority, 2 lowest priority then oldest
    int32_t maxPlaybacks = 2147483647;
    int32_t threshold = -2147483647;
    std::string name;
};

// A set of sounds one trigger picks from: at random without repeating the last noRepeat picks, or in
// playlist order (from the start, or from a random place).
struct SoundPackEvent {
    int32_t id = 0;
    char* label = nullptr;        // null for an entry no element named
    std::deque<int32_t> history;  // members picked recently by a random event, oldest first
    std::vector<int32_t> members; // the sound uids the next pick draws from
    int16_t type = -1;            // -1 none, 0 random, 1 playlist, 2 playlist from a random start
    int16_t noRepeat = 0;
    int16_t probability = 100; // percent
    int16_t nextIndex = -1;    // the playlist position of the next pick
    int32_t customParamCount = 0;
    char** customParams = nullptr; // pointers into one private copy of the parameter text
};

// What the player needs of a sound, with its group's 3-D mode and bus.
struct SoundPlayInfo {
    int32_t uid = 0;
    char* label = nullptr;
    int32_t priority = 0;
    int32_t group = 0;
    uint8_t loop = 0;
    int32_t groupPos3d = 0;
    const char* groupBus = nullptr;
    float refDistance = 0.0f;
    float maxDistance = 0.0f;
    float rolloff = 0.0f;
    float baseGain = 0.0f;
    float minGainMod = 0.0f;
    float maxGainMod = 0.0f;
    uint8_t hasGainMod = 0;
    float basePitch = 0.0f;
    float minPitchMod = 0.0f;
    float maxPitchMod = 0.0f;
    uint8_t hasPitchMod = 0;
    int32_t customParamCount = 0;
    char** customParams = nullptr;
};

// The description of a sound pack (an XML file read through the engine's file system): its sounds,
// groups, priority banks, events and group masks, in flat tables indexed by the ids the file gives.
class SoundPack {
public:
    // Sound and event ids share one 16-bit space in which bit 15 marks events; group and bank numbers
    // are stored in 8 bits. Sections asking for more are refused whole.
    static constexpr int32_t kMaxSounds = 32768;
    static constexpr int32_t kMaxEvents = 32768;
    static constexpr int32_t kMaxGroups = 255;
    static constexpr int32_t kMaxBanks = 255;

    SoundPack() = default;
    SoundPack(const SoundPack&) = delete;
    SoundPack& operator=(const SoundPack&) = delete;
    ~SoundPack();

    // False when the file cannot be read (the tables are then empty); true otherwise, also for text that
    // is not XML (nothing is then loaded).
    bool Load(const char* path);

    // The uid of the sound of that label (case ignored); -1 when none.
    int FindSoundByLabel(const char* label) const;
    int FindSoundByLabel(std::string_view label) const;
    // The id of the first event of that label in table order (case ignored); -1 when none.
    int FindEventByLabel(const char* label) const;
    int FindEventByLabel(std::string_view label) const;
    // False unless the index names a loaded sound.
    bool GetSoundLoadInfo(int index, const char** fileName, int* format, int* group, int* bank,
                          int* loadingFlags) const;
    // False unless the sound is loaded and its group is a loaded group of the pack.
    bool GetSoundPlayInfo(int index, SoundPlayInfo* info) const;
    // As GetSoundPlayInfo; priority, group and loop are written once the sound is valid, pos3d and bus
    // only when its group is valid too.
    bool GetSoundGroupInfo(int index, int* priority, int* group, uint8_t* loop, int* pos3d, const char** bus) const;
    int GetSoundCustomParamCount(int index) const;
    bool GetBankInfo(int index, int* threshold, int* maxPlaybacks, int* behaviour) const;
    // The member an event plays at this trigger: -1 when its probability says nothing plays. False for an
    // unknown event or one without members (the output untouched); other types leave it untouched too.
    bool ChooseEventSound(int eventIndex, int* soundUid);

    int GetSoundCount() const { return static_cast<int>(m_sounds.size()); }
    int GetGroupCount() const { return static_cast<int>(m_groups.size()); }
    int GetBankCount() const { return static_cast<int>(m_banks.size()); }
    int GetEventCount() const { return static_cast<int>(m_events.size()); }
    const SoundPackSound* GetSound(int index) const;
    const SoundPackEvent* GetEvent(int index) const;
    const std::map<std::string, uint32_t, CaseInsensitiveLess>& GetGroupMasks() const { return m_groupMasks; }

private:
    void Clear();
    void ReadSounds(const TiXmlElement* section);
    void ReadGroups(const TiXmlElement* section);
    void ReadGroupMasks(const TiXmlElement* section);
    void ReadBanks(const TiXmlElement* section);
    void ReadEvents(const TiXmlElement* section);
    void ReadSound(const TiXmlElement& element, SoundPackSound& sound);
    void ReadEvent(const TiXmlElement& element, SoundPackEvent& event);
    // The sound's group when it is a group of the pack named by an element; null otherwise.
    const SoundPackGroup* FindGroupOf(const SoundPackSound& sound) const;

    std::vector<SoundPackSound> m_sounds;
    std::vector<SoundPackGroup> m_groups;
    std::vector<SoundPackBank> m_banks;
    std::vector<SoundPackEvent> m_events;
    std::map<std::string, int32_t, CaseInsensitiveLess> m_soundsByLabel;
    std::map<std::string, uint32_t, CaseInsensitiveLess> m_groupMasks; // kept across loads
};

} // namespace sonq
