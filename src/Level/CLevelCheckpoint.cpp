// The level's body of the checkpoint save: written in a fixed order, read back in the same order into the
// freshly built level at its start.
#include "Level/CLevel.h"

#include "Data/CDataStream.h"
#include "Level/ILevelUi.h"
#include "Level/LevelStateTableBlock.h"
#include "Objects/CGameObject.h"
#include "Render/CCustomColladaFactory.h"
#include "Render/CPostEffectManager.h"
#include "Sound/CSoundManager.h"

#include "bkf/DebugOutput.h"

#include <algorithm>

namespace {

// Smallest sizes of the counted elements, so that a count the bytes left cannot hold is refused before
// anything is allocated: a secondary objective (id, two flags), a history entry (0, line count), a line
// (id, name index, three channels).
constexpr int kSecondaryObjectiveBytes = 6;
constexpr int kHistoryEntryBytes = 8;
constexpr int kHistoryLineBytes = 20;

std::string ReadText(CDataStream& stream) {
    vantor::core::stringc text;
    stream.ReadString(&text);
    return std::string(text.c_str(), text.size());
}

// The record of the player object when there is none: an inactive object without behaviours.
void WriteEmptyObjectState(CDataStream& stream) {
    // These two writes are three zero bytes, which SkipObjectState reads back as one flag and a
    // count of 0, so its loop does not run.
    stream.WriteByte(0);
    stream.WriteUShort(0);
}

// Passes over a saved player when the level has none: one byte, a 16-bit count, then an int and a
// block for each item counted. The overrun test ends the loop when the data runs out, where a
// damaged count could still ask for up to 65535 rounds.
void SkipObjectState(CDataStream& stream) {
    stream.ReadByte();
    const int count = stream.ReadUShort();
    for (int i = 0; i < count && !stream.HasOverrun(); ++i) {
        stream.ReadInt();
        stream.SkipBlock();
    }
}

// The post effects' record: one length and block per effect id.
constexpr int kPostEffectIds = 25;

// Moves by the stored lengths alone, without looking into a block. The record SaveCheckpoint
// writes without a manager is 25 zero lengths, so each round then reads its int and moves on by 0.
void SkipPostEffects(CDataStream& stream) {
    for (int id = 0; id < kPostEffectIds && !stream.HasOverrun(); ++id) {
        const int length = stream.ReadCount(1);
        stream.SetPosition(stream.GetPosition() + length);
    }
}

} // namespace

