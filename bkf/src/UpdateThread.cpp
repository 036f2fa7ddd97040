#include "bkf/UpdateThread.h"

#include "bkf/App.h"

#include "platform/gl/EAGLContext.h"

namespace bkf {

UpdateThread::~UpdateThread() {
    Join();
}

void UpdateThread::Run() {
    App* application = App::GetInstance();
    if (application == nullptr) {
        return;
    }
    application->MakeContextCurrent();
    PrepareScreen(0);
    while (application->IsRunning()) {
        application->Update();
    }
    // The main context goes back to whichever thread renders next.
    platform::gl::EAGLContext::setCurrentContext(nullptr);
}

} // namespace bkf
