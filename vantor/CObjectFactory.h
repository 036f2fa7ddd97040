#pragma once

#include "vantor/CSystemInfo.h"
#include "vantor/IReferenceCounted.h"

namespace bkf {
class Fs;
}

namespace vantor::io {
class IFileSystem;
}

namespace vantor::video {
class IVideoDriver;
}

namespace vantor::scene {
class CSceneManager;
}

namespace vantor::gui {
class IGUIEnvironment;
}

namespace vantor::collada {
class CTimelineController;
class CSkinData;
struct SSkinState;
namespace detail {
class CSoftwareSkinTechnique;
class CHardwareMatrixSkinTechnique;
} // namespace detail
} // namespace vantor::collada

namespace vantor {

// Makes the engine's big service objects, so that a program can choose their classes: constructing a
// subclass makes it the current factory, which the engine device and the meshes then ask.
class CObjectFactory {
public:
    // This factory becomes the current one.
    CObjectFactory();
    // Stops being the current one, so that nothing reaches a destroyed factory.
    virtual ~CObjectFactory();
    CObjectFactory(const CObjectFactory&) = delete;
    CObjectFactory& operator=(const CObjectFactory&) = delete;

    // The engine file system over the framework's file service.
    virtual void createFileSystem(bkf::Fs& fs, Ptr<io::IFileSystem>& fileSystem);
    // A scene manager with a culler of its own.
    virtual void createSceneManager(video::IVideoDriver* driver, io::IFileSystem* fileSystem,
                                    Ptr<scene::CSceneManager>& sceneManager);
    // The same through the scene manager's full constructor, the two further objects passed on.
    virtual void createSceneManager(video::IVideoDriver* driver, io::IFileSystem* fileSystem, IReferenceCounted* first,
                                    IReferenceCounted* second, Ptr<scene::CSceneManager>& sceneManager);
    // The GUI environment over the device's file system, driver and system operator.
    virtual void createGUIEnvironment(io::IFileSystem* fileSystem, video::IVideoDriver* driver,
                                      ISystemOperator* systemOperator, Ptr<gui::IGUIEnvironment>& environment);
    // A further product that this engine does not make: always null.
    virtual void createReservedObject(Ptr<IReferenceCounted>& object);
    // Skinning techniques belong to the mesh that asked for them.
    virtual collada::detail::CSoftwareSkinTechnique* createSoftwareSkinTechnique(collada::CSkinData* skin,
                                                                                 collada::SSkinState* state);
    virtual collada::detail::CHardwareMatrixSkinTechnique* createHardwareSkinTechnique(collada::CSkinData* skin,
                                                                                       collada::SSkinState* state);
    // A clip-based timeline controller as made: time 0 over 0..0, looping, speed 1, no clips.
    virtual void createTimelineController(Ptr<collada::CTimelineController>& controller);
};

// The current factory. When none exists, a default one is made (once, whatever the thread) and kept to
// the end of the program.
CObjectFactory* getObjectFactory();

} // namespace vantor