// The fields carry no tags or names, so a write added, dropped or moved here needs the same change
// at the same place in LoadCheckpoint.
bool CLevel::SaveCheckpoint(CDataStream& stream) {
    CSoundManager* sound = CSoundManager::Get();
    // 1 - 3.
    stream.WriteInt(sound != nullptr ? sound->GetThemeSoundId() : -1);
    stream.WriteBool(m_motionBlur);
    stream.WriteInt(m_levelTime);
    // 4.
    m_fogController->SaveState(stream);
    // 5 - 9a.
    stream.WriteInt(m_currentSkyBox);
    stream.WriteInt(m_levelObjectiveText);
    stream.WriteInt(m_objectives.primaryTextId);
    stream.WriteBool(m_objectives.popupPending);
    stream.WriteInt(static_cast<int>(m_objectives.secondary.size()));
    // The objective lists run in parallel, so done and succeeded need an element for each
    // secondary id. The remove list is not written; loading fills it with false.
    for (size_t i = 0; i < m_objectives.secondary.size(); ++i) {
        stream.WriteInt(m_objectives.secondary[i]);
        stream.WriteBool(m_objectives.done[i]);
        stream.WriteBool(m_objectives.succeeded[i]);
    }
    // 10 - 11: only a music that still plays is kept.
    const bool musicPlays = sound != nullptr && m_music.soundId != 0 && sound->IsSoundIdPlaying(m_music.soundId);
    // An empty name tells LoadCheckpoint to start no music. The loop flag follows in either case,
    // which keeps the layout the same.
    stream.WriteString(musicPlays ? sound->GetSoundFileName(m_music.soundId) : std::string());
    stream.WriteBool(m_music.loops);
    // 12 - 12a.
    stream.WriteInt(static_cast<int>(m_dialogHistory.size()));
    for (const SDialogEntry& entry : m_dialogHistory) {
        // This zero holds the place of an entry's first int, which loading reads and drops.
        stream.WriteInt(0);
        stream.WriteInt(static_cast<int>(entry.textIds.size()));
        for (size_t line = 0; line < entry.textIds.size(); ++line) {
            // An entry may hold fewer speakers than text ids. A line without one gets a default
            // speaker, so that each line still has its five fields.
            const SDialogName speaker = line < entry.speakers.size() ? entry.speakers[line] : SDialogName{};
            stream.WriteInt(entry.textIds[line]);
            stream.WriteString(speaker.name);
            stream.WriteInt(speaker.color.red);
            stream.WriteInt(speaker.color.green);
            stream.WriteInt(speaker.color.blue);
        }
    }
    // 13 - 14: the tenth distance first.
    const CCustomColladaFactory& lod = CCustomColladaFactory::GetInstance();
    stream.WriteFloat(lod.GetLodHysteresis());
    for (int level = kLodLevelCount; level-- > 0;) {
        stream.WriteFloat(lod.GetDefaultDistances()[level]);
    }
    // 15 - 18. The HUD's record holds its frost, and is empty without a frost object.
    stream.WriteInt(kCheckpointMarker);
    m_zoneManager.SaveState(stream);
    // Both branches leave a record of the same form, so a body saved with a player can be loaded
    // without one, and the other way round.
    if (const CGameObject* player = GetPlayer()) {
        player->SaveState(stream);
    } else {
        WriteEmptyObjectState(stream);
    }
    // Nothing is written in place of a missing interface, so a body must be loaded under the same
    // condition: with an interface if it was saved with one, without if not.
    if (m_ui != nullptr) {
        m_ui->SaveHudCheckpoint(stream);
    }
    // 19 - 21.
    stream.WriteString(sound != nullptr ? sound->GetReverbPreset() : std::string());
    stream.WriteBool(m_colorGrading);
    stream.WriteString(m_colorGradingTable);
    // 22. Without a manager, the record of one without effects.
    if (const CPostEffectManager* postEffects = CPostEffectManager::FindInstance()) {
        postEffects->Save(stream);
    } else {
        for (int id = 0; id < kPostEffectIds; ++id) {
            stream.WriteInt(0);
        }
    }
    // 23.
    WriteLevelStateTableBlock(stream);
    return true;
}

