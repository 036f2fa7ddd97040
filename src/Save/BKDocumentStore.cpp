/*
 * Moves save files between the local disk and the iCloud container, and watches the container with
 * a metadata query. Saving and reading both derive a URL from FolderURL and the file's last path
 * component, hand it to a BKDocument and return at once; the outcome arrives later in a completion
 * that holds a shared pointer to the store. A successful save goes on to clear conflict versions.
 * The query runs separately: setQuery owns its observer registration, and processQuery logs each
 * notification before passing it to the delegate.
 */
#include "Save/BKDocumentStore.h"

#include "Save/BKDocument.h"

#include "platform/app/NSFileManager.h"
#include "platform/cloud/NSFileVersion.h"

#include "bkf/DebugOutput.h"

namespace app = platform::app;
namespace cloud = platform::cloud;

namespace {

constexpr const char* kClassName = "BKDocumentStore";
constexpr const char* kQueryMethod = "processQuery:";

// The last path component of a local file name; the whole name when it has no "/".
std::string LastPathComponent(const std::string& name) {
    // "saves/data.dat" gives "data.dat"; a name ending in "/" gives an empty string.
    const std::string::size_type slash = name.find_last_of('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// Callers may pass null when they do not want the details.
void SetError(app::NSError* error, const std::string& domain, int code) {
    if (error != nullptr) {
        *error = app::NSError{domain, code, {}};
    }
}

} // namespace

// The query's observer captures a plain this, so it has to be removed before the store's members
// go away.
BKDocumentStore::~BKDocumentStore() {
    setQuery(nullptr);
}

std::string BKDocumentStore::FolderURL() {
    const std::string container =
        app::NSFileManager::defaultManager().URLForUbiquityContainerIdentifier(kContainerIdentifier);
    // An empty string stands for "no container", and callers test for it before building a URL. A
    // container "/c" gives "/c/BK/VESK3".
    return container.empty() ? std::string() : container + "/" + kMakerFolder + "/" + kProductFolder;
}

// --- Saving and reading ----------------------------------------------------------------------------------

bool BKDocumentStore::saveDocumentToICloudStorageWithObserver(std::shared_ptr<IBKDocumentStoreObserver> observer,
                                                              const std::string& fileName, app::NSError* error) {
    // Cleared before the first step that can fail, so an early return also leaves the result
    // false.
    setIsSuccess(false);
    bkf::Printf("save %s to icloud", fileName.c_str());
    const std::string folder = FolderURL();
    if (folder.empty()) {
        SetError(error, "Failed to get iCloud container URL when write file.", kErrorNoContainer);
        return false;
    }
    app::NSFileManager& files = app::NSFileManager::defaultManager();
    // No return on failure here: the save is attempted anyway, and its completion tells how it
    // ended.
    if (!files.fileExistsAtPath(folder)) {
        app::NSError created;
        if (files.createDirectoryAtPath(folder, true, &created) || created.domain.empty()) {
            bkf::Printf("VESK2 directory do not exist in iCloud storage, and successfully create it.");
        }
    }
    // Local directories are dropped, so "a/data.dat" and "b/data.dat" would share one file in the
    // container.
    const std::string url = folder + "/" + LastPathComponent(fileName);
    bkf::Printf("save doc url:%s", url.c_str());
    auto document = std::make_shared<BKDocument>(url);
    // The document needs both names: the URL is where the copy goes, while this bundle-relative
    // name is where contentsForType reads the bytes.
    document->setStrFileName(fileName);
    // The completion keeps this store alive: the observer may let it go while it is told.
    document->saveToURL(url, cloud::UIDocument::SaveOperation::ForCreating,
                        [self = shared_from_this(), observer, url](bool success) {
                            if (success) {
                                bkf::Printf("success to save to URL:%s", url.c_str());
                                // Only after a successful save, because the other versions are
                                // discarded in favour of the one just written.
                                self->handleConflictVersionsWith();
                            } else {
                                bkf::Printf("failed to saveToURL:%s", url.c_str());
                            }
                            if (observer != nullptr) {
                                observer->documentSaveCompleted(*self);
                            }
                            self->setIsSuccess(success);
                        });
    // True means only that the save was started.
    return true;
}

bool BKDocumentStore::readDocumentFromICloudStorageWithObserver(std::shared_ptr<IBKDocumentStoreObserver> observer,
                                                                const std::string& fileName, app::NSError* error) {
    setIsSuccess(false);
    const std::string folder = FolderURL();
    if (folder.empty()) {
        SetError(error, "Failed to get iCloud container URL when read file.", kErrorNoContainer);
        return false;
    }
    const std::string url = folder + "/" + LastPathComponent(fileName);
    bkf::Printf("Read data from url:%s\n\n", url.c_str());
    auto document = std::make_shared<BKDocument>(url);
    document->setStrFileName(fileName);
    // Checked before opening, so a missing copy is reported through the error at once and no
    // completion follows.
    if (!app::NSFileManager::defaultManager().fileExistsAtPath(url)) {
        SetError(error, "No file:" + url, kErrorNoFile);
        return false;
    }
    // Success does not prove that the local file changed: loadFromContents also returns true when
    // it keeps the local save or leaves the choice to the player.
    document->openWithCompletionHandler([self = shared_from_this(), observer, url](bool success) {
        if (success) {
            bkf::Printf("success to read from URL:%s", url.c_str());
        } else {
            bkf::Printf("failed to open url:%s", url.c_str());
        }
        // Stored before the observer is told, so that it can read isSuccess() during the call.
        self->setIsSuccess(success);
        if (observer != nullptr) {
            observer->documentReadCompleted(*self);
        }
    });
    return true;
}

bool BKDocumentStore::handleConflictVersionsWith(const void* /*ignored*/) {
    const std::string folder = FolderURL();
    if (folder.empty()) {
        return false;
    }
    // Always this one file, whatever name was just saved.
    const std::string url = folder + "/" + kConflictFile;
    const auto current = cloud::NSFileVersion::currentVersionOfItemAtURL(url);
    const auto unresolved = cloud::NSFileVersion::unresolvedConflictVersionsOfItemAtURL(url);
    const auto others = cloud::NSFileVersion::otherVersionsOfItemAtURL(url);
    bkf::Printf(" Unresolved Versions count = %d\n\nOther Versions count = %d ", static_cast<int>(unresolved.size()),
                static_cast<int>(others.size()));
    // The current version wins: what this device just saved replaces what the others left.
    for (const auto& version : unresolved) {
        version->setResolved(true);
        app::NSError error;
        // A version that cannot be removed is logged and the loop goes on, so one failure does not
        // hold up the rest.
        if (!version->removeAndReturnError(&error)) {
            bkf::Printf("Error in remove unresolved version:%s", error.debugDescription().c_str());
        }
    }
    // True means that a container was found, not that every removal succeeded.
    return true;
}

// --- The metadata query ----------------------------------------------------------------------------------

void BKDocumentStore::startSearchFilesWith(std::shared_ptr<IBKQueryDelegate> delegate) {
    // A query that has finished gathering still counts, since nothing here resets it:
    // setQuery(nullptr) must come before a new search. The delegate passed to a refused call is
    // not stored.
    if (m_query != nullptr) {
        bkf::Printf("Query is processing!");
        return;
    }
    auto query = std::make_unique<cloud::NSMetadataQuery>();
    // Taken before the move below, which leaves the local pointer null.
    cloud::NSMetadataQuery* started = query.get();
    // The observer and the delegate are in place before startQuery, so that the first notification
    // already reaches them.
    setQuery(std::move(query));
    m_queryDelegate = std::move(delegate);
    started->setDelegate(this);
    started->setSearchScopes({cloud::NSMetadataQueryUbiquitousDocumentsScope});
    started->setPredicate(cloud::NSPredicate::predicateWithFormat("%K like %@", cloud::NSMetadataItemFSNameKey, "*."));
    started->setNotificationBatchingInterval(1.0);
    started->setSortDescriptors({{cloud::NSMetadataItemFSNameKey, true}});
    started->setGroupingAttributes({cloud::NSMetadataItemFSSizeKey});
    if (!started->startQuery()) {
        bkf::Printf("query error!");
    }
}

void BKDocumentStore::setQuery(std::unique_ptr<cloud::NSMetadataQuery> query) {
    // The old query is stopped and its observer removed while it still exists, because the
    // assignment below destroys it and the observer id belongs to that query alone.
    if (m_query != nullptr) {
        m_query->stopQuery();
        m_query->removeObserver(m_queryObserver);
    }
    m_query = std::move(query);
    // The id is 0 while there is no query; removeObserver is reached only with a query present, so
    // that 0 is never passed for a missing one.
    m_queryObserver = m_query != nullptr
                          ? m_query->addObserver([this](const cloud::NSNotification& note) { processQuery(note); })
                          : 0;
}

void BKDocumentStore::processQuery(const cloud::NSNotification& notification) {
    // The method is public and may be called without a query, which then counts as 0 results.
    const size_t count = m_query != nullptr ? m_query->resultCount() : 0;
    if (notification.name == cloud::NSMetadataQueryDidStartGatheringNotification) {
        bkf::Printf("%s %s Query started", kClassName, kQueryMethod);
    } else if (notification.name == cloud::NSMetadataQueryGatheringProgressNotification) {
        bkf::Printf("%s %s %ld", kClassName, kQueryMethod, static_cast<long>(count));
    } else if (notification.name == cloud::NSMetadataQueryDidFinishGatheringNotification) {
        // With two results the text begins "finish gathering.", then "2 files found:", followed by
        // one name and URL per item.
        std::string text = "finish gathering.\n" + std::to_string(count) + " files found:\n\n";
        if (m_query != nullptr) {
            for (const cloud::NSMetadataItem& item : m_query->results()) {
                text += "\n" + item.fsName + ": " + item.url + "\n";
            }
        }
        text += "\n\n--------------------------------\n";
        bkf::Printf("\n\n%s\n\n", text.c_str());
    } else {
        // Any name other than the three above is logged as an update.
        bkf::Printf("%s %s NSMetadataQueryDidUpdateNotification: %s", kClassName, kQueryMethod,
                    notification.description().c_str());
    }
    // The delegate hears of every kind of notification, including those that are only logged
    // above.
    if (m_queryDelegate != nullptr) {
        m_queryDelegate->processQueryResult(*this, notification);
    }
}
