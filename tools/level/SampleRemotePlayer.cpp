/*
 * Builds the object templates that stand for another participant of a session: an avatar and the
 * pistol model it holds. The avatar's record refers to the pistol model by template id alone, so
 * both must be in the same library, and AddSampleRemotePlayerTemplates puts them there together.
 * The co-op avatar is built by the same function and differs only in id and name.
 */
#include "tools/level/SampleRemotePlayer.h"

#include "Level/CLevel.h"
#include "Objects/Records/CComponentAnimated.h"
#include "Objects/Records/CComponentBase.h"
#include "Objects/Records/CComponentHealth.h"
#include "Objects/Records/CComponentMesh.h"
#include "Objects/Records/CComponentRemotePlayer.h"
#include "Objects/Records/CComponentRemoteWeapon.h"
#include "tools/level/SamplePlayer.h"

namespace tools {

namespace {

// The avatar's upper-body states of the pistol: it stands in "Idle" whatever its posture and runs in "Walk".
CContainerWeapons RemotePistol() {
    // Two ids meet here: WeaponId (5101) is the pistol of the player's arsenal, ModelTemplate
    // (5106) the model built below to be seen in the avatar's hand.
    CContainerWeapons pistol;
    pistol.WeaponId = kSamplePistolTemplate;
    pistol.ModelTemplate = kSampleRemotePistolTemplate;
    pistol.AttachNode = kSampleRemoteWeaponNode;
    pistol.Available = true;
    pistol.Default = true;
    // Seven entries, told apart by position, so the repeats must stay. Each name has to be a row
    // of the avatar's state table, which has "Idle" and "Walk".
    for (const char* state : {"Idle", "Idle", "Idle", "Idle", "Idle", "Idle", "Walk"}) {
        CContainerState_ name;
        name.Name = state;
        pistol.States.push_back(name);
    }
    return pistol;
}

} // namespace

CObjectLibraryWriter::STemplate SampleRemotePistolTemplate() {
    CObjectLibraryWriter::STemplate model;
    model.id = kSampleRemotePistolTemplate;
    model.name = "remote pistol";
    CComponentBase base;
    base.id = kSampleRemotePistolTemplate;
    CComponentMesh scene;
    scene.fileName = kSamplePistolSceneFile;
    CComponentRemoteWeapon weapon;
    weapon.FlashTemplate = kSampleFlashTemplate;
    weapon.MuzzleNode = "muzzle";
    weapon.FlashTime = kSampleFlashMs;
    CContainerFireSound shot;
    shot.Sound = kSamplePistolFireSound;
    weapon.FireSounds = {shot};
    model.Add(base, true).Add(scene, true).Add(weapon, true);
    return model;
}

CObjectLibraryWriter::STemplate SampleRemotePlayerTemplate() {
    CObjectLibraryWriter::STemplate avatar;
    avatar.id = CLevel::kRemoteParticipantTemplate;
    avatar.name = "remote player";
    CComponentMesh figure;
    figure.fileName = kSampleDummyModel;
    CComponentAnimated clips;
    clips.animationFile = kSampleDummyClipsFile;
    clips.defaultClip = "Idle";
    clips.defaultSpeed = 1.0f;
    clips.defaultLoop = true;
    CComponentHealth health;
    health.maxHealth = 100.0f;
    health.keepCorpse = true;
    CComponentRemotePlayer remote;
    remote.Values[1] = kSampleRemoteRegenDelayMs;
    remote.Weapons = {RemotePistol()};
    // In the state rows the last number is a row index: "Hit" plays once and goes on to row 0,
    // "Idle", while the two looping rows have -1, as nothing follows them.
    avatar.Add(CComponentBase{}, false)
        .Add(figure, true)
        .Add(clips, true)
        .Add(SampleClipStates({{"Idle", "Idle", true, -1}, {"Walk", "Walk", true, -1}, {"Hit", "Hit", false, 0}}),
             true)
        .Add(SampleHumanoidCapsule(), true)
        .Add(health, true)
        .Add(SampleDummyTargetable(), true)
        .Add(remote, true);
    return avatar;
}

void AddSampleRemotePlayerTemplates(CObjectLibraryWriter& library) {
    library.AddTemplate(kSampleRemotePistolTemplate) = SampleRemotePistolTemplate();
    library.AddTemplate(CLevel::kRemoteParticipantTemplate) = SampleRemotePlayerTemplate();
    // A co-op match's other players look the same.
    CObjectLibraryWriter::STemplate& coop = library.AddTemplate(CLevel::kRemoteCoopParticipantTemplate);
    // The assignment replaces the whole template, id included, so the co-op id and name have to be
    // set after it.
    coop = SampleRemotePlayerTemplate();
    coop.id = CLevel::kRemoteCoopParticipantTemplate;
    coop.name = "co-op remote player";
}

} // namespace tools
