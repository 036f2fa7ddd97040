// The scene database cache: loading once and sharing, names and variants, unloading, ZIP-packed
// databases, parent files, relative loads, refusals and the post-processing of a loaded file.
#include "vantor/collada/CResFileManager.h"

#include "vantor/collada/CColladaDatabase.h"
#include "vantor/collada/CResFile.h"

#include "tests/vantor/collada/DatabaseFixture.h"
#include "tools/bdae/CBdaeWriter.h"
#include "tools/bdae/SampleDatabase.h"
#include "tools/vantor/ZipArchiveWriter.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using namespace vantor::collada;
using tools::CBdaeWriter;
using vantor::Ptr;

// Adds two helpers that work as a pair: WithClip writes a database whose content is recognisable
// by one clip name, and FirstClip reads that name back. Tests use them to tell which of several
// files was really loaded.
class CResFileManagerTest : public tests::DatabaseTest {
protected:
    // A database whose clip table holds one clip of that name.
    static std::string WithClip(const char* clip, const std::string& parent = "") {
        CBdaeWriter writer;
        writer.setParentName(parent);
        const auto clips = writer.addTable<SAnimationClip>(1);
        writer.set(clips[0], SAnimationClip::name, clip);
        // The table only becomes reachable once the root refers to it, so this step belongs after
        // the table has been added.
        writer.set(writer.root(), SResRoot::clips, clips);
        return writer.write();
    }
    // The text lies in the file's image, so the result is valid only while the file is held. The
    // file must have at least one clip.
    static const char* FirstClip(const Ptr<CResFile>& file) {
        return file->getRoot().get(SResRoot::clips)[0].get(SAnimationClip::name);
    }
};

// Sharing is shown by comparing pointers: two names that normalise to the same path must give the
// same object.
TEST_F(CResFileManagerTest, AFileLoadsOnceAndIsSharedUnderEveryNameThatNormalisesToIt) {
    WriteData("a.bdae", WithClip("first"));
    const Ptr<CResFile> file = Load("a.bdae");
    ASSERT_NE(file, nullptr);
    EXPECT_STREQ(FirstClip(file), "first");
    EXPECT_TRUE(file->isPostProcessed());
    // The file changes on disk: a second load must not read it again.
    WriteData("a.bdae", WithClip("second"));
    // Had the file been read again, this would be a new object whose clip is "second".
    EXPECT_EQ(Load("./a.bdae"), file);
    // The directory part cancels out, and variant 0 names the entry that the first load made.
    EXPECT_EQ(Load("dir/../a.bdae", 0), file);
    EXPECT_EQ(cache->find("a.bdae", -1), file);
    EXPECT_EQ(cache->load("a.bdae", true, -1), nullptr); // skip: not even a look
}

// Name and variant together identify an entry, so one file on disk can be in the cache twice.
TEST_F(CResFileManagerTest, VariantsAreSeparateEntriesAndVariantMinusOneTriesZeroThenOne) {
    WriteData("a.bdae", WithClip("a"));
    const Ptr<CResFile> one = Load("a.bdae", 1);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(cache->find("a.bdae", 0), nullptr);
    // Variant 0 is not there yet, so -1 falls through to the entry stored as 1.
    EXPECT_EQ(Load("a.bdae", -1), one);
    const Ptr<CResFile> zero = Load("a.bdae", 0);
    EXPECT_NE(zero, one);
    // With both present, 0 wins because it is tried first.
    EXPECT_EQ(Load("a.bdae", -1), zero);
    // A file loaded with variant -1 is stored as 0.
    WriteData("b.bdae", WithClip("b"));
    const Ptr<CResFile> b = Load("b.bdae", -1);
    EXPECT_EQ(cache->find("b.bdae", 0), b);
    EXPECT_EQ(cache->find("b.bdae", 1), nullptr);
}

