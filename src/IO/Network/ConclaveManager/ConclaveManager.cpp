/*
 * Holds the client parameters and the three service handlers, and drives them from one Update per
 * frame. The constructor fills the parameters, creates the storage handler and links the player
 * statistics to the text kept there; the configuration and authentication handlers exist only once
 * created. Replacing the storage handler, alone or when the online session ends, carries the
 * statistics text over to the new one.
 */
#include "IO/Network/ConclaveManager/ConclaveManager.h"

#include "BKOnline/BKBaseLib/src/BaseLib/Log.h"
#include "BKOnline/BKonlineLib/src/ClientIdentity.h"
#include "BKOnline/BKonlineLib/src/TollanComponent.h"
#include "BKOnline/BKonlineLib/src/YsoldeComponent.h"
#include "IO/Network/ConclaveManager/CQuorra.h"
#include "IO/Network/ConclaveManager/CTollan.h"
#include "IO/Network/ConclaveManager/CYsolde.h"
#include "Progress/CPlayerStats.h"
#include "Render/GameVersion.h"

#include "bkf/DebugOutput.h"

ConclaveManager* ConclaveManager::s_instance = nullptr;

ConclaveManager::ConclaveManager(const std::string& username, const std::string& password) {
    s_instance = this;
    BKBaseLib::Log::SetLogLevel(BKBaseLib::Log::BKONLINE_LOG_TRACE_ALL);
    BKBaseLib::Log::AddLogListener(&ConclaveManager::LogSink);
    // Must come before the storage handler is made, which is handed these parameters.
    Configure(username, password);
    m_storage = std::make_unique<CQuorra>(m_parameters);
    // The callbacks receive the manager and look up its storage handler on every call, so the link
    // stays good when that handler is replaced. The pointer that read returns belongs to the
    // current handler and must not be kept beyond it.
    CPlayerStats::SStoredText statisticsStore;
    statisticsStore.owner = this;
    statisticsStore.read = [](void* owner) -> const std::string* {
        const CQuorra* storage = static_cast<ConclaveManager*>(owner)->GetStorage();
        return storage != nullptr ? &storage->GetStatisticsText() : nullptr;
    };
    statisticsStore.write = [](void* owner, std::string text) {
        if (CQuorra* storage = static_cast<ConclaveManager*>(owner)->GetStorage()) {
            storage->SetStatisticsText(std::move(text));
        }
    };
    CPlayerStats::LinkStoredText(statisticsStore);
}

ConclaveManager::~ConclaveManager() {
    // A manager created later has linked its own callbacks and published itself; destroying an
    // older one must not undo that. The link is cut before the storage goes.
    if (s_instance == this) {
        CPlayerStats::LinkStoredText({});
    }
    m_storage.reset();
    m_authentication.reset();
    m_configuration.reset();
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

void ConclaveManager::LogSink(BKBaseLib::EventDispatcher&, BKBaseLib::BKXEvent& event) {
    // Events that are not log lines give null here and are ignored.
    const auto* line = dynamic_cast<const BKBaseLib::LogEvent*>(&event);
    if (line != nullptr && line->GetLevel() == BKBaseLib::Log::BKONLINE_LOG_ERROR) {
        bkf::Printf("[bkonline] %s", line->GetErrorMsg().c_str());
    }
}

// CYsolde and CTollan hold their own copy of the parameters, so new account details reach only
// handlers created after this call.
void ConclaveManager::Configure(const std::string& username, const std::string& password) {
    char version[16] = {};
    GetGameVersionString(version, sizeof version);
    // The client id and platform are the bundle's; without an id the services refuse to start.
    const BKonlineLib::AuthorizeParam identity = BKonlineLib::ClientIdentityFromSettings(version);
    m_parameters.clientIdNumber1 = identity.clientIdNumber1;
    m_parameters.clientIdNumber2 = identity.clientIdNumber2;
    m_parameters.clientVersion = identity.clientVersion;
    m_parameters.clientPlatform = identity.clientPlatform;
    m_parameters.grantType = "password";
    m_parameters.credentialType = "kelvo";
    m_parameters.username = username;
    m_parameters.password = password;
}

CYsolde& ConclaveManager::CreateConfiguration() {
    // The old handler must be gone before the new one is built. Both listen on the same shared
    // client, and the destructor removes listeners by event type alone; run after the new
    // constructor, it would take off the new handler's listeners.
    m_configuration.reset();
    m_configuration = std::make_unique<CYsolde>(m_parameters);
    return *m_configuration;
}

CTollan& ConclaveManager::CreateAuthentication() {
    // No reset is needed first, because each CTollan has a client of its own.
    m_authentication = std::make_unique<CTollan>(m_parameters);
    return *m_authentication;
}

void ConclaveManager::EndOnlineSession() {
    // Taken out before the reset destroys the handler that holds it.
    std::string statistics = m_storage != nullptr ? m_storage->GetStatisticsText() : std::string();
    m_storage.reset();
    m_authentication.reset();
    m_configuration.reset();
    // The new handler is only constructed; its Initialize is not called here, so it has not been
    // signed in.
    m_storage = std::make_unique<CQuorra>(m_parameters);
    m_storage->SetStatisticsText(std::move(statistics));
    m_playerRoomText.clear();
    m_historyIndex = -1;
}

void ConclaveManager::QueueUploadKey1(int32_t value) {
    if (m_storage != nullptr) {
        m_storage->QueueWriteCard(value);
    }
}

// Pointers and references to the previous storage handler dangle after this call, and its queued
// requests are lost with it.
CQuorra& ConclaveManager::CreateStorage() {
    // The statistics text stays with the player, whichever handler carries it.
    const std::string statistics = m_storage != nullptr ? m_storage->GetStatisticsText() : std::string();
    m_storage = std::make_unique<CQuorra>(m_parameters);
    m_storage->SetStatisticsText(statistics);
    return *m_storage;
}

void ConclaveManager::Update() {
    // The configuration client is pumped only until the settings have arrived.
    if (m_configuration != nullptr && !m_configuration->IsReady()) {
        m_configuration->GetComponent().Update();
    }
    // The handler can outlive its client: CTollan gives the client up when a step fails.
    if (m_authentication != nullptr && m_authentication->GetComponent() != nullptr) {
        m_authentication->GetComponent()->Update();
    }
    if (m_storage != nullptr) {
        m_storage->Update();
    }
}
