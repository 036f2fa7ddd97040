/*
 * Saves and opens documents on the shared queue, one operation after another. The public calls
 * only enqueue; write and read then do the file work on the queue's thread, exchange the bytes
 * with the subclass and record a failure in m_lastError, which a success clears. That field has no
 * lock, so read it in the completion or once the queue is idle.
 */
#include "platform/cloud/UIDocument.h"

#include "platform/app/WriteFileAtomically.h"
#include "platform/cloud/DocumentQueue.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace platform::cloud {

void UIDocument::saveToURL(const std::string& url, SaveOperation operation,
                           std::function<void(bool success)> completion) {
    // shared_from_this throws std::bad_weak_ptr when no shared_ptr owns the document, in which
    // case nothing is queued. The url is copied because the work outlives this call.
    DocumentQueue::shared().dispatch([self = shared_from_this(), url, operation, completion = std::move(completion)] {
        const bool saved = self->write(url, operation);
        if (completion) {
            completion(saved);
        }
    });
}

void UIDocument::openWithCompletionHandler(std::function<void(bool success)> completion) {
    DocumentQueue::shared().dispatch([self = shared_from_this(), completion = std::move(completion)] {
        const bool opened = self->read();
        if (completion) {
            completion(opened);
        }
    });
}

bool UIDocument::write(const std::string& url, SaveOperation /*operation*/) {
    app::NSError error;
    const std::optional<std::string> contents = contentsForType(kTypeName, &error);
    if (!contents) {
        m_lastError = error;
        return false;
    }
    const std::filesystem::path target(url);
    // Saving "docs/a.txt" goes through "docs/.a.txt.saving". The same folder keeps the rename
    // within one file system, and the leading dot makes NSMetadataQuery skip the file.
    const std::filesystem::path temporary = target.parent_path() / ("." + target.filename().string() + ".saving");
    if (!app::WriteFileAtomically(url, *contents, temporary.string())) {
        m_lastError = app::NSError{"NSCocoaErrorDomain", 512, "the file could not be written: " + url};
        return false;
    }
    m_lastError.reset();
    return true;
}

bool UIDocument::read() {
    std::ifstream in(m_fileURL, std::ios::binary);
    if (!in) {
        m_lastError = app::NSError{"NSCocoaErrorDomain", 260, "no such file: " + m_fileURL};
        return false;
    }
    const std::string contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    app::NSError error;
    if (!loadFromContents(contents, kTypeName, &error)) {
        m_lastError = error;
        return false;
    }
    m_lastError.reset();
    return true;
}

} // namespace platform::cloud