// Walks through the possible answers in order; each step depends on the cache state left by the
// one before.
TEST_F(CResFileManagerTest, UnloadAnswersWhetherItRemovedTheFileAndForcedFilesLiveOnWithTheirHolders) {
    WriteData("a.bdae", WithClip("a"));
    EXPECT_EQ(cache->unload("a.bdae", false, -1), ERFU_NOT_FOUND);
    Ptr<CResFile> file = Load("a.bdae");
    // The local pointer still holds the file, so an unload that is not forced leaves it in the
    // cache.
    EXPECT_EQ(cache->unload("a.bdae", false, -1), ERFU_KEPT_IN_USE);
    EXPECT_EQ(cache->unloadByRoot(file->getRoot(), false), ERFU_KEPT_IN_USE);
    // Forcing removes the cache entry only. The holder's reference keeps the image alive, which is
    // why the name can still be read on the next line.
    EXPECT_EQ(cache->unload("a.bdae", true, -1), ERFU_REMOVED_IN_USE);
    EXPECT_STREQ(FirstClip(file), "a");
    // The root is still readable but no longer belongs to a cached file, so the lookup by root
    // finds nothing.
    EXPECT_EQ(cache->unloadByRoot(file->getRoot(), false), ERFU_NOT_FOUND);
    // The old file is still held here, so its address cannot be reused and a different pointer
    // really means a new object.
    EXPECT_NE(Load("a.bdae"), file); // loaded anew
    file = nullptr;
    // The newly loaded file has no holder besides the cache, so this time it goes without force.
    EXPECT_EQ(cache->unload("a.bdae", false, 0), ERFU_REMOVED);
    EXPECT_EQ(cache->find("a.bdae", -1), nullptr);
}

TEST_F(CResFileManagerTest, UnloadUnusedRemovesFilesOnlyTheCacheHoldsAndTheParentsTheyLeave) {
    WriteData("parent.bdae", WithClip("p"));
    WriteData("child.bdae", WithClip("c", "parent.bdae"));
    WriteData("other.bdae", WithClip("o"));
    Ptr<CResFile> child = Load("child.bdae");
    ASSERT_NE(child, nullptr);
    ASSERT_NE(child->getParent(), nullptr);
    Ptr<CResFile> other = Load("other.bdae");
    // The child holds its parent, so neither goes while the child is held.
    EXPECT_EQ(cache->unloadUnused(), 0);
    EXPECT_NE(cache->find("parent.bdae", -1), nullptr);
    child = nullptr;
    // Counts the child and then the parent, which becomes unused only once the child is gone. A
    // single pass that did not look again could leave the parent behind.
    EXPECT_EQ(cache->unloadUnused(), 2);
    EXPECT_EQ(cache->find("parent.bdae", -1), nullptr);
    EXPECT_EQ(cache->find("other.bdae", -1), other);
}

