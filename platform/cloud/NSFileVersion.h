#pragma once

#include "platform/app/NSError.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform::cloud {

// Versions of a file in the ubiquity container. The current version is the file itself; the others
// are what other devices saved over the same file: conflict versions until they are marked resolved.
// Here a file's other versions lie in a hidden folder beside it (".versions/<file name>/"), so a test
// stands for another device with addConflictVersionOfItemAtURL.
class NSFileVersion {
public:
    // Null when the file does not exist.
    static std::shared_ptr<NSFileVersion> currentVersionOfItemAtURL(const std::string& url);
    // The unresolved conflict versions, oldest first.
    static std::vector<std::shared_ptr<NSFileVersion>> unresolvedConflictVersionsOfItemAtURL(const std::string& url);
    // Every version but the current one, oldest first.
    static std::vector<std::shared_ptr<NSFileVersion>> otherVersionsOfItemAtURL(const std::string& url);
    // Another device's save of the file: a new unresolved conflict version with these bytes.
    static bool addConflictVersionOfItemAtURL(const std::string& url, const std::string& contents);

    // The number of a version file's name ("<n>.conflict" or "<n>.resolved" with n decimal digits); -1 for
    // another name, for a name with a folder part and for a number that does not fit (the folder syncs from
    // other devices).
    static long versionNumberOfName(const std::string& fileName);

    // Where the version's bytes are.
    const std::string& URL() const { return m_url; }
    bool isConflict() const { return m_conflict; }
    // A resolved conflict version stays among the other versions until it is removed.
    bool isResolved() const { return m_resolved; }
    void setResolved(bool resolved);
    // Deletes the version; the current version cannot be removed.
    bool removeAndReturnError(app::NSError* error);

private:
    NSFileVersion(std::string url, bool conflict, bool resolved)
        : m_url(std::move(url)), m_conflict(conflict), m_resolved(resolved) {}
    static std::vector<std::shared_ptr<NSFileVersion>> versionsOf(const std::string& url, bool unresolvedOnly);

    std::string m_url;
    bool m_conflict;
    bool m_resolved;
};

} // namespace platform::cloud
