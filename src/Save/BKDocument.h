#pragma once

#include "platform/cloud/UIDocument.h"

#include <cstdint>
#include <optional>
#include <string>

// A document of the iCloud copy of a save: its contents are the bytes of one local save file (named
// relative to the application bundle, as the saves are), and when the iCloud copy is opened it decides
// whether the copy replaces the local file (DecideSaveCopy). Both run on the document queue.
class BKDocument : public platform::cloud::UIDocument {
public:
    // Tracking: the event of a decision, and its values.
    static constexpr int32_t kTrackCopy = 28205;
    static constexpr int32_t kTrackCopyFirst = 28562;
    static constexpr int32_t kTrackLocalNewer = 28565;
    static constexpr int32_t kTrackLocalNotNewer = 28566;
    static constexpr int32_t kTrackReplaced = 28564;
    static constexpr int32_t kTrackAsked = 28563;

    using UIDocument::UIDocument;

    const std::string& strFileName() const { return m_fileName; }
    void setStrFileName(const std::string& name) { m_fileName = name; }

    // The local file's bytes; a missing file, or one that is no valid copy of a save, gives the
    // "No Game Data" error (a damaged local save never replaces the iCloud copy).
    std::optional<std::string> contentsForType(const std::string& typeName, platform::app::NSError* error) override;
    // False only while no iCloud copy is wanted; otherwise the copy replaces the local file (atomically)
    // when DecideSaveCopy says so, or the player is asked.
    bool loadFromContents(const std::string& contents, const std::string& typeName,
                          platform::app::NSError* error) override;

    // The local file's full path: the bundle path, "/" and the name.
    std::string LocalPath() const;

private:
    std::string m_fileName;
};
