/*
 * Keeps a file's other versions as numbered files in a hidden folder beside it, the extension
 * telling whether a conflict is still open. Listing and adding share one name rule, so stray files
 * in the folder are ignored. Nothing is cached: each listing reads the folder again, and a version
 * object holds just a path and two flags.
 */
#include "platform/cloud/NSFileVersion.h"

#include "platform/app/WriteFileAtomically.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <filesystem>
#include <system_error>

namespace platform::cloud {

namespace {

constexpr const char* kUnresolved = ".conflict";
constexpr const char* kResolved = ".resolved";

// For "docs/a.txt" the folder is "docs/.versions/a.txt".
std::filesystem::path VersionFolder(const std::string& url) {
    const std::filesystem::path file(url);
    return file.parent_path() / ".versions" / file.filename();
}

// A number too large for a long, or the largest one (whose next number would not fit), is no version of ours.
long VersionNumber(const std::filesystem::path& path) {
    const std::string extension = path.extension().string();
    if (extension != kUnresolved && extension != kResolved) {
        return -1;
    }
    const std::string stem = path.stem().string();
    // The digit test also turns away a sign, which from_chars would accept in "-3.conflict".
    // Leading zeros pass, so "007.conflict" is version 7.
    if (stem.empty() || !std::all_of(stem.begin(), stem.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return -1;
    }
    long number = -1;
    const auto [end, error] = std::from_chars(stem.data(), stem.data() + stem.size(), number);
    if (error != std::errc() || end != stem.data() + stem.size() || number == LONG_MAX) {
        return -1;
    }
    return number;
}

} // namespace

long NSFileVersion::versionNumberOfName(const std::string& fileName) {
    // A name is a file name: one with a folder part ("/6.resolved", "a/6.conflict") names no version.
    if (fileName.find('/') != std::string::npos) {
        return -1;
    }
    return VersionNumber(std::filesystem::path(fileName));
}

std::shared_ptr<NSFileVersion> NSFileVersion::currentVersionOfItemAtURL(const std::string& url) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(url, error)) {
        return nullptr;
    }
    return std::shared_ptr<NSFileVersion>(new NSFileVersion(url, false, false));
}

std::vector<std::shared_ptr<NSFileVersion>> NSFileVersion::versionsOf(const std::string& url, bool unresolvedOnly) {
    std::vector<std::pair<long, std::filesystem::path>> found;
    std::error_code error;
    // A missing folder sets the error code and gives an end iterator, so a file without other
    // versions yields an empty list.
    for (const auto& entry : std::filesystem::directory_iterator(VersionFolder(url), error)) {
        const std::string extension = entry.path().extension().string();
        const long number = VersionNumber(entry.path());
        if (number >= 0 && (extension == kUnresolved || (!unresolvedOnly && extension == kResolved))) {
            found.emplace_back(number, entry.path());
        }
    }
    // Directory order is unspecified. Sorting by number puts 10 after 9, which sorting by name
    // would not; equal numbers fall back to the path.
    std::sort(found.begin(), found.end());
    std::vector<std::shared_ptr<NSFileVersion>> versions;
    for (const auto& [number, path] : found) {
        const bool resolved = path.extension() == kResolved;
        versions.push_back(std::shared_ptr<NSFileVersion>(new NSFileVersion(path.string(), true, resolved)));
    }
    return versions;
}

std::vector<std::shared_ptr<NSFileVersion>>
NSFileVersion::unresolvedConflictVersionsOfItemAtURL(const std::string& url) {
    return versionsOf(url, true);
}

std::vector<std::shared_ptr<NSFileVersion>> NSFileVersion::otherVersionsOfItemAtURL(const std::string& url) {
    return versionsOf(url, false);
}

bool NSFileVersion::addConflictVersionOfItemAtURL(const std::string& url, const std::string& contents) {
    const std::filesystem::path folder = VersionFolder(url);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    long next = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        // Resolved versions count too: with 0.resolved and 4.conflict the next number is 5. A
        // foreign name gives -1 + 1 = 0 and changes nothing, and the sum cannot overflow because
        // VersionNumber refuses LONG_MAX.
        next = std::max(next, VersionNumber(entry.path()) + 1);
    }
    const std::filesystem::path version = folder / (std::to_string(next) + kUnresolved);
    // The temporary name ends in ".new", so VersionNumber rejects it and a leftover one is not
    // listed as a version.
    return app::WriteFileAtomically(version.string(), contents, version.string() + ".new");
}

void NSFileVersion::setResolved(bool resolved) {
    if (!m_conflict || resolved == m_resolved) {
        return;
    }
    std::filesystem::path path(m_url);
    std::filesystem::path renamed = path;
    renamed.replace_extension(resolved ? kResolved : kUnresolved);
    std::error_code error;
    std::filesystem::rename(path, renamed, error);
    // The state lives in the file's extension, so path and flag change only after the rename
    // succeeds; otherwise the object still describes the old name.
    if (!error) {
        m_url = renamed.string();
        m_resolved = resolved;
    }
}

bool NSFileVersion::removeAndReturnError(app::NSError* error) {
    std::error_code code;
    // The && keeps the current version's file from reaching remove. A version file that is already
    // gone also makes remove return false and counts as a failure.
    const bool removed = m_conflict && std::filesystem::remove(m_url, code);
    if (!removed && error != nullptr) {
        *error = app::NSError{"NSCocoaErrorDomain", m_conflict ? 4 : 513,
                              m_conflict ? "the version could not be removed: " + m_url
                                         : "the current version cannot be removed"};
    }
    return removed;
}

} // namespace platform::cloud
