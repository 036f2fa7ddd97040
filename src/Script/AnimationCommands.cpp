// The commands that play clips on level objects: a plain clip, and a camera clip whose camera node becomes
// the view. Both make the calling thread wait for the clip's length.
#include "Anim/CAnimationComponent.h"
#include "GameThread/GameThreadState.h"
#include "Level/CLevel.h"
#include "Objects/CCinematicComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"
#include "Player/CGameCamera.h"
#include "Render/CCustomColladaCameraSceneNode.h"
#include "Scene/NodeSearch.h"
#include "Script/LevelScriptCommands.h"
#include "Script/ScriptCommandArgs.h"
#include "Script/ScriptCommandLookups.h"
#include "Script/ScriptWaitRequest.h"

#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/ICameraSceneNode.h"

#include <lua.hpp>

namespace {

CAnimationComponent* AnimationOf(const CGameObject& object) {
    return static_cast<CAnimationComponent*>(object.GetComponent(COMPONENT_ANIMATED));
}

// Puts the object's scene node under the player's at the player's origin, linked to the player's object.
void AttachToPlayer(CGameObject& object, CGameObject& player) {
    const vantor::Ptr<vantor::scene::ISceneNode> node = object.GetSceneNode();
    const vantor::Ptr<vantor::scene::ISceneNode> playerNode = player.GetSceneNode();
    if (!object.LinkToParent(player, playerNode) || !node || !playerNode) {
        return;
    }
    node->setPosition({0.0f, 0.0f, 0.0f});
    node->setRotation(vantor::core::quaternion());
}

} // namespace

// "PlayAnimation" (object id, clip name): plays the clip once and waits for its length.
int scriptcommands::PlayAnimation(lua_State* state) {
    CGameObject* object = ScriptActiveObjectArg(state, 1);
    CAnimationComponent* animation = object != nullptr ? AnimationOf(*object) : nullptr;
    if (animation == nullptr) {
        return 0;
    }
    animation->PlayByName(ScriptNameArg(state, 2), 0);
    animation->SetLoop(false);
    return YieldScriptWaitTime(state, animation->GetLength(0));
}

// "PlayCameraAnim" (object id, clip name, loop, attach to player): the object's first camera node becomes the
// view (under the player's node when attach is set) and follows the clip; the thread waits for the clip.
int scriptcommands::PlayCameraAnim(lua_State* state) {
    const CLevel* level = GetLevel();
    CGameObject* object = ScriptActiveObjectArg(state, 1);
    if (object == nullptr) {
        return 0;
    }
    if (auto* cinematic = static_cast<CCinematicComponent*>(object->GetComponent(CCinematicComponent::kTypeId))) {
        cinematic->SetPlaying(true, false);
    }
    const vantor::Ptr<vantor::scene::ISceneNode> node = FindCameraNode(object->GetSceneNode().get(), nullptr);
    if (auto* camera = dynamic_cast<vantor::scene::ICameraSceneNode*>(node.get())) {
        CGameObject* player = level->GetPlayer();
        if (ScriptFlagArg(state, 4) && player != nullptr) {
            AttachToPlayer(*object, *player);
        }
        if (const CGameCamera* gameCamera = level->GetCamera()) {
            gameCamera->CopyProjectionTo(camera);
        }
        // The camera's up vector follows the node's animated rotation from now on.
        if (auto* collada = dynamic_cast<CCustomColladaCameraSceneNode*>(camera)) {
            collada->SetKeepUpVector(false);
        }
        if (vantor::scene::CSceneManager* scene = GetSceneManager()) {
            scene->setActiveCamera(vantor::Ptr<vantor::scene::ICameraSceneNode>(camera));
        }
    }
    CAnimationComponent* animation = AnimationOf(*object);
    if (animation == nullptr) {
        return 0;
    }
    animation->PlayByName(ScriptNameArg(state, 2), 0);
    animation->SetLoop(ScriptFlagArg(state, 3));
    return YieldScriptWaitTime(state, animation->GetLength(0));
}
