#pragma once

#include "platform/app/NSError.h"
#include "platform/cloud/NSMetadataQuery.h"
#include "platform/cloud/NSNotification.h"

#include <atomic>
#include <memory>
#include <string>

class BKDocumentStore;

// Told when a save to iCloud or a read from it has completed (on the document queue). The store stays
// alive during the call, so the observer may let it go there.
class IBKDocumentStoreObserver {
public:
    virtual ~IBKDocumentStoreObserver() = default;
    virtual void documentSaveCompleted(BKDocumentStore& /*store*/) {}
    virtual void documentReadCompleted(BKDocumentStore& /*store*/) {}
};

// Told about the notifications of the store's metadata query.
class IBKQueryDelegate {
public:
    virtual ~IBKQueryDelegate() = default;
    virtual void processQueryResult(BKDocumentStore& /*store*/, const platform::cloud::NSNotification& /*note*/) {}
};

// Writes a local save file to the application's ubiquity container and reads it back (the read may
// replace the local file, BKDocument), resolves the conflict versions other devices left after a save,
// and runs a metadata query over the container's documents. Every step logs a line. Stores are made
// with std::make_shared; a save or read in progress keeps its store alive until its observer was told.
class BKDocumentStore : public platform::cloud::NSMetadataQueryDelegate,
                        public std::enable_shared_from_this<BKDocumentStore> {
public:
    // Application configuration: the container and the maker's and the product's folders in it.
    static constexpr const char* kContainerIdentifier = "BK.VESK3";
    static constexpr const char* kMakerFolder = "BK";
    static constexpr const char* kProductFolder = "VESK3";
    // The file whose conflict versions are resolved after every save.
    static constexpr const char* kConflictFile = "data.dat";
    // Error codes of the error out-arguments.
    static constexpr int kErrorNoContainer = 101;
    static constexpr int kErrorNoFile = 103;

    BKDocumentStore() = default;
    BKDocumentStore(const BKDocumentStore&) = delete;
    BKDocumentStore& operator=(const BKDocumentStore&) = delete;
    ~BKDocumentStore() override;

    // Writes the local file (named relative to the bundle) to the container under its last path
    // component; the observer hears when it completed. False, with the error set, without a container.
    bool saveDocumentToICloudStorageWithObserver(std::shared_ptr<IBKDocumentStoreObserver> observer,
                                                 const std::string& fileName, platform::app::NSError* error);
    // Opens the container's copy of the local file, which may replace the local file; the observer hears
    // when it completed. False, with the error set, without a container or without a copy (then the
    // observer is not told).
    bool readDocumentFromICloudStorageWithObserver(std::shared_ptr<IBKDocumentStoreObserver> observer,
                                                   const std::string& fileName, platform::app::NSError* error);
    // Resolves and removes the unresolved conflict versions of "data.dat": the current version wins.
    // False without a container.
    bool handleConflictVersionsWith(const void* ignored = nullptr);
    // Starts the metadata query over the container's documents, unless one exists.
    void startSearchFilesWith(std::shared_ptr<IBKQueryDelegate> delegate);
    // Logs a notification of the query and hands it to the query delegate.
    void processQuery(const platform::cloud::NSNotification& notification);
    void deleteDocumentFromICloudStorageWith(const void* /*ignored*/) {}

    platform::cloud::NSMetadataQuery* query() const { return m_query.get(); }
    // Replaces the query (null: stops and forgets it).
    void setQuery(std::unique_ptr<platform::cloud::NSMetadataQuery> query);
    const std::shared_ptr<IBKQueryDelegate>& queryDelegate() const { return m_queryDelegate; }
    void setQueryDelegate(std::shared_ptr<IBKQueryDelegate> delegate) { m_queryDelegate = std::move(delegate); }
    // The result of the last save or read: false from its start until its completion.
    bool isSuccess() const { return m_isSuccess.load(std::memory_order_acquire); }
    void setIsSuccess(bool success) { m_isSuccess.store(success, std::memory_order_release); }

    // The container's save folder; empty without a container.
    static std::string FolderURL();

private:
    std::unique_ptr<platform::cloud::NSMetadataQuery> m_query;
    int m_queryObserver = 0;
    std::shared_ptr<IBKQueryDelegate> m_queryDelegate;
    std::atomic<bool> m_isSuccess{false};
};
