// The delegate's share of the iCloud copy of a save: the running document stores, the metadata query,
// and the bridge through which the stores' completions and the copy's questions reach the main thread.

#include "Game/GameDelegate.h"
#include "Game/GameDelegateHelpers.h"
#include "Game/GameDelegateServices.h"
#include "Save/BKDocumentStore.h"
#include "Save/CloudSaveServices.h"

#include "platform/cloud/NSMetadataQuery.h"

#include <algorithm>
#include <cstdint>

// Called on the document queue (completions, the copy's questions) or wherever the query posts; every
// answer moves to the delegate on the main thread and is dropped when no delegate is left by then.
class GameCloudSaveBridge : public IBKDocumentStoreObserver, public IBKQueryDelegate, public ICloudSaveDelegate {
public:
    // The store's address travels to the main thread only as an identity: forgetCloudStore
    // compares it with the kept pointers and nothing reads through it.
    void documentSaveCompleted(BKDocumentStore& store) override {
        const BKDocumentStore* finished = &store;
        GameDelegate::RunOnDelegate([finished](GameDelegate& delegate) { delegate.documentSaveCompleted(finished); });
    }

    void documentReadCompleted(BKDocumentStore& store) override {
        const BKDocumentStore* finished = &store;
        GameDelegate::RunOnDelegate([finished](GameDelegate& delegate) { delegate.documentReadCompleted(finished); });
    }

    void processQueryResult(BKDocumentStore& store, const platform::cloud::NSNotification& note) override {
        // Two notifications matter here, the end of the first gathering and a later update. Other
        // names are ignored, and so is a note for a store whose query is already gone.
        const bool finished = note.name == platform::cloud::NSMetadataQueryDidFinishGatheringNotification;
        const bool updated = note.name == platform::cloud::NSMetadataQueryDidUpdateNotification;
        if ((!finished && !updated) || store.query() == nullptr) {
            return;
        }
        // The file names are copied on the calling thread, because the work may run on the main
        // thread after the query's results have changed.
        std::vector<std::string> names;
        for (const platform::cloud::NSMetadataItem& item : store.query()->results()) {
            names.push_back(item.fsName);
        }
        GameDelegate::RunOnDelegate([names = std::move(names), updated](GameDelegate& delegate) {
            delegate.processQueryResult(names, updated);
        });
    }

    void showiCloudConflict(double iCloudDate, double localDate) override {
        // The cast cuts the fraction toward zero, so two dates inside the same whole unit, such as
        // 10.2 and 10.9, both reach the delegate as 10.
        const auto cloud = static_cast<int64_t>(iCloudDate);
        const auto local = static_cast<int64_t>(localDate);
        GameDelegate::RunOnDelegate(
            [cloud, local](GameDelegate& delegate) { delegate.showiCloudConflict(cloud, local); });
    }

    void ReleaseiCloudTimer() override {
        GameDelegate::RunOnDelegate([](GameDelegate& delegate) { delegate.ReleaseiCloudTimer(); });
    }
};

// The save code gets a bare pointer, so m_cloudBridge has to own the bridge for as long as it is
// registered.
void GameDelegate::InstallCloudBridge() {
    m_cloudBridge = std::make_shared<GameCloudSaveBridge>();
    SetICloudSaveDelegate(m_cloudBridge.get());
}

void GameDelegate::RemoveCloudBridge() {
    // Unregisters only this delegate's own bridge; one that was installed later by somebody else
    // stays in place.
    if (m_cloudBridge != nullptr && GetICloudSaveDelegate() == m_cloudBridge.get()) {
        SetICloudSaveDelegate(nullptr);
    }
    if (m_queryStore != nullptr) {
        m_queryStore->setQuery(nullptr);
    }
}

// The store is put in m_cloudStores before the save starts, so that it outlives this call and
// forgetCloudStore can find it at completion.
bool GameDelegate::saveDocumentToICloud(const std::string& fileName, platform::app::NSError* error) {
    auto store = std::make_shared<BKDocumentStore>();
    m_cloudStores.push_back(store);
    if (!store->saveDocumentToICloudStorageWithObserver(m_cloudBridge, fileName, error)) {
        // pop_back takes the newest entry, which is this store as long as nothing else changed the
        // list during the call.
        m_cloudStores.pop_back();
        return false;
    }
    return true;
}

// Works like saveDocumentToICloud: true means only that the read was started, and its end arrives
// later through documentReadCompleted.
bool GameDelegate::readDocumentFromICloud(const std::string& fileName, platform::app::NSError* error) {
    auto store = std::make_shared<BKDocumentStore>();
    m_cloudStores.push_back(store);
    if (!store->readDocumentFromICloudStorageWithObserver(m_cloudBridge, fileName, error)) {
        m_cloudStores.pop_back();
        return false;
    }
    return true;
}

void GameDelegate::startICloudQuery() {
    // One store serves every search and stays outside m_cloudStores, so the completions of saves
    // and reads never drop it.
    if (m_queryStore == nullptr) {
        m_queryStore = std::make_shared<BKDocumentStore>();
    }
    m_queryStore->startSearchFilesWith(m_cloudBridge);
}

// Runs on the main thread by way of the bridge. The event is queued whether or not the store was
// still in the list.
void GameDelegate::documentSaveCompleted(const BKDocumentStore* store) {
    forgetCloudStore(store);
    QueueDelegateTrackingEvent(TRACK_CLOUD_SAVE,
                               {TRACK_CLOUD_SAVE_CODE_1, TRACK_CLOUD_SAVE_CODE_2, TRACK_CLOUD_SAVE_CODE_3});
}

void GameDelegate::documentReadCompleted(const BKDocumentStore* store) {
    forgetCloudStore(store);
}

void GameDelegate::forgetCloudStore(const BKDocumentStore* store) {
    const auto found =
        std::find_if(m_cloudStores.begin(), m_cloudStores.end(),
                     [store](const std::shared_ptr<BKDocumentStore>& kept) { return kept.get() == store; });
    // A pointer that is not in the list changes nothing. Erasing gives up the list's share of the
    // store, which may destroy it.
    if (found != m_cloudStores.end()) {
        m_cloudStores.erase(found);
    }
}
