/*
 * Creates the engine's service objects and keeps track of which factory is current. Constructing a
 * factory puts it in one atomic process-wide slot, and getObjectFactory reads that slot, falling
 * back to a default factory when it is empty. Products come back through a Ptr argument, except
 * the skin techniques, which are returned as plain pointers for the caller to own.
 */
#include "vantor/CObjectFactory.h"

#include "vantor/collada/CTimelineController.h"
#include "vantor/collada/detail/CHardwareMatrixSkinTechnique.h"
#include "vantor/collada/detail/CSoftwareSkinTechnique.h"
#include "vantor/gui/CGUIEnvironment.h"
#include "vantor/io/CFileSystem.h"
#include "vantor/scene/CSceneGraphCuller.h"
#include "vantor/scene/CSceneManager.h"

#include <atomic>

namespace vantor {

namespace {
std::atomic<CObjectFactory*> g_currentFactory{nullptr};
}

CObjectFactory::CObjectFactory() {
    // The newest factory replaces the current one, and the replaced one is not remembered.
    g_currentFactory.store(this, std::memory_order_release);
}

CObjectFactory::~CObjectFactory() {
    CObjectFactory* self = this;
    // Clears the slot only if it still holds this factory. With A made and then B, destroying A
    // leaves B current; destroying B leaves the slot empty, not back at A.
    g_currentFactory.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

void CObjectFactory::createFileSystem(bkf::Fs& fs, Ptr<io::IFileSystem>& fileSystem) {
    fileSystem = new io::CFileSystem(fs);
}

void CObjectFactory::createSceneManager(video::IVideoDriver* driver, io::IFileSystem* fileSystem,
                                        Ptr<scene::CSceneManager>& sceneManager) {
    // The culler's temporary reference goes with this scope; the scene manager keeps its own.
    const Ptr<scene::CSceneGraphCuller> culler(new scene::CSceneGraphCuller);
    sceneManager = new scene::CSceneManager(driver, fileSystem, culler.get());
}

void CObjectFactory::createSceneManager(video::IVideoDriver* driver, io::IFileSystem* fileSystem,
                                        IReferenceCounted* first, IReferenceCounted* second,
                                        Ptr<scene::CSceneManager>& sceneManager) {
    const Ptr<scene::CSceneGraphCuller> culler(new scene::CSceneGraphCuller);
    sceneManager = new scene::CSceneManager(driver, fileSystem, culler.get(), first, second);
}

void CObjectFactory::createGUIEnvironment(io::IFileSystem* fileSystem, video::IVideoDriver* driver,
                                          ISystemOperator* systemOperator, Ptr<gui::IGUIEnvironment>& environment) {
    environment = new gui::CGUIEnvironment(fileSystem, driver, systemOperator);
}

void CObjectFactory::createReservedObject(Ptr<IReferenceCounted>& object) {
    object = nullptr;
}

collada::detail::CSoftwareSkinTechnique* CObjectFactory::createSoftwareSkinTechnique(collada::CSkinData* skin,
                                                                                     collada::SSkinState* state) {
    return new collada::detail::CSoftwareSkinTechnique(skin, state);
}

collada::detail::CHardwareMatrixSkinTechnique* CObjectFactory::createHardwareSkinTechnique(collada::CSkinData* skin,
                                                                                           collada::SSkinState* state) {
    return new collada::detail::CHardwareMatrixSkinTechnique(skin, state);
}

void CObjectFactory::createTimelineController(Ptr<collada::CTimelineController>& controller) {
    controller = new collada::CTimelineController;
}

CObjectFactory* getObjectFactory() {
    // The acquire load pairs with the release store in the constructor, so a thread that gets the
    // pointer also sees what was written before it was stored.
    if (CObjectFactory* current = g_currentFactory.load(std::memory_order_acquire)) {
        return current;
    }
    static CObjectFactory defaultFactory; // thread-safe, once; destroyed at exit
    // Made now, or made earlier and replaced by a factory that is gone again: it serves once more.
    CObjectFactory* expected = nullptr;
    // On the first pass the default's own constructor has already filled the slot, so this
    // exchange fails harmlessly. It also fails if another thread installed a factory meanwhile;
    // that one stays, and the load below returns it.
    g_currentFactory.compare_exchange_strong(expected, &defaultFactory, std::memory_order_acq_rel);
    return g_currentFactory.load(std::memory_order_acquire);
}

} // namespace vantor