TEST_F(CResFileManagerTest, AChildPointsIntoItsParentsImage) {
    CBdaeWriter parent;
    // Gives the parent's offsets the bit that marks the parent slot. The child stores such an
    // offset unchanged, and the bit tells it apart from an offset into the child's own image.
    parent.setBase(kResParentSlotBit);
    const auto clips = parent.addTable<SAnimationClip>(2);
    parent.set(clips[0], SAnimationClip::name, "shared-walk");
    parent.set(clips[1], SAnimationClip::name, "shared-run");
    parent.set(clips[1], SAnimationClip::end, 700);
    WriteData("parent.bdae", parent.write());

    CBdaeWriter child;
    child.setParentName("parent.bdae");
    // Makes the child's clip table two entries long and starts it at the parent's first clip, so
    // the child holds no clips of its own.
    child.setForeign(child.root(), SResRoot::clips, 2, parent.storedOffset(clips[0]));
    const std::string childBytes = child.write();
    WriteData("child.bdae", childBytes);

    const Ptr<CResFile> file = Load("child.bdae");
    ASSERT_NE(file, nullptr);
    const TResRef<SAnimationClip> run = file->getRoot().get(SResRoot::clips)[1];
    EXPECT_STREQ(run.get(SAnimationClip::name), "shared-run");
    EXPECT_EQ(run.get(SAnimationClip::end), 700);
    // Comparing image addresses proves that the clip is read in place from the parent and was not
    // copied into the child.
    EXPECT_EQ(run.image(), &cache->find("parent.bdae", -1)->getImage());
    // A parent file is never post-processed.
    EXPECT_FALSE(file->getParent()->isPostProcessed());

    // Without its parent the child cannot be used.
    WriteData("orphan.bdae", childBytes);
    // Emptying the file on disk is only half of it: the cached parent also has to go, or the
    // orphan would still find it. The unload must be forced because the first child is still
    // holding the parent.
    sandbox.Write("Vesk3.app/parent.bdae", "");
    cache->unload("parent.bdae", true, -1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(Load("orphan.bdae"), nullptr);
    testing::internal::GetCapturedStdout();
    // The count of 1 also rules out the same refusal being logged twice.
    EXPECT_EQ(CountLogged("Scene database \"orphan.bdae\" refused: " +
                          std::string(describeResImageError(EResImageError::TargetInMissingParent))),
              1);
}

// Cutting the link that closes the loop avoids endless loading as well as files that keep each
// other alive through their parent pointers.
TEST_F(CResFileManagerTest, ParentChainsThatLeadBackAreCutAndLoadingGoesOn) {
    WriteData("self.bdae", WithClip("self", "self.bdae"));
    WriteData("ping.bdae", WithClip("ping", "pong.bdae"));
    WriteData("pong.bdae", WithClip("pong", "ping.bdae"));
    const Ptr<CResFile> self = Load("self.bdae");
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->getParent(), nullptr);
    const Ptr<CResFile> ping = Load("ping.bdae");
    ASSERT_NE(ping, nullptr);
    ASSERT_NE(ping->getParent(), nullptr);
    EXPECT_STREQ(FirstClip(ping->getParent()), "pong");
    // Ping refers to pong, and pong's link back to ping is the one that is dropped.
    EXPECT_EQ(ping->getParent()->getParent(), nullptr);
    // One message for the file that names itself and one for the pair.
    EXPECT_EQ(CountLogged("leads back to itself"), 2);
}

TEST_F(CResFileManagerTest, AMissingOrRefusedFileIsReportedAndNotCached) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(Load("missing.bdae"), nullptr);
    const std::string printed = testing::internal::GetCapturedStdout();
    // A missing file is announced on standard output, which is why the output is captured; a
    // refused file goes to the log instead.
    EXPECT_NE(printed.find("- Error - File not found   -\nmissing.bdae\n----------------------------\n"),
              std::string::npos);

    // Long enough to hold a header, so the refusal comes from the magic and not from the size.
    WriteData("text.bdae", "not a database at all, but long enough for a header............");
    EXPECT_EQ(Load("text.bdae"), nullptr);
    EXPECT_TRUE(Logged("Scene database \"text.bdae\" refused: not a scene database (no \"BRES\" magic)", 3));
    // A refusal leaves no entry behind, so a later load would try the file again.
    EXPECT_EQ(cache->find("text.bdae", -1), nullptr);
}

TEST_F(CResFileManagerTest, AZipPackedDatabaseOpensItsNotQuantizedMemberFirst) {
    // Switched off so that a plain file read along the way cannot end the archive lookup for the
    // loads below.
    cache->setStopZipLookupAfterPlainFile(false);
    // The quantized member comes first in the archive and the other one still wins, so the choice
    // goes by member name and not by position.
    WriteData("both.bdae", tools::ZipArchiveWriter()
                               .addDeflated("little_endian_quantized.bdae", WithClip("quantized"))
                               .addStored("little_endian_not_quantized.bdae", WithClip("full"))
                               .write());
    // Tests two things at once: member names match regardless of case, and the quantized member
    // serves when the other is absent.
    WriteData("quantized.bdae",
              tools::ZipArchiveWriter().addDeflated("LITTLE_ENDIAN_QUANTIZED.BDAE", WithClip("quantized")).write());
    // A valid database under an unknown member name does not count, and the load reports the outer
    // name as not found.
    WriteData("neither.bdae", tools::ZipArchiveWriter().addStored("other.bdae", WithClip("other")).write());
    EXPECT_STREQ(FirstClip(Load("both.bdae")), "full");
    EXPECT_STREQ(FirstClip(Load("quantized.bdae")), "quantized");
    testing::internal::CaptureStdout();
    EXPECT_EQ(Load("neither.bdae"), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("- Error - File not found   -\nneither.bdae\n"),
              std::string::npos);
    EXPECT_TRUE(cache->detectsArchives());
}

