#pragma once

#include "Render/CCustomObjectFactory.h"
#include "bkf/App.h"

// The game's one application object. It fills the framework's creation settings and runs the
// game's frame through the framework's per-frame operation.
class CGame : public bkf::App {
public:
    CGame();
    ~CGame() override;

    bool OnEvent(bkf::CoreEvent::DataType& event) override;
    bool Init(bkf::CreationSettings& settings) override;
    void RunLoop() override;
    void Update() override { UpdateFrame(); }

    // One game frame; it starts with the framework's own update.
    void UpdateFrame();

private:
    // Made first, so that the engine device built later gets the game's file system and scene manager.
    CCustomObjectFactory m_objectFactory;
};

// The instance, made on first use.
CGame* GetGame();
// Destroys the instance, if there is one.
void DestroyGame();
// The framework's hook for the first activation: the instance, kept under key 0 of the calling
// thread, with the framework's debug output switched on.
bkf::App* CreateGameApplication();
