/*
 * Searches the files under the ubiquity root and tells observers about the result. startQuery and
 * rescan both use gather, which walks the tree, filters by the predicate and sorts; startQuery
 * replaces the results whenever it runs, rescan only when they differ. Observers are called
 * synchronously on the calling thread, and no lock guards the query's state.
 */
#include "platform/cloud/NSMetadataQuery.h"

#include "platform/app/NSFileManager.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace platform::cloud {

namespace {

// "*" any run of characters, "?" one character, anything else itself.
bool Like(const std::string& text, const std::string& pattern) {
    // Only the last "*" is remembered: it first takes nothing, and each later mismatch makes it
    // take one more character and retry from behind it. With "a.b.txt" and "*.txt", the first "."
    // matches, "b" fails against "t", and the star grows until it covers "a.b".
    std::size_t t = 0;
    std::size_t p = 0;
    std::size_t star = std::string::npos;
    std::size_t resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++t;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = t;
        } else if (star != std::string::npos) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

bool IsHidden(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    return !name.empty() && name[0] == '.';
}

} // namespace

NSPredicate NSPredicate::predicateWithFormat(const std::string& format, const std::string& key,
                                             const std::string& pattern) {
    NSPredicate predicate;
    if (format == "%K like %@") {
        predicate.key = key;
        predicate.pattern = pattern;
    }
    return predicate;
}

bool NSPredicate::evaluate(const NSMetadataItem& item) const {
    if (key == NSMetadataItemFSNameKey) {
        return Like(item.fsName, pattern);
    }
    if (key == NSMetadataItemURLKey) {
        return Like(item.url, pattern);
    }
    // An unknown key, including the empty one left by an unsupported format, matches nothing.
    return false;
}

int NSMetadataQuery::addObserver(Observer observer) {
    m_observers.emplace_back(m_nextObserver, std::move(observer));
    return m_nextObserver++;
}

void NSMetadataQuery::removeObserver(int id) {
    std::erase_if(m_observers, [id](const auto& entry) { return entry.first == id; });
}

bool NSMetadataQuery::startQuery() {
    const bool documentsScope = std::find(m_scopes.begin(), m_scopes.end(),
                                          std::string(NSMetadataQueryUbiquitousDocumentsScope)) != m_scopes.end();
    if (!m_hasPredicate || !documentsScope || app::NSFileManager::ubiquityRoot().empty()) {
        return false;
    }
    m_started = true;
    post(NSMetadataQueryDidStartGatheringNotification);
    // Observers of the start notification still see the previous results; the new ones are in
    // place before the progress notification.
    m_results = gather();
    post(NSMetadataQueryGatheringProgressNotification);
    post(NSMetadataQueryDidFinishGatheringNotification);
    return true;
}

void NSMetadataQuery::rescan() {
    if (!m_started) {
        return;
    }
    std::vector<NSMetadataItem> results = gather();
    const auto same = [](const NSMetadataItem& a, const NSMetadataItem& b) {
        // Path and size decide whether a result changed, so an edit that keeps the size posts no
        // update.
        return a.url == b.url && a.fsSize == b.fsSize;
    };
    if (!std::equal(results.begin(), results.end(), m_results.begin(), m_results.end(), same)) {
        m_results = std::move(results);
        post(NSMetadataQueryDidUpdateNotification);
    }
}

std::vector<NSMetadataItem> NSMetadataQuery::gather() const {
    std::vector<NSMetadataItem> items;
    const std::string root = app::NSFileManager::ubiquityRoot();
    std::error_code error;
    if (root.empty() || !std::filesystem::is_directory(root, error)) {
        return items;
    }
    std::filesystem::recursive_directory_iterator walk(root, error);
    // An error while advancing ends the walk and keeps the items found so far.
    for (; !error && walk != std::filesystem::recursive_directory_iterator(); walk.increment(error)) {
        if (IsHidden(walk->path())) {
            if (walk->is_directory(error)) {
                // Without this the walk would still descend into a hidden folder and list its
                // files, such as the conflict versions under .versions.
                walk.disable_recursion_pending();
            }
            continue;
        }
        if (!walk->is_regular_file(error)) {
            continue;
        }
        NSMetadataItem item{walk->path().filename().string(), walk->path().string(), walk->file_size(error)};
        if (m_predicate.evaluate(item)) {
            items.push_back(std::move(item));
        }
    }
    // Sorting stably from the last descriptor to the first makes the first one decide: with size
    // then name, names are sorted first and items of equal size keep that order. A key other than
    // the size key sorts by name.
    for (auto descriptor = m_sort.rbegin(); descriptor != m_sort.rend(); ++descriptor) {
        const bool bySize = descriptor->key == NSMetadataItemFSSizeKey;
        const bool ascending = descriptor->ascending;
        std::stable_sort(items.begin(), items.end(), [&](const NSMetadataItem& a, const NSMetadataItem& b) {
            const bool less = bySize ? a.fsSize < b.fsSize : a.fsName < b.fsName;
            const bool greater = bySize ? b.fsSize < a.fsSize : b.fsName < a.fsName;
            // Descending swaps the operands instead of negating, because a negated "less" is true
            // for equal items and breaks the strict ordering std::stable_sort requires.
            return ascending ? less : greater;
        });
    }
    return items;
}

void NSMetadataQuery::post(const char* name) {
    NSNotification notification;
    notification.name = name;
    notification.object = this;
    // Observers may remove themselves while they are told.
    const auto observers = m_observers;
    // An observer removed during the loop still gets this notification; one added during it waits
    // for the next.
    for (const auto& [id, observer] : observers) {
        observer(notification);
    }
}

} // namespace platform::cloud
