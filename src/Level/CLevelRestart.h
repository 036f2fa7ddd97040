#pragma once

#include <cstdint>

class CLevel;

// The level's way back to a checkpoint, in one place: the restart and continue of the death menu and the
// in-game menu, the skip to the next checkpoint, and the one reset that puts the running level back where its
// checkpoint left it. The restart only asks for the respawn state (or a reload of the level); the respawn state
// stores the checkpoint's spawn point and then calls RestartFromCheckpoint, which carries out every step of the
// reset in order, so that nothing of the previous life keeps running, no transient layer (cut-scene bars, fade,
// timed text, sprite animation, movement lessons) outlives it and nothing saved is read twice. The level owns
// it and forwards to it.
class CLevelRestart {
public:
    explicit CLevelRestart(CLevel& level) : m_level(level) {}
    CLevelRestart(const CLevelRestart&) = delete;
    CLevelRestart& operator=(const CLevelRestart&) = delete;

    // Continues at the respawn spawn point, or restarts: a level without its first split is read again (at the
    // state stack's safe point); with it the player respawns at the level's start after the checkpoint is
    // deleted. Music and time scale come back at once; the rest is RestartFromCheckpoint's, run by the respawn state.
    void Restart(bool continueFromCheckpoint);
    // Moves the respawn spawn point to its next one, saves the checkpoint and continues there; nothing when the
    // respawn spawn point is unknown or has no next one.
    void SkipToNextCheckpoint();

    // The spawn point the next reset brings the player back to (the restart state sets it first).
    void SetSpawnPoint(int32_t spawnPointId) { m_spawnPointId = spawnPointId; }
    int32_t GetSpawnPoint() const { return m_spawnPointId; }
    // The one reset to a checkpoint, in this order: the AI registry resets; the dialogue box and the damage
    // direction hide; the initial sky box shows again; the transient layers clear (ClearTransientLayers); every
    // script thread stops and the events posted and not yet delivered are dropped; the player base's guide and
    // objective markers are emptied; the objectives, the dialogue history and the status line are cleared and
    // the script variables reset; the per-life state goes back (ResetPerLifeState: pools, effects, zones and
    // their objects, camera, fog); the player comes back alive at the stored spawn point; the level script runs
    // again and starts its level hook; the checkpoint kept in memory, if any, is read back; the weapon upgrades
    // apply again and the spawn point's script starts. A spawn point that does not exist leaves the respawn
    // spawn point as it is.
    void RestartFromCheckpoint();
    // The per-life state before the player re-enters: pools take back their objects and effects, the effects
    // manager forgets the released ones, every zone resets, and the camera zoom, field of view, screen post
    // effect, weapon zoom, slow motion and fog go back to their start.
    void ResetPerLifeState();

private:
    // Nothing of the previous life runs on or arrives late.
    static void StopPreviousLife();
    void ClearScriptState();
    // The layers drawn over the scene for a moment: timed text, letterbox bars, sprite animation, script fade
    // (to none), the current tutorial popup (not deleted: its slot owns it) and the rotate, move, shoot, jump
    // and rush lessons. The other lessons keep their slots.
    void ClearTransientLayers();
    // The level's initial sky box current again, and only it shown.
    void ShowInitialSkyBox();
    // The player alive at the spawn point (or only placed there, without a player behaviour).
    void BringPlayerBack(int32_t spawnPointId);

    CLevel& m_level;
    int32_t m_spawnPointId = -1;
};
