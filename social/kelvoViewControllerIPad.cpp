/*
 * Gives the iPad build its own shared instance and a start call that records the interface
 * orientation before passing the other arguments to the phone controller's startKELVO.
 */
#include "social/kelvoViewControllerIPad.h"

kelvoViewControllerIPad& kelvoViewControllerIPad::sharedSingleton() {
    static kelvoViewControllerIPad instance;
    return instance;
}

void kelvoViewControllerIPad::startKELVO(int32_t mode, const void* gameView, const void* application,
                                         const std::string& deviceToken, int32_t interfaceOrientation, bool flag) {
    m_interfaceOrientation = interfaceOrientation;
    kelvoViewController::startKELVO(mode, gameView, application, deviceToken, flag);
}