TEST_F(CResFileManagerTest, WithStopAfterAPlainFileTheFirstPlainFileEndsTheZipLookup) {
    // On from the start, which is why the previous test has to switch it off.
    ASSERT_TRUE(cache->stopsZipLookupAfterPlainFile());
    WriteData("packed.bdae",
              tools::ZipArchiveWriter().addStored("little_endian_not_quantized.bdae", WithClip("z")).write());
    WriteData("plain.bdae", WithClip("plain"));
    // The order matters: this plain load is what turns archive detection off for the load after
    // it.
    EXPECT_NE(Load("plain.bdae"), nullptr);
    EXPECT_FALSE(cache->detectsArchives());
    // The archive does contain a usable database, but its bytes are now taken as the image itself
    // and refused.
    EXPECT_EQ(Load("packed.bdae"), nullptr); // read as it stands: not an image
}

TEST_F(CResFileManagerTest, ARelativeLoadFindsTheNameNextToTheReferencingDatabase) {
    WriteData("models/hero.bdae", WithClip("hero"));
    // Two files share the short name with different clips, so the clip shows which directory was
    // searched first.
    WriteData("models/gear.bdae", WithClip("models' gear"));
    WriteData("gear.bdae", WithClip("top gear"));
    const CColladaDatabase hero("models/hero.bdae");
    ASSERT_NE(hero.getFile(), nullptr);
    // The first argument supplies the directory: "gear.bdae" is looked up beside
    // "models/hero.bdae" before the top level.
    const CColladaDatabase gear(hero, "gear.bdae");
    ASSERT_NE(gear.getFile(), nullptr);
    EXPECT_STREQ(FirstClip(gear.getFile()), "models' gear");
    // The directory was mounted for that call only.
    EXPECT_FALSE(device->getFileSystem()->removeArchive("models/"));
}

TEST_F(CResFileManagerTest, TwoThreadsLoadingOneFileShareOneImage) {
    WriteData("shared.bdae", tools::WriteSampleDatabase(""));
    // Sized before the threads start, so the references they take stay valid. Each thread writes
    // to a slot of its own, which needs no lock.
    std::vector<Ptr<CResFile>> loaded(2);
    std::vector<std::thread> loaders;
    for (Ptr<CResFile>& slot : loaded) {
        loaders.emplace_back([this, &slot] { slot = Load("shared.bdae"); });
    }
    // Both threads must have finished before the slots are read, since nothing else synchronises
    // them with this thread.
    for (std::thread& loader : loaders) {
        loader.join();
    }
    ASSERT_NE(loaded[0], nullptr);
    EXPECT_EQ(loaded[0], loaded[1]);
    // Two slots and the cache. A higher count would mean a leaked reference from the race.
    EXPECT_EQ(loaded[0]->getReferenceCount(), 3);
}

// --- Post-processing ---

TEST_F(CResFileManagerTest, AnotherVersionIsReportedInFiveLinesAndTheFileIsUsed) {
    CBdaeWriter writer;
    // Only the version differs from what is expected, so the messages below come from the version
    // check alone.
    writer.set(writer.root(), SResRoot::version, "0,0,0,700");
    WriteData("old.bdae", writer.write());
    ASSERT_NE(Load("old.bdae"), nullptr);
    const std::vector<std::string> lines = {"- Error - Collada binary version check failed -----",
                                            "- Expected versions : 0,0,0,844", "old.bdae", "0,0,0,700",
                                            "- The file will be loaded                         -"};
    // Stops here if the count is wrong, because the loop indexes the log by position.
    ASSERT_EQ(log->messages.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(log->messages[i].text, lines[i]);
        // Level 2, while refusals and bad indices are logged at 3: the file is still used.
        EXPECT_EQ(log->messages[i].level, 2);
    }
}

