#pragma once

#include "BKXPlayer/src/Online/BKXPlayerObserver.h"
#include "Multiplayer/CMatchWebComponent.h"

#include <memory>

// The online screens' match services: the match web component, reporting to this object, which leaves
// the outcomes to the screens (they read the component's request state).
class CMatchServices : public BKXPlayerObserver {
public:
    explicit CMatchServices(bool secure = true) : m_matchWeb(std::make_unique<CMatchWebComponent>(secure)) {
        m_matchWeb->SetObserver(this);
    }

    void Update() { m_matchWeb->Update(); }
    CMatchWebComponent& matchWeb() { return *m_matchWeb; }

    void OnNetworkError() override {}
    void OnRequestTimeout(int /*function*/) override {}
    void OnRequestSuccess(int /*function*/, const char* /*text*/, int /*length*/) override {}
    void OnRequestFailure(int /*function*/, int /*code*/) override {}

private:
    std::unique_ptr<CMatchWebComponent> m_matchWeb;
};
