// The iCloud stand-ins over a temporary ubiquity root: documents, versions, queries and the key-value
// store as the iCloud copy of a save uses them.
#include "platform/app/NSFileManager.h"
#include "platform/cloud/DocumentQueue.h"
#include "platform/cloud/NSFileVersion.h"
#include "platform/cloud/NSMetadataQuery.h"
#include "platform/cloud/NSUbiquitousKeyValueStore.h"
#include "platform/cloud/UIDocument.h"
#include "tests/support/FileSyncRecorder.h"
#include "tests/support/TempSandbox.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace app = platform::app;
namespace cloud = platform::cloud;
using ::testing::ElementsAre;

class CloudTest : public ::testing::Test {
protected:
    // Containers resolve below this folder of the temporary sandbox, so what a test stores can be
    // read and damaged through sandbox paths such as iCloud/TEST.CONTAINER/note.txt.
    void SetUp() override { app::NSFileManager::setUbiquityRoot((sandbox.Root() / "iCloud").string()); }
    void TearDown() override {
        app::NSFileManager::resetUbiquity();
        // The default store is one object for the whole process. It is reloaded after the root is
        // reset, since a reload before that would read this test's store file again.
        cloud::NSUbiquitousKeyValueStore::defaultStore().reload();
    }
    // Asks anew on each call, so the answer follows the availability set at that moment: a path
    // whose folder exists, or an empty string while iCloud is unavailable.
    std::string Container() {
        return app::NSFileManager::defaultManager().URLForUbiquityContainerIdentifier("TEST.CONTAINER");
    }

    // Destroyed with the fixture, which is after TearDown, so the folder still exists while the
    // root is being reset.
    tests::TempSandbox sandbox;
};

// Hands over fixed contents, or refuses; remembers what it was given.
class TextDocument : public cloud::UIDocument {
public:
    using UIDocument::UIDocument;
    // An unset contents is the refusal: the error is filled in and the empty optional goes back,
    // which makes the save report failure. The error is written without a check, so it must point
    // to an NSError.
    std::optional<std::string> contentsForType(const std::string&, app::NSError* error) override {
        if (!contents) {
            *error = app::NSError{"refused", 7, {}};
        }
        return contents;
    }
    bool loadFromContents(const std::string& data, const std::string&, app::NSError*) override {
        // The data is kept before accept is answered, so loaded shows what was handed over
        // whatever the answer is.
        loaded = data;
        return accept;
    }
    std::optional<std::string> contents;
    std::string loaded;
    bool accept = true;
};

TEST_F(CloudTest, TheContainerIsAFolderOfTheSandboxWhileICloudIsAvailable) {
    const std::string container = Container();
    EXPECT_EQ(container, (sandbox.Root() / "iCloud" / "TEST.CONTAINER").string());
    EXPECT_TRUE(std::filesystem::is_directory(container));
    app::NSFileManager::setUbiquityAvailable(false);
    EXPECT_TRUE(Container().empty());
    EXPECT_TRUE(app::NSFileManager::ubiquityRoot().empty());
}

TEST_F(CloudTest, DocumentsSaveAndOpenOnTheQueueWithTheirCompletions) {
    const std::string url = Container() + "/note.txt";
    std::vector<std::string> events;
    // Watches the document without owning it, so that its expiry after the queue has gone idle
    // shows that nothing kept the document beyond its completion.
    std::weak_ptr<TextDocument> released;
    {
        auto document = std::make_shared<TextDocument>(url);
        document->contents = "first";
        released = document;
        document->saveToURL(url, cloud::UIDocument::SaveOperation::ForCreating,
                            [&events](bool saved) { events.push_back(saved ? "saved" : "not saved"); });
    } // the queue holds the document until its completion ran
    // The completions push into events without a lock, so the test compares the vector only after
    // the queue has gone idle.
    ASSERT_TRUE(cloud::DocumentQueue::shared().waitUntilIdle(10000));
    EXPECT_TRUE(released.expired());
    EXPECT_EQ(sandbox.Read("iCloud/TEST.CONTAINER/note.txt"), "first");

    auto document = std::make_shared<TextDocument>(url);
    document->contents.reset(); // a refused save leaves the file as it was
    document->saveToURL(url, cloud::UIDocument::SaveOperation::ForOverwriting,
                        [&events](bool saved) { events.push_back(saved ? "saved" : "not saved"); });
    // Queued right behind the refused save with no wait between them: the expected order "not
    // saved", "opened" needs the queue to finish them in turn. The open then reads "first", which
    // the refused save left in place.
    document->openWithCompletionHandler([&events](bool opened) { events.push_back(opened ? "opened" : "not opened"); });
    ASSERT_TRUE(cloud::DocumentQueue::shared().waitUntilIdle(10000));
    EXPECT_EQ(document->loaded, "first");
    EXPECT_EQ(sandbox.Read("iCloud/TEST.CONTAINER/note.txt"), "first");
    EXPECT_FALSE(std::filesystem::exists(Container() + "/.note.txt.saving"));

    auto missing = std::make_shared<TextDocument>(Container() + "/missing.txt");
    missing->openWithCompletionHandler([&events](bool opened) { events.push_back(opened ? "opened" : "not opened"); });
    ASSERT_TRUE(cloud::DocumentQueue::shared().waitUntilIdle(10000));
    EXPECT_THAT(events, ElementsAre("saved", "not saved", "opened", "not opened"));
}

