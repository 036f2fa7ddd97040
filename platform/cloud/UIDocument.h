#pragma once

#include "platform/app/NSError.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform::cloud {

// A document kept in a file (an iCloud document on the device): the subclass hands over its contents
// for saving and takes the file's contents on opening. Saving and opening run on the document queue
// (DocumentQueue), which holds the document until the operation has called its completion there, so
// the document's owner may let it go at once. Documents are made with std::make_shared.
class UIDocument : public std::enable_shared_from_this<UIDocument> {
public:
    enum class SaveOperation { ForCreating, ForOverwriting };
    // The type name handed to the two overrides.
    static constexpr const char* kTypeName = "public.data";

    explicit UIDocument(std::string fileURL) : m_fileURL(std::move(fileURL)) {}
    UIDocument(const UIDocument&) = delete;
    UIDocument& operator=(const UIDocument&) = delete;
    virtual ~UIDocument() = default;

    const std::string& fileURL() const { return m_fileURL; }

    // The bytes to save, or nothing with the error set, which fails the save.
    virtual std::optional<std::string> contentsForType(const std::string& typeName, app::NSError* error) = 0;
    // The bytes of the opened file; false fails the open.
    virtual bool loadFromContents(const std::string& contents, const std::string& typeName, app::NSError* error) = 0;

    // Writes the contents to the URL (whole or not at all: a hidden file beside it renamed over it)
    // and calls the completion with the result. Both operations write the file whether it exists or not.
    void saveToURL(const std::string& url, SaveOperation operation, std::function<void(bool success)> completion);
    // Reads the file and hands it to loadFromContents; the completion gets the result.
    void openWithCompletionHandler(std::function<void(bool success)> completion);

    // The error of the last failed save or open (a test's view of what the platform saw).
    const std::optional<app::NSError>& lastError() const { return m_lastError; }

private:
    bool write(const std::string& url, SaveOperation operation);
    bool read();

    std::string m_fileURL;
    std::optional<app::NSError> m_lastError;
};

} // namespace platform::cloud