// Most values go into the level as they are read, so a false result leaves it partly changed and
// not as it was before the call. The detail distances and the reverb preset are held in locals
// until an overrun test has passed.
bool CLevel::LoadCheckpoint(CDataStream& stream) {
    CSoundManager* sound = CSoundManager::Get();
    // 1 - 3.
    const int32_t ambience = stream.ReadInt();
    if (sound != nullptr) {
        sound->SetThemeSoundId(ambience);
    }
    if (m_ui != nullptr) {
        m_ui->ShowControls(true);
    }
    stream.ReadBool(&m_motionBlur);
    const int32_t savedTime = stream.ReadInt();
    // 4.
    if (!m_fogController->LoadState(stream)) {
        bkf::Printf("[level] checkpoint body cut short in the fog record");
        return false;
    }
    // 5 - 9a.
    const int32_t skyBox = stream.ReadInt();
    // A saved -1 leaves the present sky alone. Any other index shows that node and hides the rest:
    // with three nodes and index 1, node 1 is shown and nodes 0 and 2 are hidden.
    if (skyBox != -1) {
        m_currentSkyBox = skyBox;
        for (size_t i = 0; i < m_skyBoxes.size(); ++i) {
            if (const vantor::Ptr<CCustomSkyBoxSceneNode>& sky = m_skyBoxes[i].node) {
                sky->setVisible(static_cast<int32_t>(i) == skyBox);
            }
        }
    }
    m_levelObjectiveText = stream.ReadInt();
    m_objectives.primaryTextId = stream.ReadInt();
    stream.ReadBool(&m_objectives.popupPending);
    // The saved secondary objectives replace those held: a body read twice gives the same lists.
    m_objectives.secondary.clear();
    m_objectives.done.clear();
    m_objectives.succeeded.clear();
    m_objectives.remove.clear();
    const int secondaryCount = stream.ReadCount(kSecondaryObjectiveBytes);
    for (int i = 0; i < secondaryCount; ++i) {
        m_objectives.secondary.push_back(stream.ReadInt());
        m_objectives.done.push_back(stream.ReadByte() != 0);
        m_objectives.succeeded.push_back(stream.ReadByte() != 0);
        // The body has no remove flag, so each objective gets false, which keeps the four lists
        // equally long.
        m_objectives.remove.push_back(false);
    }
    // 10 - 11, then the time of step 3.
    const std::string musicName = ReadText(stream);
    stream.ReadBool(&m_music.loops);
    // Cleared first, so that an empty name or a missing sound manager leaves no old id behind.
    m_music.soundId = 0;
    if (!musicName.empty() && sound != nullptr) {
        m_music.soundId = sound->GetSoundId(musicName);
        sound->PlaySound(m_music.soundId, m_music.loops ? 1 : 0);
    }
    // The saved time counts only for a level whose clock has not started: with 90000 saved, a
    // clock at 0 becomes 90000, while one at 500 stays at 500.
    if (m_levelTime == 0) {
        m_levelTime = savedTime;
    }
    // 12 - 12a.
    m_dialogHistory.clear();
    const int entryCount = stream.ReadCount(kHistoryEntryBytes);
    for (int i = 0; i < entryCount && !stream.HasOverrun(); ++i) {
        stream.ReadInt();
        const int lineCount = stream.ReadCount(kHistoryLineBytes);
        // The reference holds for this round only, since adding the next entry may move the list's
        // elements.
        SDialogEntry& entry = m_dialogHistory.emplace_back();
        for (int line = 0; line < lineCount; ++line) {
            entry.textIds.push_back(stream.ReadInt());
            // Each text id gets its speaker here, so the two lists of a loaded entry have the same
            // length, even where the saved entry had fewer speakers.
            SDialogName& speaker = entry.speakers.emplace_back();
            speaker.name = ReadText(stream);
            speaker.color.red = stream.ReadInt();
            speaker.color.green = stream.ReadInt();
            speaker.color.blue = stream.ReadInt();
        }
    }
    // 13 - 14.
    const float margin = stream.ReadFloat();
    float distances[kLodLevelCount];
    // The same downward loop as in SaveCheckpoint puts each distance back at its own index.
    for (int level = kLodLevelCount; level-- > 0;) {
        distances[level] = stream.ReadFloat();
    }
    // 15 - 18.
    stream.ReadInt();
    // One test covers the reads since the fog record. It stands before SetLodParameters, so the
    // factory is not given distances from a body that ended too soon.
    if (stream.HasOverrun()) {
        bkf::Printf("[level] checkpoint body cut short or damaged before the zones");
        return false;
    }
    CCustomColladaFactory::GetInstance().SetLodParameters(margin, distances);
    if (!m_zoneManager.LoadState(stream)) {
        bkf::Printf("[level] checkpoint zones unreadable");
        return false;
    }
    if (CGameObject* player = GetPlayer()) {
        if (!player->LoadState(stream)) {
            bkf::Printf("[level] checkpoint player state unreadable");
            return false;
        }
    } else {
        SkipObjectState(stream);
    }
    if (m_ui != nullptr) {
        m_ui->LoadHudCheckpoint(stream);
    }
    // 19 - 21.
    const std::string reverb = ReadText(stream);
    stream.ReadBool(&m_colorGrading);
    m_colorGradingTable = ReadText(stream);
    // The reverb is still only a local here, so a body cut short does not change the sound.
    if (stream.HasOverrun()) {
        bkf::Printf("[level] checkpoint body cut short after the zones");
        return false;
    }
    if (sound != nullptr) {
        sound->SetReverbPreset(reverb, 0); // at once: the checkpoint's place already sounds so
    }
    // 22.
    if (CPostEffectManager* postEffects = CPostEffectManager::FindInstance()) {
        // Load or skip, the effects' record has to be used up, because the state table block
        // starts right behind it.
        postEffects->Load(stream);
    } else {
        SkipPostEffects(stream);
    }
    if (stream.HasOverrun()) {
        bkf::Printf("[level] checkpoint post effects cut short");
        return false;
    }
    // 23.
    ReadLevelStateTableBlock(stream);
    return true;
}
