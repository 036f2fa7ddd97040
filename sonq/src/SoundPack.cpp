/*
 * Turns a sound pack's XML into indexed tables of sounds, groups, banks and events, and answers
 * lookups on them. Load clears the old tables, reads the whole file into one buffer, parses it and
 * passes each section to a reader, which sizes its table and fills the record at each element's
 * uid. Lookups then go by index or by label. Labels, file names and event parameters are raw
 * engine memory that the pack owns, so pointers handed out last only until the next Clear or Load.
 * Choosing a sound for an event changes that event's state.
 */
#include "sonq/src/SoundPack.h"

#include "sonq/src/FileSystem.h"
#include "sonq/src/SonqLog.h"
#include "sonq/src/SonqMemory.h"

#include "vantor/os/Randomizer.h"

#include <tinyxml.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace sonq {
namespace {

// Folds ASCII letters only, whatever the locale; other bytes are compared as they stand.
char FoldCase(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// A copy of the text in engine memory; null when it cannot be had.
char* CopyText(const char* text, size_t length) {
    auto* copy = static_cast<char*>(SonqAlloc(length + 1, vantor::memory::EMH_DEFAULT));
    if (copy != nullptr) {
        std::memcpy(copy, text, length);
        copy[length] = '\0';
    }
    return copy;
}

char* CopyText(const char* text) {
    return CopyText(text, std::strlen(text));
}

void FreeText(char*& text) {
    PoolFree(text);
    text = nullptr;
}

// Takes over the replacement, which is null when its copy could not be made. That is why code that
// uses a label checks it for null first.
void ReplaceText(char*& text, char* replacement) {
    PoolFree(text);
    text = replacement;
}

// A leading decimal number with an optional sign, clamped to int; 0 when the text holds none.
int32_t LeadingNumber(const char* text) {
    errno = 0;
    const long value = std::strtol(text, nullptr, 10);
    // strtol stops at the range of long, and the clamp brings a wider long down to int:
    // 99999999999 gives 2147483647.
    return static_cast<int32_t>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

// The numbers of a list separated by any of the separators (a run counts as one).
std::vector<int32_t> NumberList(const char* text, const char* separators) {
    std::vector<int32_t> numbers;
    const char* cursor = text;
    while (*cursor != '\0') {
        cursor += std::strspn(cursor, separators);
        if (*cursor == '\0') {
            break;
        }
        const size_t length = std::strcspn(cursor, separators);
        // A piece that holds no number still adds an entry, so "4,x,6" gives 4, 0, 6 and later
        // members keep their positions.
        numbers.push_back(LeadingNumber(std::string(cursor, length).c_str()));
        cursor += length;
    }
    return numbers;
}

bool IntAttribute(const TiXmlElement& element, const char* name, int* value) {
    return element.QueryIntAttribute(name, value) == TIXML_SUCCESS;
}

// Stores a present real attribute as a float; true when it was present.
bool RealAttribute(const TiXmlElement& element, const char* name, float* value) {
    double number = 0.0;
    // An absent or malformed attribute leaves the target untouched, so the record's default
    // stands.
    if (element.QueryDoubleAttribute(name, &number) != TIXML_SUCCESS) {
        return false;
    }
    *value = static_cast<float>(number);
    return true;
}

// The code of a keyword in its table, or the value as it was for a word outside it.
struct Keyword {
    const char* word;
    int code;
};
// Words must match exactly, case included. A missing attribute also leaves the value as it was, so
// the caller's default decides.
template <typename Value, size_t N>
void KeywordAttribute(const TiXmlElement& element, const char* name, const Keyword (&table)[N], Value* value) {
    const char* text = element.Attribute(name);
    if (text == nullptr) {
        return;
    }
    for (const Keyword& keyword : table) {
        if (std::strcmp(text, keyword.word) == 0) {
            *value = static_cast<Value>(keyword.code);
            return;
        }
    }
}

constexpr Keyword kFormats[] = {{"pcm", 1}, {"adpcm", 1}, {"ogg", 2},  {"mpc8", 3},
                                {"mpc", 3}, {"sqn", 4},   {"bcwav", 5}};
constexpr Keyword kLoadingFlags[] = {{"none", 0}, {"load to ram", 1}, {"load and decode", 2}};
constexpr Keyword kBehaviours[] = {
    {"steal oldest", 0}, {"steal lowest priority", 1}, {"steal low. prio. or old. same prio", 2}};
constexpr Keyword kEventTypes[] = {{"random", 0}, {"playlist", 1}, {"pl_random", 2}};

// Format codes start at 1 and the array at 0: "ogg" has code 2 and takes entry 1, ".ogg". Codes
// outside 1 to 5 have no extension.
const char* FormatExtension(int format) {
    static const char* const kExtensions[] = {".wav", ".ogg", ".mpc", ".sqn", ".bcwav"};
    return format >= 1 && format <= 5 ? kExtensions[format - 1] : nullptr;
}

// The section's table size: its "size" (0 when absent), or -1 when the section is missing (its table stays
// empty) or its size is above the limit, which refuses it.
int SectionSize(const TiXmlElement* section, int limit) {
    if (section == nullptr) {
        return -1;
    }
    int size = 0;
    if (!IntAttribute(*section, "size", &size)) {
        return 0;
    }
    // Checked before the table is allocated, so an oversized number in the file never reaches the
    // resize.
    if (size > limit) {
        Log(kLogError, "Sound pack section %s has size %d, above its limit of %d: section skipped", section->Value(),
            size, limit);
        return -1;
    }
    return size;
}

// The first element of the section's list, then every following sibling whatever its name.
template <typename Visit> void ForEachElement(const TiXmlElement* section, const char* name, Visit visit) {
    if (section == nullptr) {
        return;
    }
    for (const TiXmlElement* element = section->FirstChildElement(name); element != nullptr;
         element = element->NextSiblingElement()) {
        visit(*element);
    }
}

// Sizes the table by its section (size records, plus one for groups and banks, whose ids run 0 .. size;
// none for a missing section) and hands every element whose uid lies inside it to read.
template <typename Record, typename Read>
void ReadTable(const TiXmlElement* section, const char* elementName, int limit, int extra, std::vector<Record>& table,
               Read read) {
    const int size = SectionSize(section, limit);
    // With size 3, sounds and events (extra 0) get 3 records for uids 0 to 2, while groups and
    // banks (extra 1) get 4 for uids 0 to 3. A section without a size gives groups and banks one
    // record and the others none.
    if (size < 0 || size + extra < 1) {
        return;
    }
    const int count = size + extra;
    table.resize(static_cast<size_t>(count));
    ForEachElement(section, elementName, [&](const TiXmlElement& element) {
        int uid = 0;
        // Elements without a usable uid are skipped. Two elements with the same uid read into the
        // same record, so a reader must release what the earlier one stored there.
        if (IntAttribute(element, "uid", &uid) && uid >= 0 && uid < count) {
            read(element, table[static_cast<size_t>(uid)], uid);
        }
    });
}

// All pieces lie in the single text block that the first pointer starts, so freeing that block and
// the pointer array covers any count.
void FreeCustomParams(SoundPackEvent& event) {
    if (event.customParams != nullptr) {
        PoolFree(event.customParams[0]);
        PoolFree(event.customParams);
        event.customParams = nullptr;
    }
    event.customParamCount = 0;
}

// Splits the parameter text into at most count pieces at ";". The count is first lowered to the pieces
// present, so a huge claimed count allocates nothing beyond the text's own size.
void ReadCustomParams(const char* text, int count, SoundPackEvent& event) {
    const int pieces = 1 + static_cast<int>(std::count(text, text + std::strlen(text), ';'));
    // With "a;b;c" and a count of 2, the pieces are "a" and "b;c": the last one keeps whatever
    // separators remain. A count of 5 would be lowered to 3.
    count = std::min(count, pieces);
    if (count < 1) {
        return;
    }
    auto** params =
        static_cast<char**>(SonqAlloc(sizeof(char*) * static_cast<size_t>(count), vantor::memory::EMH_DEFAULT));
    char* copy = params != nullptr ? CopyText(text) : nullptr;
    // A null copy means that either allocation failed. The event then keeps no parameters at all,
    // rather than a half-built list.
    if (copy == nullptr) {
        PoolFree(params);
        return;
    }
    params[0] = copy;
    for (int i = 1; i < count; ++i) {
        // The count is at most the separators plus one, so a separator is found at each step.
        char* separator = std::strchr(params[i - 1], ';');
        *separator = '\0';
        params[i] = separator + 1;
    }
    event.customParams = params;
    event.customParamCount = count;
}

} // namespace

// Orders labels by their folded bytes, taken as unsigned, so bytes above 127 sort after ASCII.
// When one label begins the other, the shorter comes first: "Jump" sorts before "jump2", while
// "Jump" and "JUMP" are equal because neither is less.
bool CaseInsensitiveLess::operator()(std::string_view left, std::string_view right) const {
    const size_t common = std::min(left.size(), right.size());
    for (size_t i = 0; i < common; ++i) {
        const auto a = static_cast<unsigned char>(FoldCase(left[i]));
        const auto b = static_cast<unsigned char>(FoldCase(right[i]));
        if (a != b) {
            return a < b;
        }
    }
    return left.size() < right.size();
}

SoundPack::~SoundPack() {
    Clear();
}

void SoundPack::Clear() {
    // The records hold raw pointers that the vectors do not free, so the texts must be released
    // before the tables are emptied.
    for (SoundPackSound& sound : m_sounds) {
        FreeText(sound.label);
        FreeText(sound.fileName);
    }
    m_sounds.clear();
    m_groups.clear();
    m_banks.clear();
    for (SoundPackEvent& event : m_events) {
        FreeText(event.label);
        FreeCustomParams(event);
    }
    m_events.clear();
    m_soundsByLabel.clear();
}

bool SoundPack::Load(const char* path) {
    // The old tables go before the file is even opened, so a failed load does not bring them back,
    // and pointers handed out earlier are already invalid.
    Clear();
    FileSystem* fileSystem = GetFileSystem();
    if (fileSystem == nullptr || path == nullptr) {
        return false;
    }
    FileInterface* file = fileSystem->OpenFile(path, kOpenRead);
    if (file == nullptr) {
        return false;
    }
    // The size is found by seeking to the end and asking for the position. An empty file or a
    // failed seek fails the load.
    const int size = file->Seek(0, 2) == 0 ? file->Tell() : -1;
    if (size < 1 || file->Seek(0, 0) != 0) {
        fileSystem->CloseFile(file);
        return false;
    }
    auto* text = static_cast<char*>(SonqAlloc(static_cast<size_t>(size) + 1, vantor::memory::EMH_DEFAULT));
    if (text == nullptr) {
        fileSystem->CloseFile(file);
        return false;
    }
    // The parser takes no length and needs a terminated string, hence the extra byte.
    text[size] = '\0';
    const int read = file->Read(text, size, 1);
    fileSystem->CloseFile(file);
    // The whole file is requested as one item, so anything other than 1 means it was not read
    // completely.
    if (read != 1) {
        PoolFree(text);
        return false;
    }

    TiXmlDocument document;
    document.Parse(text, nullptr, TIXML_DEFAULT_ENCODING);
    // A parse error or a different root element skips all the sections, yet Load still answers
    // true: its result tells only whether the file could be read.
    const TiXmlElement* root = document.Error() ? nullptr : document.FirstChildElement("soundpack");
    if (root != nullptr) {
        // Sounds are read before groups, so a sound's group number cannot be checked here.
        // FindGroupOf checks it at each lookup instead.
        ReadSounds(root->FirstChildElement("sounds"));
        ReadGroups(root->FirstChildElement("groups"));
        ReadGroupMasks(root->FirstChildElement("groupmasks"));
        ReadBanks(root->FirstChildElement("banks"));
        ReadEvents(root->FirstChildElement("events"));
    }
    PoolFree(text);
    return true;
}

void SoundPack::ReadSounds(const TiXmlElement* section) {
    ReadTable(section, "sound", kMaxSounds, 0, m_sounds,
              [&](const TiXmlElement& element, SoundPackSound& sound, int /*uid*/) { ReadSound(element, sound); });
}

void SoundPack::ReadSound(const TiXmlElement& element, SoundPackSound& sound) {
    element.QueryIntAttribute("uid", &sound.uid);
    int number = 0;
    if (IntAttribute(element, "bank", &number)) {
        // Only the low byte is kept, as a signed number: 300 becomes 44. The group below is
        // treated the same way.
        sound.bank = static_cast<int8_t>(number & 0xFF);
    }
    if (IntAttribute(element, "group", &number)) {
        sound.group = static_cast<int8_t>(number & 0xFF);
    }
    element.QueryIntAttribute("priority", &sound.priority);
    if (const char* loop = element.Attribute("loop")) {
        // Only the first letter counts, and it must be a lower-case "y"; any other value turns
        // looping off.
        sound.loop = loop[0] == 'y' ? 1 : 0;
    }
    const char* label = element.Attribute("label");
    ReplaceText(sound.label, CopyText(label != nullptr ? label : ""));
    KeywordAttribute(element, "format", kFormats, &sound.format);
    KeywordAttribute(element, "loadingflags", kLoadingFlags, &sound.loadingFlags);
    // Label and format must already be read here, because a missing file name is built from them:
    // label "jump" with format "ogg" gives "jump.ogg". Without an extension for the format, the
    // name stays as it was.
    if (const char* fileName = element.Attribute("filename")) {
        ReplaceText(sound.fileName, CopyText(fileName));
    } else if (const char* extension = FormatExtension(sound.format); extension != nullptr && sound.label != nullptr) {
        ReplaceText(sound.fileName, CopyText((std::string(sound.label) + extension).c_str()));
    }
    RealAttribute(element, "refdistance", &sound.refDistance);
    RealAttribute(element, "maxdistance", &sound.maxDistance);
    RealAttribute(element, "rolloff", &sound.rolloff);
    RealAttribute(element, "basegain", &sound.baseGain);
    // The flag marks a modifier that differs from 1, whichever end of the range sets it. A range
    // of 0.9 to 1 sets it here, while 1 to 1 leaves it alone. Pitch follows the same rule below.
    if (RealAttribute(element, "mingainmod", &sound.minGainMod) && sound.minGainMod != 1.0f) {
        sound.hasGainMod = 1;
    }
    if (RealAttribute(element, "maxgainmod", &sound.maxGainMod) && sound.maxGainMod != 1.0f) {
        sound.hasGainMod = 1;
    }
    RealAttribute(element, "basepitch", &sound.basePitch);
    if (RealAttribute(element, "minpitchmod", &sound.minPitchMod) && sound.minPitchMod != 1.0f) {
        sound.hasPitchMod = 1;
    }
    if (RealAttribute(element, "maxpitchmod", &sound.maxPitchMod) && sound.maxPitchMod != 1.0f) {
        sound.hasPitchMod = 1;
    }
    if (element.Attribute("customparam") != nullptr) {
        element.QueryIntAttribute("customparamqty", &sound.customParamCount);
    }
    if (sound.label != nullptr) {
        // When several sounds carry the same label, the last one read owns it. Sounds without a
        // label share the empty one in the same way.
        m_soundsByLabel[sound.label] = sound.uid;
    }
}

void SoundPack::ReadGroups(const TiXmlElement* section) {
    ReadTable(section, "group", kMaxGroups, 1, m_groups,
              [](const TiXmlElement& element, SoundPackGroup& group, int uid) {
                  // FindGroupOf compares this id with the index to tell whether the record belongs
                  // to the group asked for.
                  group.id = uid;
                  if (const char* pos3d = element.Attribute("pos3d")) {
                      // Judged by the first letter: "y" gives 1, "r" gives 2, and anything else
                      // gives 0. A missing attribute keeps the default.
                      group.pos3d = pos3d[0] == 'y' ? 1 : pos3d[0] == 'r' ? 2 : 0;
                  }
                  const char* bus = element.Attribute("bus");
                  group.bus = bus != nullptr ? bus : "";
                  const char* name = element.Attribute("name");
                  group.name = name != nullptr ? name : "";
              });
}

void SoundPack::ReadGroupMasks(const TiXmlElement* section) {
    ForEachElement(section, "groupmask", [&](const TiXmlElement& element) {
        const char* label = element.Attribute("label");
        int mask = 0;
        if (label != nullptr && IntAttribute(element, "mask", &mask)) {
            // The mask is parsed as a signed number and its bits kept, so -1 sets all 32. A
            // repeated label overwrites the earlier mask.
            m_groupMasks[label] = static_cast<uint32_t>(mask);
        }
    });
}

void SoundPack::ReadBanks(const TiXmlElement* section) {
    ReadTable(section, "bank", kMaxBanks, 1, m_banks, [](const TiXmlElement& element, SoundPackBank& bank, int uid) {
        bank.id = uid;
        element.QueryIntAttribute("maxplaybacks", &bank.maxPlaybacks);
        element.QueryIntAttribute("threshold", &bank.threshold);
        const char* name = element.Attribute("name");
        bank.name = name != nullptr ? name : "";
        KeywordAttribute(element, "behaviour", kBehaviours, &bank.behaviour);
    });
}

void SoundPack::ReadEvents(const TiXmlElement* section) {
    ReadTable(section, "event", kMaxEvents, 0, m_events,
              [&](const TiXmlElement& element, SoundPackEvent& event, int /*uid*/) { ReadEvent(element, event); });
}

void SoundPack::ReadEvent(const TiXmlElement& element, SoundPackEvent& event) {
    element.QueryIntAttribute("uid", &event.id);
    const char* label = element.Attribute("label");
    ReplaceText(event.label, CopyText(label != nullptr ? label : ""));
    KeywordAttribute(element, "type", kEventTypes, &event.type);
    if (const char* value = element.Attribute("value")) {
        const std::vector<int32_t> members = NumberList(value, " \t\r\n,");
        // Members are appended, so a second element with the same uid extends the list instead of
        // replacing it.
        event.members.insert(event.members.end(), members.begin(), members.end());
    }
    if (const char* params = element.Attribute("params")) {
        // The first number is how many picks a sound sits out, the second a percentage. This must
        // follow the members, because their count caps the first: "3;50" with two members gives
        // noRepeat 2 and probability 50.
        const std::vector<int32_t> numbers = NumberList(params, " \t\r\n;");
        const int64_t memberCount = static_cast<int64_t>(event.members.size());
        if (!numbers.empty()) {
            event.noRepeat = static_cast<int16_t>(
                std::clamp<int64_t>(std::min<int64_t>(numbers[0], memberCount), INT16_MIN, INT16_MAX));
        }
        if (numbers.size() > 1) {
            event.probability = static_cast<int16_t>(std::clamp(numbers[1], INT16_MIN + 0, 100));
            if (event.probability == 0) {
                Log(kLogBadCall, "Playback probability of %s is 0", event.label != nullptr ? event.label : "");
            }
        }
    }
    if (const char* text = element.Attribute("customparam")) {
        int count = 0;
        element.QueryIntAttribute("customparamqty", &count);
        // Releases the parameters of an earlier element with the same uid, which would otherwise
        // leak.
        FreeCustomParams(event);
        ReadCustomParams(text, count, event);
    }
    const size_t memberCount = event.members.size();
    // Type 2 starts its list at a random member. The others start at the member count, which
    // ChooseEventSound finds out of range and turns into 0, so a playlist begins with its first
    // member.
    if (event.type == 2) {
        event.nextIndex = memberCount > 0
                              ? static_cast<int16_t>(vantor::os::Randomizer::rand() % static_cast<int32_t>(memberCount))
                              : 0;
    } else {
        event.nextIndex = static_cast<int16_t>(std::min<size_t>(memberCount, INT16_MAX));
    }
}

// The pointer goes straight into the table and lasts until the next Clear or Load; an index
// outside the table gives null.
const SoundPackSound* SoundPack::GetSound(int index) const {
    return index >= 0 && index < GetSoundCount() ? &m_sounds[static_cast<size_t>(index)] : nullptr;
}

const SoundPackEvent* SoundPack::GetEvent(int index) const {
    return index >= 0 && index < GetEventCount() ? &m_events[static_cast<size_t>(index)] : nullptr;
}

int SoundPack::FindSoundByLabel(const char* label) const {
    return label != nullptr ? FindSoundByLabel(std::string_view(label)) : -1;
}

int SoundPack::FindSoundByLabel(std::string_view label) const {
    const auto found = m_soundsByLabel.find(label);
    return found != m_soundsByLabel.end() ? found->second : -1;
}

int SoundPack::FindEventByLabel(const char* label) const {
    return label != nullptr ? FindEventByLabel(std::string_view(label)) : -1;
}

// Scans the table in order, so among events with equal labels the first wins, unlike sounds, where
// the last does. Labels are equal when neither sorts before the other, which ignores ASCII case.
int SoundPack::FindEventByLabel(std::string_view label) const {
    const CaseInsensitiveLess less;
    for (const SoundPackEvent& event : m_events) {
        if (event.label != nullptr && !less(event.label, label) && !less(label, event.label)) {
            return event.id;
        }
    }
    return -1;
}

bool SoundPack::GetSoundLoadInfo(int index, const char** fileName, int* format, int* group, int* bank,
                                 int* loadingFlags) const {
    const SoundPackSound* sound = GetSound(index);
    // The stored uid must match the index, so a record that holds another uid is refused and the
    // outputs stay untouched.
    if (sound == nullptr || sound->uid != index) {
        return false;
    }
    *fileName = sound->fileName;
    *format = sound->format;
    *group = sound->group;
    *bank = sound->bank;
    *loadingFlags = sound->loadingFlags;
    return true;
}

// Rejects a negative or too large group number before indexing, then a record whose id does not
// match its place.
const SoundPackGroup* SoundPack::FindGroupOf(const SoundPackSound& sound) const {
    if (sound.group < 0 || sound.group >= GetGroupCount() ||
        m_groups[static_cast<size_t>(sound.group)].id != sound.group) {
        return nullptr;
    }
    return &m_groups[static_cast<size_t>(sound.group)];
}

bool SoundPack::GetSoundPlayInfo(int index, SoundPlayInfo* info) const {
    const SoundPackSound* sound = GetSound(index);
    const SoundPackGroup* found = sound != nullptr && sound->uid == index ? FindGroupOf(*sound) : nullptr;
    // A sound without a valid group has no play information, and the caller's structure is left as
    // it was.
    if (found == nullptr) {
        return false;
    }
    const SoundPackGroup& group = *found;
    info->uid = sound->uid;
    info->label = sound->label;
    info->priority = sound->priority;
    info->group = sound->group;
    info->loop = sound->loop;
    info->groupPos3d = group.pos3d;
    // Points into the pack's own string, as the label does into its text, so the structure must
    // not outlive the loaded pack.
    info->groupBus = group.bus.c_str();
    info->refDistance = sound->refDistance;
    info->maxDistance = sound->maxDistance;
    info->rolloff = sound->rolloff;
    info->baseGain = sound->baseGain;
    info->minGainMod = sound->minGainMod;
    info->maxGainMod = sound->maxGainMod;
    info->hasGainMod = sound->hasGainMod;
    info->basePitch = sound->basePitch;
    info->minPitchMod = sound->minPitchMod;
    info->maxPitchMod = sound->maxPitchMod;
    info->hasPitchMod = sound->hasPitchMod;
    info->customParamCount = sound->customParamCount;
    info->customParams = sound->customParams;
    return true;
}

bool SoundPack::GetSoundGroupInfo(int index, int* priority, int* group, uint8_t* loop, int* pos3d,
                                  const char** bus) const {
    const SoundPackSound* sound = GetSound(index);
    if (sound == nullptr || sound->uid != index) {
        return false;
    }
    *priority = sound->priority;
    *group = sound->group;
    *loop = sound->loop;
    const SoundPackGroup* soundGroup = FindGroupOf(*sound);
    // The first three outputs are already written by now, so a false result does not mean that all
    // of them are unchanged.
    if (soundGroup == nullptr) {
        return false;
    }
    *pos3d = soundGroup->pos3d;
    *bus = soundGroup->bus.c_str();
    return true;
}

int SoundPack::GetSoundCustomParamCount(int index) const {
    const SoundPackSound* sound = GetSound(index);
    return sound != nullptr ? sound->customParamCount : 0;
}

bool SoundPack::GetBankInfo(int index, int* threshold, int* maxPlaybacks, int* behaviour) const {
    if (index < 0 || index >= GetBankCount() || m_banks[static_cast<size_t>(index)].id != index) {
        return false;
    }
    const SoundPackBank& bank = m_banks[static_cast<size_t>(index)];
    *threshold = bank.threshold;
    *maxPlaybacks = bank.maxPlaybacks;
    *behaviour = bank.behaviour;
    return true;
}

// Picks the sound an event plays next and moves the event on. False means there is no such event
// or it has no members; true with uid -1 means that chance decided to play nothing.
bool SoundPack::ChooseEventSound(int eventIndex, int* soundUid) {
    if (eventIndex < 0 || eventIndex >= GetEventCount()) {
        return false;
    }
    SoundPackEvent& event = m_events[static_cast<size_t>(eventIndex)];
    const int count = static_cast<int>(event.members.size());
    if (count == 0) {
        return false;
    }
    // With probability 30, a remainder of 30 or more plays nothing. At 100 the test cannot
    // succeed, since a remainder of 100 stays below it.
    if (vantor::os::Randomizer::rand() % 100 >= event.probability) {
        *soundUid = -1;
        return true;
    }
    if (event.type == 1 || event.type == 2) {
        int index = event.nextIndex;
        // Wraps the list round. With three members a playlist gives positions 0, 1, 2, 0, while a
        // type 2 event that starts at 1 gives 1, 2, 0, 1.
        if (index < 0 || index >= count) {
            index = 0;
        }
        event.nextIndex = static_cast<int16_t>(std::min(index + 1, static_cast<int>(INT16_MAX)));
        *soundUid = event.members[static_cast<size_t>(index)];
        return true;
    }
    if (event.type == 0) {
        const size_t picked = static_cast<size_t>(vantor::os::Randomizer::rand() % count);
        *soundUid = event.members[picked];
        event.history.push_back(event.members[picked]);
        // Fills the gap with the last member instead of shifting the rest; the order of members
        // does not matter to a random pick.
        event.members[picked] = event.members.back();
        event.members.pop_back();
        // A picked sound waits in the history. With noRepeat 1 and members A, B, C, picking B
        // leaves A and C; picking A next makes the history two long, so B returns. The test for an
        // empty list hands one back even when noRepeat equals the member count, so a later pick
        // still finds a member.
        if (static_cast<int>(event.history.size()) > event.noRepeat || event.members.empty()) {
            event.members.push_back(event.history.front());
            event.history.pop_front();
        }
    }
    return true;
}

} // namespace sonq
