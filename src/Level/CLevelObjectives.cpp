// The level's objectives and the speaker names of its dialogue lines.
#include "Level/CLevel.h"

#include "Level/ILevelHost.h"
#include "Sound/CSoundManager.h"

#include <algorithm>
#include <array>
#include <strings.h>

namespace {

constexpr int32_t kObjectivesDisplayMs = 5000;
constexpr int kFrenchLanguage = 1;

// The whole name is compared, so a second way of writing a speaker needs a row of its own with the
// same text id.
struct SSpeaker {
    const char* name;
    int32_t textId;
};

// The story's speakers (lower case) and the text ids of their localised names.
constexpr std::array<SSpeaker, 14> kSpeakers = {{
    {"vance", 1813},
    {"kira", 1814},
    {"marek", 1815},
    {"oduya", 1816},
    {"sable", 1817},
    {"haldor", 1818},
    {"iris", 1819},
    {"dekker", 1820},
    {"t'rell", 1821},
    {"corin", 1822},
    {"captain corin", 1822},
    {"the warden", 1823},
    {"nyx", 1824},
    {"overseer", 1834},
}};

void PlayObjectiveSound(const char* name) {
    if (CSoundManager* sound = CSoundManager::Get()) {
        sound->PlaySoundByName(name, -1, 0);
    }
}

void TrimTrailingBlanks(std::string& text) {
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
}

// Returns -1 for anything but a hex digit, which FormatSpeakerName uses to tell a colour from
// ordinary letters.
int HexValue(char digit) {
    if (digit >= '0' && digit <= '9') {
        return digit - '0';
    }
    if (digit >= 'a' && digit <= 'f') {
        return digit - 'a' + 10;
    }
    if (digit >= 'A' && digit <= 'F') {
        return digit - 'A' + 10;
    }
    return -1;
}

} // namespace

// Starts a new set: the secondary objectives of the previous primary one are dropped. The four
// lists run in parallel, one index per objective, and must be cleared together.
void CLevel::SetPrimaryObjective(int32_t textId) {
    PlayObjectiveSound("sfx_menu_objectives_pop_up.wav");
    m_objectives.primaryTextId = textId;
    m_objectives.secondary.clear();
    m_objectives.done.clear();
    m_objectives.succeeded.clear();
    m_objectives.remove.clear();
    m_objectives.popupPending = true;
    m_objectives.primaryComplete = false;
    m_objectives.displayTimeMs = kObjectivesDisplayMs;
}

void CLevel::AddSecondaryObjective(int32_t textId) {
    PlayObjectiveSound("sfx_menu_objectives_pop_up.wav");
    // One push to each list keeps the indices matching. The same text id can be added twice, and
    // completing it then marks both entries.
    m_objectives.secondary.push_back(textId);
    m_objectives.done.push_back(false);
    m_objectives.succeeded.push_back(false);
    m_objectives.remove.push_back(false);
    m_objectives.displayTimeMs = kObjectivesDisplayMs;
}

void CLevel::CompletePrimaryObjective() {
    PlayObjectiveSound("sfx_menu_objective_completed.wav");
    m_objectives.primaryComplete = true;
    m_objectives.displayTimeMs = kObjectivesDisplayMs;
}

// Returns true once no secondary objective is left open, and then completes the primary one as
// well. An id that is not listed changes no entry, but the test still runs, so with an empty list
// the primary objective is completed at once.
bool CLevel::CompleteSecondaryObjective(int32_t textId, bool succeeded) {
    PlayObjectiveSound("sfx_menu_objective_completed.wav");
    for (size_t i = 0; i < m_objectives.secondary.size(); ++i) {
        if (m_objectives.secondary[i] == textId) {
            m_objectives.done[i] = true;
            m_objectives.succeeded[i] = succeeded;
            m_objectives.displayTimeMs = kObjectivesDisplayMs;
        }
    }
    // Only done counts, not succeeded: of two objectives, one failed and one achieved still close
    // the set.
    if (std::find(m_objectives.done.begin(), m_objectives.done.end(), false) != m_objectives.done.end()) {
        return false;
    }
    PlayObjectiveSound("sfx_menu_objective_completed.wav");
    m_objectives.primaryComplete = true;
    m_objectives.displayTimeMs = kObjectivesDisplayMs;
    return true;
}

// Splits a text such as " Kira FF8000" into a name and a colour. Trimming leaves "Kira FF8000",
// the last six characters give 255, 128 and 0, and the rest becomes "Kira", which is then replaced
// by its localised form and given a colon.
void CLevel::FormatSpeakerName(const std::string& text, std::string& name, SSpeakerColor& color) {
    name = text;
    color = SSpeakerColor{};
    TrimTrailingBlanks(name);
    name.erase(0, std::min(name.find_first_not_of(' '), name.size()));
    // A colour needs at least one character before it, so a six-letter name such as "facade" is
    // kept whole although all its letters are hex digits.
    if (name.size() > 6) {
        const size_t start = name.size() - 6;
        int digits[6];
        bool isColor = true;
        for (size_t i = 0; i < 6; ++i) {
            digits[i] = HexValue(name[start + i]);
            isColor = isColor && digits[i] >= 0;
        }
        if (isColor) {
            color.red = digits[0] * 16 + digits[1];
            color.green = digits[2] * 16 + digits[3];
            color.blue = digits[4] * 16 + digits[5];
            name.erase(start);
            TrimTrailingBlanks(name);
        }
    }
    // The speakers' text ids belong to table 0, so it is selected for the lookup. A name that is
    // not in the list stays as written.
    ILevelHost* host = GetLevelHost();
    if (host != nullptr) {
        host->SelectTextTable(0);
    }
    for (const SSpeaker& speaker : kSpeakers) {
        if (strcasecmp(name.c_str(), speaker.name) == 0) {
            if (host != nullptr) {
                name = host->GetText(speaker.textId);
            }
            break;
        }
    }
    // Table 2 is left selected on return, whatever was selected before, so a caller that needs
    // another one has to select it again.
    if (host != nullptr) {
        host->SelectTextTable(2);
    }
    // French typography puts a space before the colon.
    name += host != nullptr && host->GetLanguage() == kFrenchLanguage ? " :" : ":";
}
