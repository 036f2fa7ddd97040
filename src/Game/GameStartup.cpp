#include "Game/GameStartup.h"

#include "Game/CGame.h"
#include "Game/DeviceMotion.h"
#include "Game/GameDelegate.h"
#include "Game/GameView.h"
#include "GameThread/GameThreadState.h"
#include "HUD/CRootTouchZone.h"
#include "Render/CCustomColladaFactory.h"

#include "bkf/DebugOutput.h"
#include "platform/motion/CMMotionManager.h"
#include "vantor/CBkfDevice.h"
#include "vantor/collada/CAnimationSet.h"
#include "vantor/collada/CAnimationTreeCookie.h"
#include "vantor/collada/CColladaCameraSceneNode.h"
#include "vantor/collada/CColladaDatabase.h"
#include "vantor/collada/CResFile.h"
#include "vantor/collada/CResFileManager.h"
#include "vantor/collada/CRootSceneNode.h"
#include "vantor/io/IFileSystem.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/video/IVideoDriver.h"

namespace {

constexpr uint32_t kFeatureBit1 = 1;
// A scene database the sample bundle carries: built into the engine's scene once start-up is done.
constexpr const char* kSampleScene = "sample_meshes.bdae";

void LoadSampleScene(vantor::CDevice& device) {
    vantor::io::IFileSystem* files = device.getFileSystem();
    vantor::scene::CSceneManager* scene = device.getSceneManager();
    if (files == nullptr || scene == nullptr || !files->fileExists(kSampleScene)) {
        return;
    }
    vantor::collada::CColladaDatabase database(kSampleScene);
    // The database's animator set plays its animation on the scene's nodes and light every frame.
    const vantor::Ptr<vantor::collada::CRootSceneNode> root =
        database.constructScene(device.getVideoDriver(), vantor::collada::CColladaDatabase::kSceneWithAnimator);
    if (root == nullptr) {
        bkf::Printf("[scene] %s could not be built", kSampleScene);
        return;
    }
    scene->getRootSceneNode()->addChild(root);
    // The database's first camera looks at it, unless the scene has a camera already.
    if (scene->getActiveCamera() == nullptr && !root->getCameras().empty()) {
        scene->setActiveCamera(root->getCameras().front());
    }
    uint32_t meshes = 0;
    root->walkSubtree([&meshes](vantor::scene::ISceneNode& node) {
        meshes += node.getType() == vantor::collada::ESNT_COLLADA_MESH ? 1 : 0;
        return vantor::scene::EWalk::Continue;
    });
    // Tracks the loader found a class for and whose keys it checked.
    const vantor::collada::CAnimationTrackTable& tracks = database.getFile()->getAnimationTracks();
    int32_t animated = 0;
    for (int32_t i = 0; i < tracks.getTrackCount(); ++i) {
        animated += tracks.getTrack(i)->trackClass != nullptr ? 1 : 0;
    }
    // The scene's animation compiled into a set and bound to the scene's nodes and light.
    const vantor::Ptr<vantor::collada::CAnimationSet> animationSet(new vantor::collada::CAnimationSet);
    animationSet->addAnimationDatabase(database);
    animationSet->compile();
    const vantor::Ptr<vantor::collada::CAnimationTreeCookie> cookie(
        new vantor::collada::CAnimationTreeCookie(root.get(), animationSet));
    uint32_t bound = 0;
    for (uint32_t channel = 0; channel < cookie->getChannelCount(); ++channel) {
        bound += cookie->getTarget(channel) != nullptr ? 1 : 0;
    }
    bkf::Printf("[scene] %s: %u meshes, %zu lights, %zu cameras, %d animation tracks, %u of %u channels bound",
                kSampleScene, meshes, root->getLights().size(), root->getCameras().size(), animated, bound,
                cookie->getChannelCount());
}

} // namespace

void GameStartup() {
    if (GameDelegate* delegate = GameDelegate::sharedInstance()) {
        if (const std::shared_ptr<GameView> view = delegate->getView()) {
            view->bind();
        }
    }

    // Every scene the game builds from a scene database goes through the game's collada factory.
    vantor::collada::CColladaFactory::setDefault(&CCustomColladaFactory::GetInstance());
    CGame* game = GetGame();
    vantor::Ptr<vantor::CDevice> device = vantor::createDevice(*game);
    SetEngineDevice(device);
    if (!device) {
        // Without a video driver nothing can be drawn: the frames step nothing and draw nothing.
        bkf::Printf("The engine device could not be created");
        SetStartupDone(true);
        return;
    }
    SetSceneManager(device->getSceneManager());

    if (vantor::collada::CResFileManager* files = device->getResFileManager()) {
        files->setStopZipLookupAfterPlainFile(false);
    }
    if (vantor::video::IVideoDriver* driver = device->getVideoDriver()) {
        driver->enableFeatures(kFeatureBit1, false);
    }

    if (HasMotionManager()) {
        SetGyroAvailable(platform::motion::CMMotionManager::gyroAvailableOnDevice());
    } else {
        const platform::motion::CMMotionManager probe;
        SetGyroAvailable(probe.isGyroAvailable());
    }

    // The application object's start-up: packs, texts, fonts, the first screen, then the level services.
    game->Startup(*device);
    game->CreateLevelServices();

    SetSceneManager(device->getSceneManager());
    SetViewTouchZone(CRootTouchZone::Get());
    game->SetOrientationFlipped(GameDelegate::GetInterfaceOrientation() == 3);
    LoadSampleScene(*device);
    SetStartupDone(true);
}
