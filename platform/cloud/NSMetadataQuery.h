#pragma once

#include "platform/cloud/NSNotification.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace platform::cloud {

// Notifications a query posts, the documents scope and the attribute keys of its results.
inline constexpr const char* NSMetadataQueryDidStartGatheringNotification =
    "NSMetadataQueryDidStartGatheringNotification";
inline constexpr const char* NSMetadataQueryGatheringProgressNotification =
    "NSMetadataQueryGatheringProgressNotification";
inline constexpr const char* NSMetadataQueryDidFinishGatheringNotification =
    "NSMetadataQueryDidFinishGatheringNotification";
inline constexpr const char* NSMetadataQueryDidUpdateNotification = "NSMetadataQueryDidUpdateNotification";
inline constexpr const char* NSMetadataQueryUbiquitousDocumentsScope = "NSMetadataQueryUbiquitousDocumentsScope";
inline constexpr const char* NSMetadataItemFSNameKey = "kMDItemFSName";
inline constexpr const char* NSMetadataItemFSSizeKey = "kMDItemFSSize";
inline constexpr const char* NSMetadataItemURLKey = "kMDItemURL";

// One found document: its file name, its URL (a path here) and its size.
struct NSMetadataItem {
    std::string fsName;
    std::string url;
    uint64_t fsSize = 0;
};

// "%K like %@": an attribute compared with a pattern in which "*" stands for any run of characters and
// "?" for one character, case-sensitively.
struct NSPredicate {
    std::string key;
    std::string pattern;

    // Only the form "%K like %@" is known; any other format gives a predicate that matches nothing.
    static NSPredicate predicateWithFormat(const std::string& format, const std::string& key,
                                           const std::string& pattern);
    bool evaluate(const NSMetadataItem& item) const;
};

struct NSSortDescriptor {
    std::string key;
    bool ascending = true;
};

// Marker of an object that acts as a query's delegate (the queries here ask it nothing).
class NSMetadataQueryDelegate {
public:
    virtual ~NSMetadataQueryDelegate() = default;
};

// A search over the ubiquity container's documents (the documents scope stands for the container
// folders of the ubiquity root; the hidden version folders are left out). Starting gathers at once
// and posts, on the starting thread, the notifications of the start, of the progress and of the end
// of gathering to its observers; rescan gathers again and posts an update when the results changed.
class NSMetadataQuery {
public:
    using Observer = std::function<void(const NSNotification&)>;

    void setDelegate(NSMetadataQueryDelegate* delegate) { m_delegate = delegate; }
    NSMetadataQueryDelegate* delegate() const { return m_delegate; }
    void setSearchScopes(std::vector<std::string> scopes) { m_scopes = std::move(scopes); }
    void setPredicate(NSPredicate predicate) {
        m_predicate = std::move(predicate);
        m_hasPredicate = true;
    }
    void setNotificationBatchingInterval(double seconds) { m_batchingInterval = seconds; }
    double notificationBatchingInterval() const { return m_batchingInterval; }
    void setSortDescriptors(std::vector<NSSortDescriptor> descriptors) { m_sort = std::move(descriptors); }
    void setGroupingAttributes(std::vector<std::string> attributes) { m_grouping = std::move(attributes); }
    const std::vector<std::string>& groupingAttributes() const { return m_grouping; }

    // Every notification this query posts goes to the observer; answers an id for removeObserver.
    int addObserver(Observer observer);
    void removeObserver(int id);

    // False (nothing posted) without a predicate, without a known scope, or while iCloud is not
    // available.
    bool startQuery();
    void stopQuery() { m_started = false; }
    bool isStarted() const { return m_started; }
    // Gathers again; posts the update notification when the results changed.
    void rescan();

    size_t resultCount() const { return m_results.size(); }
    const std::vector<NSMetadataItem>& results() const { return m_results; }

private:
    std::vector<NSMetadataItem> gather() const;
    void post(const char* name);

    NSMetadataQueryDelegate* m_delegate = nullptr;
    std::vector<std::string> m_scopes;
    NSPredicate m_predicate;
    bool m_hasPredicate = false;
    double m_batchingInterval = 0.0;
    std::vector<NSSortDescriptor> m_sort;
    std::vector<std::string> m_grouping;
    std::vector<std::pair<int, Observer>> m_observers;
    int m_nextObserver = 1;
    bool m_started = false;
    std::vector<NSMetadataItem> m_results;
};

} // namespace platform::cloud
