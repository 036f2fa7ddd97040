#pragma once

#include "social/kelvoViewController.h"

// The iPad build of the social feature's main view controller: it also follows the interface
// orientation it is started with. One instance per process, apart from the iPhone build's.
class kelvoViewControllerIPad : public kelvoViewController {
public:
    static kelvoViewControllerIPad& sharedSingleton();

    void startKELVO(int32_t mode, const void* gameView, const void* application, const std::string& deviceToken,
                    int32_t interfaceOrientation, bool flag);
    int32_t interfaceOrientation() const { return m_interfaceOrientation; }

private:
    int32_t m_interfaceOrientation = 0;
};