TEST_F(CloudTest, ConflictVersionsAreListedResolvedAndRemoved) {
    const std::string url = Container() + "/data.dat";
    // Nothing is stored at the URL yet, so there is no current version and the answer is null
    // rather than an object for a missing file.
    EXPECT_EQ(cloud::NSFileVersion::currentVersionOfItemAtURL(url), nullptr);
    sandbox.Write("iCloud/TEST.CONTAINER/data.dat", "mine");
    ASSERT_TRUE(cloud::NSFileVersion::addConflictVersionOfItemAtURL(url, "theirs 1"));
    ASSERT_TRUE(cloud::NSFileVersion::addConflictVersionOfItemAtURL(url, "theirs 2"));
    const auto current = cloud::NSFileVersion::currentVersionOfItemAtURL(url);
    ASSERT_NE(current, nullptr);
    app::NSError error;
    EXPECT_FALSE(current->removeAndReturnError(&error)) << "the current version stays";

    auto unresolved = cloud::NSFileVersion::unresolvedConflictVersionsOfItemAtURL(url);
    ASSERT_EQ(unresolved.size(), 2u);
    // URL() gives a full path while Read takes one relative to the sandbox root. The versions are
    // listed in the order they were added, so index 1 is "theirs 2".
    EXPECT_EQ(sandbox.Read(std::filesystem::relative(unresolved[1]->URL(), sandbox.Root()).string()), "theirs 2");
    // Resolving takes the version off the unresolved list, 2 down to 1, but leaves it among the
    // other versions, still 2. Removing it is what brings those down to 1.
    unresolved[0]->setResolved(true);
    EXPECT_EQ(cloud::NSFileVersion::unresolvedConflictVersionsOfItemAtURL(url).size(), 1u);
    EXPECT_EQ(cloud::NSFileVersion::otherVersionsOfItemAtURL(url).size(), 2u);
    EXPECT_TRUE(unresolved[0]->removeAndReturnError(&error));
    EXPECT_FALSE(unresolved[0]->removeAndReturnError(&error)) << "already gone";
    EXPECT_EQ(cloud::NSFileVersion::otherVersionsOfItemAtURL(url).size(), 1u);
    EXPECT_EQ(sandbox.Read("iCloud/TEST.CONTAINER/data.dat"), "mine");
}

// Version names sync from other devices: numbers that do not fit are no versions, and the next version is
// numbered after the largest one that does.
TEST_F(CloudTest, VersionNamesWhoseNumbersDoNotFitAreNotVersions) {
    const std::string url = Container() + "/data.dat";
    sandbox.Write("iCloud/TEST.CONTAINER/data.dat", "mine");
    // The first number is too large for 64 bits. The second is the largest signed 64-bit value,
    // which would parse but leaves no number to follow it. The next two carry a letter and a sign.
    // That leaves 41.resolved as the one version here, and it is no unresolved conflict.
    for (const char* name : {"99999999999999999999.conflict", "9223372036854775807.conflict", "12a.conflict",
                             "-3.conflict", "41.resolved"}) {
        sandbox.Write(std::string("iCloud/TEST.CONTAINER/.versions/data.dat/") + name, "theirs");
    }
    EXPECT_TRUE(cloud::NSFileVersion::unresolvedConflictVersionsOfItemAtURL(url).empty());
    ASSERT_EQ(cloud::NSFileVersion::otherVersionsOfItemAtURL(url).size(), 1u);
    ASSERT_TRUE(cloud::NSFileVersion::addConflictVersionOfItemAtURL(url, "theirs 2"));
    const auto unresolved = cloud::NSFileVersion::unresolvedConflictVersionsOfItemAtURL(url);
    ASSERT_EQ(unresolved.size(), 1u);
    // A resolved version still occupies its number: the largest valid one is 41, so the new
    // version gets 41 + 1 = 42.
    EXPECT_EQ(std::filesystem::path(unresolved[0]->URL()).filename(), "42.conflict");
}