TEST_F(CResFileManagerTest, AFileWithATrailingSectionKeepsTheNameToStreamFrom) {
    CBdaeWriter writer;
    // The content does not matter, only that there is something behind the image.
    writer.setTrailingSection(std::string(64, '\x5A'));
    WriteData("streamed.bdae", writer.write());
    WriteData("plain.bdae", CBdaeWriter().write());
    const Ptr<CResFile> streamed = Load("streamed.bdae");
    ASSERT_NE(streamed, nullptr);
    EXPECT_STREQ(streamed->getStreamFileName(), "streamed.bdae");
    // Without a trailing section there is nothing to stream, and callers get null instead of a
    // name.
    EXPECT_EQ(Load("plain.bdae")->getStreamFileName(), nullptr);
}

TEST_F(CResFileManagerTest, ExternalEffectFilesAreLoadedHeldAndUnloadedWithTheirUser) {
    WriteData("scene.bdae", tools::WriteSampleDatabase("effects.bdae"));
    WriteData("effects.bdae", tools::WriteSampleEffects());
    {
        // The block ends the life of the databases, which is what triggers the unloading checked
        // after it.
        const CColladaDatabase scene("scene.bdae");
        ASSERT_NE(scene.getFile(), nullptr);
        const TResRef<SEffect> glow = scene.getMaterialEffect(scene.findMaterial("glowing"));
        ASSERT_TRUE(glow);
        EXPECT_STREQ(glow.get(SEffect::id), "glow");
        ASSERT_EQ(scene.getFile()->getDependencies().size(), 1u);
        // The effect is read in place from the dependency's image, so the scene file has to hold
        // that file for as long as the effect is used.
        EXPECT_EQ(glow.image(), &scene.getFile()->getDependencies()[0]->getImage());
        // Its sampler resolved against its own file's images.
        const TResRef<SInt32Value> halo = glow.get(SEffect::programmableParameters)[0].get(SEffectParameter::values);
        const CColladaDatabase effects("effects.bdae");
        // The sampler stores an index, which has a meaning only in the image table of the file it
        // came from. That is why the effects file is opened as a database of its own.
        EXPECT_STREQ(effects.getSamplerImage(halo).get(SImage::id), "halo");
    }
    // No unload is called here: destroying the last database drops the scene file, and the effects
    // file it held goes with it.
    EXPECT_EQ(cache->find("scene.bdae", -1), nullptr);
    EXPECT_EQ(cache->find("effects.bdae", -1), nullptr);
}

TEST_F(CResFileManagerTest, AMissingExternalEffectFileIsLoggedAndTheMaterialHasNoEffect) {
    WriteData("scene.bdae", tools::WriteSampleDatabase("nowhere.bdae"));
    testing::internal::CaptureStdout();
    const CColladaDatabase scene("scene.bdae");
    testing::internal::GetCapturedStdout();
    ASSERT_NE(scene.getFile(), nullptr);
    // The scene itself still loads; only the effect comes back empty, so callers have to test it
    // before use.
    EXPECT_FALSE(scene.getMaterialEffect(scene.findMaterial("glowing")));
    EXPECT_TRUE(Logged("File : [nowhere.bdae] not found", 3));
    // A file naming itself as its effect file takes the effect from itself.
    CBdaeWriter writer;
    const auto effects = writer.addTable<SEffect>(1);
    writer.set(effects[0], SEffect::id, "own");
    writer.set(writer.root(), SResRoot::effects, effects);
    const auto materials = writer.addTable<SMaterial>(1);
    writer.set(materials[0], SMaterial::id, "m");
    // The leading "./" means the name has to be normalised before it can be recognised as the
    // file's own.
    writer.set(materials[0], SMaterial::externalEffectFile, "./itself.bdae");
    writer.set(materials[0], SMaterial::effectReference, "#own");
    // The index is -1, so the effect has to be found through the "#own" reference.
    writer.set(materials[0], SMaterial::effectIndex, -1);
    writer.set(writer.root(), SResRoot::materials, materials);
    WriteData("itself.bdae", writer.write());
    const CColladaDatabase itself("itself.bdae");
    EXPECT_STREQ(itself.getMaterialEffect(itself.findMaterial("m")).get(SEffect::id), "own");
    // Listing itself would give the file a counted reference to itself, and it could then never
    // become unused.
    EXPECT_TRUE(itself.getFile()->getDependencies().empty());
}

