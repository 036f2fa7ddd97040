#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/ISceneNode.h"

// The game's scene manager. So far it is the engine's, built with the game's culler; below the engine's
// root node it holds the global root ("GlobalRoot"), the parent of free-standing nodes and of released
// effects.
class CVeskSceneManager : public vantor::scene::CSceneManager {
public:
    CVeskSceneManager(vantor::video::IVideoDriver* driver, vantor::io::IFileSystem* fileSystem,
                      vantor::scene::ICuller* culler);

    vantor::scene::ISceneNode* GetRootNode() const { return getRootSceneNode(); }
    vantor::scene::ISceneNode* GetGlobalRoot() const { return m_globalRoot.get(); }

private:
    vantor::Ptr<vantor::scene::ISceneNode> m_globalRoot;
};

// The global root of the running game scene manager; null without one.
vantor::scene::ISceneNode* GetGlobalRootNode();
// Makes the node a child of the scene's root node, taking it from its former parent (a body or hand it
// hung on); without a game scene manager it only leaves its parent.
void AddToSceneRoot(const vantor::Ptr<vantor::scene::ISceneNode>& node);