// A version's name is a file name: a name with a folder part is none, whatever its last part spells.
TEST_F(CloudTest, AVersionNameWithAFolderPartIsNoVersion) {
    // The number is the expected answer, with -1 for a name that is no version. Leading zeros are
    // accepted, so 007.conflict is 7.
    const struct {
        const char* name;
        long number;
    } cases[] = {
        {"6.resolved", 6}, {"007.conflict", 7}, {"/6.resolved", -1}, {"a/6.conflict", -1},
        {"6/7.conflict", -1}, {"./6.resolved", -1}, {"6.resolved/", -1}, {"", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cloud::NSFileVersion::versionNumberOfName(c.name), c.number) << c.name;
    }
}

TEST_F(CloudTest, AQueryGathersTheMatchingDocumentsAndPostsItsSteps) {
    sandbox.Write("iCloud/TEST.CONTAINER/B/b.dat", "12345");
    sandbox.Write("iCloud/TEST.CONTAINER/a.dat", "1");
    sandbox.Write("iCloud/TEST.CONTAINER/notes.", "12");
    // The folder in .versions is itself called a.dat and would match the pattern by its name; the
    // count of two below shows that it is not gathered.
    sandbox.Write("iCloud/TEST.CONTAINER/.versions/a.dat/0.conflict", "hidden");
    cloud::NSMetadataQuery query;
    std::vector<std::string> posted;
    query.addObserver([&posted](const cloud::NSNotification& note) { posted.push_back(note.name); });
    query.setPredicate(cloud::NSPredicate::predicateWithFormat("%K like %@", cloud::NSMetadataItemFSNameKey, "*.dat"));
    // The refused start must post nothing either, because posted is not cleared before the three
    // steps are compared.
    EXPECT_FALSE(query.startQuery()) << "no scope";
    query.setSearchScopes({cloud::NSMetadataQueryUbiquitousDocumentsScope});
    // Sorting goes by file name, not by path: a.dat comes before b.dat, although by bytes the path
    // B/b.dat would come before a.dat.
    query.setSortDescriptors({{cloud::NSMetadataItemFSNameKey, true}});
    ASSERT_TRUE(query.startQuery());
    EXPECT_THAT(posted, ElementsAre(cloud::NSMetadataQueryDidStartGatheringNotification,
                                    cloud::NSMetadataQueryGatheringProgressNotification,
                                    cloud::NSMetadataQueryDidFinishGatheringNotification));
    ASSERT_EQ(query.resultCount(), 2u);
    EXPECT_EQ(query.results()[0].fsName, "a.dat");
    // b.dat was written as "12345", hence five bytes.
    EXPECT_EQ(query.results()[1].fsSize, 5u);

    posted.clear();
    query.rescan();
    EXPECT_THAT(posted, ElementsAre()) << "nothing changed";
    // An empty file is a match like any other, and the changed result posts a single update
    // without the gathering steps.
    sandbox.Write("iCloud/TEST.CONTAINER/c.dat", "");
    query.rescan();
    EXPECT_THAT(posted, ElementsAre(cloud::NSMetadataQueryDidUpdateNotification));

    // A pattern has to cover the whole name, so "*." takes "notes." but not "a.dat". A star may
    // stand for nothing, which lets "*" match the empty name, a question mark takes one character,
    // and case counts.
    const struct {
        const char* name;
        const char* pattern;
        bool matches;
    } patterns[] = {{"notes.", "*.", true},    {"a.dat", "*.", false}, {"a.dat", "?.d*", true},
                    {"a.dat", "A.dat", false}, {"", "*", true},        {"ab", "a?c", false}};
    for (const auto& p : patterns) {
        const auto predicate =
            cloud::NSPredicate::predicateWithFormat("%K like %@", cloud::NSMetadataItemFSNameKey, p.pattern);
        EXPECT_EQ(predicate.evaluate({p.name, "", 0}), p.matches) << p.name << " " << p.pattern;
    }
}