// Each table is kept small so that the first index past its end is easy to see, and a valid index
// stands next to the bad ones to show that lookups still work.
TEST_F(CResFileManagerTest, IndicesOutsideTheirTablesResolveToNothingAndAreLogged) {
    CBdaeWriter writer;
    const auto root = writer.root();
    writer.set(root, SResRoot::images, writer.addTable<SImage>(1));
    writer.set(root, SResRoot::effects, writer.addTable<SEffect>(1));
    writer.set(root, SResRoot::geometries, writer.addTable<SGeometry>(2));
    const auto materials = writer.addTable<SMaterial>(3);
    // Against a table of one effect, 1 is just past the end, -2 is below the start and 0 is the
    // only valid index.
    const int32_t indices[] = {1, -2, 0};
    for (int32_t i = 0; i < 3; ++i) {
        writer.set(materials[i], SMaterial::effectIndex, indices[i]);
    }
    const auto parameters = writer.addTable<SMaterialParameter>(2);
    const auto image1 = writer.add<SInt32Value>();
    writer.set(image1, SInt32Value::value, 1);
    const auto noImage = writer.add<SInt32Value>();
    writer.set(noImage, SInt32Value::value, -1);
    writer.set(parameters[0], SMaterialParameter::valueType, 13);
    writer.set(parameters[0], SMaterialParameter::values, image1);
    writer.set(parameters[1], SMaterialParameter::valueType, 16);
    writer.set(parameters[1], SMaterialParameter::values, noImage);
    writer.set(materials[2], SMaterial::parameters, parameters);
    writer.set(root, SResRoot::materials, materials);
    const auto morph = writer.add<SMorph>();
    const auto targets = writer.addTable<SInt32Value>(2);
    // With two geometries the valid indices are 0 and 1, so the first target fails and the second
    // resolves.
    writer.set(targets[0], SInt32Value::value, 2);
    writer.set(targets[1], SInt32Value::value, 1);
    writer.set(morph, SMorph::targets, targets);
    const auto controllers = writer.addTable<SController>(1);
    writer.set(controllers[0], SController::kind, kMorphController);
    writer.set(controllers[0], SController::data, morph);
    writer.set(root, SResRoot::controllers, controllers);
    WriteData("bad.bdae", writer.write());

    const CColladaDatabase database("bad.bdae");
    // Bad indices do not make the file unusable; only the lookups that depend on them come back
    // empty.
    ASSERT_NE(database.getFile(), nullptr);
    const TResTableRef<SMaterial> loaded = database.getRoot().get(SResRoot::materials);
    EXPECT_FALSE(database.getMaterialEffect(loaded[0])); // index equal to the count
    EXPECT_FALSE(database.getMaterialEffect(loaded[1]));
    EXPECT_TRUE(database.getMaterialEffect(loaded[2]));
    const TResTableRef<SMaterialParameter> samplers = loaded[2].get(SMaterial::parameters);
    EXPECT_FALSE(database.getSamplerImage(samplers[0].get(SMaterialParameter::values)));
    // The second sampler stores -1, which also resolves to nothing.
    EXPECT_FALSE(database.getSamplerImage(samplers[1].get(SMaterialParameter::values)));
    // The controller's data has no type of its own. Reading it as SMorph is valid here because the
    // kind written above is kMorphController.
    const TResRef<SMorph> loadedMorph =
        database.getRoot().get(SResRoot::controllers)[0].get(SController::data).as<SMorph>();
    EXPECT_FALSE(database.getMorphTarget(loadedMorph, 0)); // index equal to the count
    EXPECT_TRUE(database.getMorphTarget(loadedMorph, 1));
    // The range in the message ends at the count less one: one effect gives "0 to 0", two
    // geometries give "0 to 1".
    EXPECT_TRUE(Logged("database bad.bdae: effect index 1 is outside 0 to 0", 3));
    EXPECT_TRUE(Logged("database bad.bdae: effect index -2 is outside 0 to 0", 3));
    EXPECT_TRUE(Logged("database bad.bdae: image index 1 is outside 0 to 0", 3));
    EXPECT_TRUE(Logged("database bad.bdae: morph target geometry index 2 is outside 0 to 1", 3));
}

} // namespace
