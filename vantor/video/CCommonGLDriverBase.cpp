/*
 * Starts an OpenGL ES driver and settles on which thread, and whether at all, an OpenGL texture or
 * buffer name is deleted. A release asks the binding cache about the calling thread's context,
 * then deletes the name at once, queues the deletion to the render thread, or only logs. A queued
 * deletion asks the same question again when it runs, since contexts can change in between. In
 * both paths the cache forgets the name before OpenGL deletes it. The remaining code locks a
 * texture's client copy and hands finished frames to the application.
 */
#include "vantor/video/CCommonGLDriverBase.h"

#include "bkf/App.h"
#include "bkf/ThreadRegistry.h"
#include "platform/gl/EAGLContext.h"
#include "vantor/CBkfDevice.h"
#include "vantor/ILogSink.h"
#include "vantor/os/Printer.h"
#include "vantor/task/CTask.h"
#include "vantor/task/CTaskQueue.h"
#include "vantor/task/CTaskRunner.h"
#include "vantor/task/SFunction.h"
#include "vantor/video/detail/CFixedGLFunctionPointerSet.h"
#include "vantor/video/detail/CProgrammableGLFunctionPointerSet.h"

#include <algorithm>

namespace vantor::video {

namespace {

// The caller's pointer is cleared first and set only after both start steps succeed, so it never
// holds a half-started driver. If applyCreationParameters refuses, genericDriverInit is not run.
template <class Concrete> void createGLDriver(Ptr<IVideoDriver>& driver, CBkfDevice* device) {
    driver = nullptr;
    if (device == nullptr) {
        return;
    }
    const bkf::CreationSettings& settings = device->getApplication().GetCreationSettings();
    Ptr<Concrete> created(new Concrete(device));
    if (created->applyCreationParameters(settings) &&
        created->genericDriverInit(core::dimension2d<int>(settings.width, settings.height))) {
        driver = created;
    }
}

} // namespace

CCommonGLDriverBase::CCommonGLDriverBase(CBkfDevice* device, E_GL_API api, detail::SGLFunctions& functions)
    : IVideoDriver(device, nullptr), m_api(api), m_functions(&functions),
      m_platformInfo(device != nullptr ? &device->getPlatformInfo() : nullptr) {
    const int32_t antialiasing = device != nullptr ? device->getApplication().GetCreationSettings().antialiasing : 0;
    // Only 1 to 5 are taken over as a setting; 0, a negative number or 6 gives EAAS_NONE, as does
    // a null device.
    m_applicationAntialiasing =
        antialiasing >= 1 && antialiasing <= 5 ? static_cast<E_ANTIALIASING_SETTING>(antialiasing) : EAAS_NONE;
}

bool CCommonGLDriverBase::hasCurrentContextOfAPI() const {
    const platform::gl::EAGLContext* context = platform::gl::EAGLContext::currentContext();
    const auto wanted =
        m_api == EGA_OPENGL_ES1 ? platform::gl::EAGLRenderingAPI::OpenGLES1 : platform::gl::EAGLRenderingAPI::OpenGLES2;
    return context != nullptr && context->API() == wanted;
}

void CCommonGLDriverBase::queueToRenderThread(task::SFunction* call, bool wait, uint32_t timeoutMs) {
    if (wait) {
        task::CTask task(call);
        task.push();
        task.wait(timeoutMs);
        return;
    }
    (new task::CTask(call, true))->push();
}

CCommonGLDriverBase::SBindingCache::ENameRelease CCommonGLDriverBase::SBindingCache::nameRelease() const {
    const platform::gl::EAGLContext* context = platform::gl::EAGLContext::currentContext();
    const bool renderThreadContext = bkf::IsRenderThread() && context != nullptr;
    if (!hasSharegroup) {
        return renderThreadContext ? ENameRelease::Now : ENameRelease::Later;
    }
    // The lock keeps the group alive until the comparison below is done. An expired group answers
    // Gone on whichever thread asks, before the thread matters.
    const std::shared_ptr<const platform::gl::EAGLSharegroup> group = sharegroup.lock();
    if (group == nullptr) {
        return ENameRelease::Gone;
    }
    // A loader thread answers Later even when its context belongs to the group, because the caller
    // also has to change the cache, which belongs to the render thread.
    return renderThreadContext && context->sharegroup() == group ? ENameRelease::Now : ENameRelease::Later;
}

void CCommonGLDriverBase::releaseName(detail::SGLFunctions& functions, const std::shared_ptr<SBindingCache>& cache,
                                      GLuint name, bool isTexture) {
    switch (cache->nameRelease()) {
    case SBindingCache::ENameRelease::Now:
        if (isTexture) {
            // Forgetting comes first because OpenGL may give the freed number to a new object,
            // which the cache would then take for already bound.
            cache->forgetTexture(name);
            functions.deleteTextures(1, &name);
        } else {
            cache->forgetBuffer(name);
            functions.deleteBuffers(1, &name);
        }
        break;
    case SBindingCache::ENameRelease::Later:
        // The render thread forgets the name's bindings and deletes it: only it touches its caches.
        queueNameDeletion(functions, cache, name, isTexture);
        break;
    case SBindingCache::ENameRelease::Gone:
        // Deleting the name in whatever context is current would delete another object of that number.
        os::Printer::logf(ELL_WARNING, "OpenGL %s %u released after its context: nothing to delete",
                          isTexture ? "texture" : "buffer", name);
        break;
    }
}

void CCommonGLDriverBase::queueNameDeletion(detail::SGLFunctions& functions, std::shared_ptr<SBindingCache> cache,
                                            GLuint name, bool isTexture) {
    // The cache is held by shared pointer, but the entry points are captured by reference and must
    // outlive the task.
    queueToRenderThread(task::makeFunction([&functions, cache = std::move(cache), name, isTexture] {
                            if (cache->nameRelease() != SBindingCache::ENameRelease::Now) {
                                return;
                            }
                            if (isTexture) {
                                cache->forgetTexture(name);
                                functions.deleteTextures(1, &name);
                            } else {
                                cache->forgetBuffer(name);
                                functions.deleteBuffers(1, &name);
                            }
                        }),
                        false, 0);
}

// Works in rounds because a running task may queue another; the limit of 1000 rounds ends the loop
// even if the queue never empties.
void CCommonGLDriverBase::runQueuedTasks() {
    task::CTaskRunner runner;
    // A task never requeues itself while the context is current, so the queue empties.
    for (int round = 0; round < 1000 && runner.getQueue().hasPending(); ++round) {
        runner.run(false);
    }
}

// Searches every kind and unit without stopping at the first match, since one texture can be bound
// on several units.
void CCommonGLDriverBase::SBindingCache::forgetTexture(GLuint name) {
    for (auto& unitBindings : textures) {
        for (STextureBinding& binding : unitBindings) {
            if (binding.name == name) {
                binding = STextureBinding{};
            }
        }
    }
}

void CCommonGLDriverBase::SBindingCache::forgetBuffer(GLuint name) {
    for (GLuint& buffer : buffers) {
        if (buffer == name) {
            // Zero is also what OpenGL falls back to when a bound buffer is deleted, so cache and
            // context agree.
            buffer = 0;
        }
    }
}

void* CCommonGLDriverBase::CTextureBase::mapImpl(uint32_t access, uint32_t face, uint32_t level) {
    // An existing copy is marked dirty whatever the access, so a read lock also marks the level.
    if (getClientData() != nullptr) {
        markLevelDirty(face, level);
    } else {
        os::Printer::logHint("CTexture::mapImpl", "reallocating client data", ELL_WARNING);
        // Failure returns before the lock state or flag is touched, leaving the texture unlocked.
        if (!allocateClientData()) {
            return nullptr;
        }
    }
    // Access 1 gives 0xA1 and access 4 gives 0x81. The second byte holds the face in its low three
    // bits and the level above them: face 2, level 3 gives 2 + 24 = 26, so levels from 32 up would
    // not fit.
    setLockState(static_cast<uint8_t>(0x81 | ((access & 1) << 5)), static_cast<uint8_t>(face | (level << 3)));
    if (face == 0 && level == 0) {
        setFlags(EF_LEVEL0_LOCKED);
    }
    return getFaceLevelClientData(face, level);
}

// An override that returns false makes createGLDriver give up the driver before the context is
// probed.
bool CCommonGLDriverBase::applyCreationParameters(const bkf::CreationSettings& /*settings*/) {
    return true;
}

uint32_t CCommonGLDriverBase::getProfileMask() const {
    return m_api == EGA_OPENGL_ES1 ? EDP_FIXED_FUNCTION : EDP_PROGRAMMABLE;
}

bool CCommonGLDriverBase::swapBuffers(int screen) {
    if (bkf::App* application = bkf::App::GetInstance()) {
        application->SwapBuffers(bkf::GetFrameBufferAtScreenIndex(screen));
    }
    // True is returned even when there is no application and nothing was presented.
    return true;
}

} // namespace vantor::video
