#pragma once

#include "BKXPlayer/src/Online/BKXPlayerMessage.h"
#include "BKXPlayer/src/Online/BKXPlayerObserver.h"
#include "Multiplayer/CMatchWebComponent.h"

#include <memory>

// The online screens' match services: the match web component and the message component, both on the
// configured web service and reporting to this object, which leaves the outcomes to the screens (they read
// the components' states and results).
class CMatchServices : public BKXPlayerObserver {
public:
    explicit CMatchServices(bool secure = true)
        : m_matchWeb(std::make_unique<CMatchWebComponent>(secure)),
          m_messages(std::make_unique<BKXPlayerMessage>(secure)) {
        m_matchWeb->SetObserver(this);
        m_messages->SetObserver(this);
    }

    void Update() {
        m_matchWeb->Update();
        m_messages->Update();
    }
    CMatchWebComponent& matchWeb() { return *m_matchWeb; }
    BKXPlayerMessage& messages() { return *m_messages; }

    void OnNetworkError() override {}
    void OnRequestTimeout(int /*function*/) override {}
    void OnRequestSuccess(int /*function*/, const char* /*text*/, int /*length*/) override {}
    void OnRequestFailure(int /*function*/, int /*code*/) override {}

private:
    std::unique_ptr<CMatchWebComponent> m_matchWeb;
    std::unique_ptr<BKXPlayerMessage> m_messages;
};