TEST_F(CloudTest, TheKeyValueStoreKeepsItsValuesAcrossRunsAndReportsOtherDevicesChanges) {
    cloud::NSUbiquitousKeyValueStore& store = cloud::NSUbiquitousKeyValueStore::defaultStore();
    // The store may still hold what earlier code in the process put there; the reload makes it
    // start from this test's root.
    store.reload();
    // The value comes first and the key second.
    store.setObject("3", "level");
    // Key and value contain colons, digits and a blank on purpose. The file puts a length before
    // each text, so these would be stored as 8:odd:text and 7:a:b 12: and can be read back without
    // looking for a separator.
    store.setObject("a:b 12:", "odd:text");
    ASSERT_TRUE(store.synchronize());
    // Drops the values in memory and reads the file again, which stands for a new run of the
    // program.
    store.reload();
    EXPECT_EQ(store.objectForKey("level"), "3");
    EXPECT_EQ(store.objectForKey("odd:text"), "a:b 12:");
    EXPECT_EQ(store.objectForKey("absent"), std::nullopt);

    std::vector<std::string> changed;
    const int observer = store.addObserver([&changed](const cloud::NSNotification& note) {
        // The changed keys arrive as one text in parentheses, not as a list; at() throws if the
        // notification lacks the entry.
        changed.push_back(note.userInfo.at(cloud::NSUbiquitousKeyValueStoreChangedKeysKey));
    });
    store.receiveExternalChange({{"level", "4"}, {"name", "x"}});
    EXPECT_THAT(changed, ElementsAre("(level, name)"));
    EXPECT_EQ(store.objectForKey("level"), "4");
    store.removeObserver(observer);
    store.removeObjectForKey("level");
    // Three keys were held, level, odd:text and name, and level has just been removed.
    EXPECT_EQ(store.dictionaryRepresentation().size(), 2u);

    // The key reads whole as five bytes, but its value claims 99999 bytes where one is left, so
    // the pair is dropped and the store ends up empty.
    sandbox.Write("iCloud/.KeyValueStore", "5:level99999:x"); // a damaged file: what reads whole is kept
    store.reload();
    EXPECT_TRUE(store.dictionaryRepresentation().empty());
}

// A document, a conflict version and the key-value store each reach the disk whole: written beside the
// file, synced, renamed over it, and the folder synced after the rename.
TEST_F(CloudTest, WhatIsWrittenIsSyncedBeforeItReplacesTheFileAndTheFolderAfter) {
    // The recorded calls are compared as text, so the expected paths are canonical in case the
    // temporary folder lies behind a symbolic link. canonical() throws for a missing path;
    // Container() comes first because it creates the folder, and the root with it.
    const std::string container = std::filesystem::canonical(Container()).string();
    const std::string root = std::filesystem::canonical(sandbox.Root() / "iCloud").string();
    const std::string document = container + "/data.dat";
    // No version exists yet, so the first one is numbered 0.
    const std::string version = container + "/.versions/data.dat/0.conflict";
    const struct {
        const char* what;
        std::function<bool()> write;
        std::string file;
        std::string temporary;
        std::string content;
    } cases[] = {
        {"a document",
         [&] {
             auto saved = std::make_shared<TextDocument>(document);
             saved->contents = "the document";
             bool done = false;
             saved->saveToURL(document, cloud::UIDocument::SaveOperation::ForCreating, [&done](bool ok) { done = ok; });
             // The completion writes done through a reference to this local, so the wait comes
             // first and done is read only once the queue is idle.
             return cloud::DocumentQueue::shared().waitUntilIdle(10000) && done;
         },
         document, container + "/.data.dat.saving", "the document"},
        {"a conflict version",
         [&] { return cloud::NSFileVersion::addConflictVersionOfItemAtURL(document, "their document"); }, version,
         version + ".new", "their document"},
        {"the key-value store",
         [] {
             cloud::NSUbiquitousKeyValueStore& store = cloud::NSUbiquitousKeyValueStore::defaultStore();
             store.reload();
             store.setObject("3", "level");
             return store.synchronize();
         },
         root + "/.KeyValueStore", root + "/.KeyValueStore.new", "5:level1:3"},
    };
    for (const auto& c : cases) {
        // A new recording for each case, started before the write, so Calls() holds the calls of
        // that case alone.
        tests::FileSyncRecording recording;
        ASSERT_TRUE(c.write()) << c.what;
        const std::string folder = std::filesystem::path(c.file).parent_path().string();
        EXPECT_EQ(recording.Calls(),
                  (std::vector<std::string>{"fsync " + c.temporary, "rename " + c.temporary + " " + c.file,
                                            "fsync " + folder}))
            << c.what;
        EXPECT_EQ(sandbox.Read(std::filesystem::relative(c.file, std::filesystem::canonical(sandbox.Root())).string()),
                  c.content)
            << c.what;
        EXPECT_FALSE(std::filesystem::exists(c.temporary)) << c.what;
    }
}

} // namespace
