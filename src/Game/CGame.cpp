#include "Game/CGame.h"

#include "Objects/Records/RegisterComponentRecords.h"
#include "Objects/RegisterObjectComponents.h"

#include "bkf/DebugOutput.h"
#include "bkf/Text.h"
#include "bkf/Thread.h"

namespace {

CGame* g_game = nullptr;

} // namespace

CGame::CGame() = default;

CGame::~CGame() {
    if (g_game == this) {
        g_game = nullptr;
    }
}

bool CGame::OnEvent(bkf::CoreEvent::DataType&) {
    return false;
}

bool CGame::Init(bkf::CreationSettings& settings) {
    // The component factories learn the records and behaviours built so far before any library loads.
    RegisterComponentRecords();
    RegisterObjectComponents();
    bkf::Strcpy_s(settings.title, sizeof settings.title, "Vesk 3");
    settings.colorBits = 16;
    settings.depthBits = 24;
    settings.updateMode = 2;
    settings.driverMask = 3;
    settings.initialOrientation = 1;
    settings.allowedOrientations = 0; // the framework makes it landscape only
    settings.profile = "iphone4";
    settings.stencil = false; // the device profile decides once it exists
    settings.flag5 = true;
    settings.flag6 = false;
    settings.creationFlag = true;
    bkf::App::Init(settings);
    return true;
}

void CGame::RunLoop() {
    bkf::App::RunLoop();
}

void CGame::UpdateFrame() {
    bkf::App::Update();
}

CGame* GetGame() {
    if (g_game == nullptr) {
        g_game = new CGame();
    }
    return g_game;
}

void DestroyGame() {
    if (g_game != nullptr) {
        g_game->DeleteObject();
    }
}

bkf::App* CreateGameApplication() {
    CGame* game = GetGame();
    bkf::Thread::SetLocal(0, game);
    bkf::SetDebugOutputEnabled(true);
    return game;
}
