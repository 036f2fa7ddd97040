/*
 * Drives the texture manager through a null-driver device whose file system reads a per-test
 * sandbox. Tests write image files or ZIP archives there, or add textures directly, then check the
 * returned texture, its client-side texels, the manager's count and the captured log. A recurring
 * theme is reference counting: the manager holds one reference itself, so a test must keep its own
 * for as long as it needs the texture registered. The task fixture adds texture streaming, where a
 * placeholder stands in until the test runs the queue by hand.
 */
#include "vantor/video/CTextureManager.h"

#include "tests/bkf/FileStreamFixture.h"
#include "tests/support/QuietDevice.h"
#include "tests/vantor/CapturingLogSink.h"
#include "tests/vantor/video/ImageTestFiles.h"
#include "tests/vantor/video/TaskLoadingPolicy.h"
#include "tools/vantor/BmpFileWriter.h"
#include "tools/vantor/DdsFileWriter.h"
#include "tools/vantor/JpegFileWriter.h"
#include "tools/vantor/PngFileWriter.h"
#include "tools/vantor/PvrFileWriter.h"
#include "tools/vantor/TgaFileWriter.h"
#include "tools/vantor/ZipArchiveWriter.h"
#include "vantor/io/CFileSystem.h"
#include "vantor/task/CTaskQueue.h"
#include "vantor/task/CTaskRunner.h"
#include "vantor/video/CNullDriver.h"
#include "vantor/video/convertPixels.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace vantor;
using namespace vantor::video;
using tools::ZipArchiveWriter;
using vantor::testing::kBlue;
using vantor::testing::kGreen;
using vantor::testing::kRed;
using vantor::testing::kWhite;

// The four texels red, green / blue, white as a 2x2 PVR file of R8G8B8A8 pixels (pixel type 18).
std::string quadrantsPvr() {
    std::string data;
    for (const uint32_t color : {kRed, kGreen, kBlue, kWhite}) {
        data.append(reinterpret_cast<const char*>(&color), 4);
    }
    return tools::PvrFileWriter(2, 2, 18, data).write();
}

// Every format encodes the same four texels, red, green / blue, white, so one expected vector
// serves them all. A name that matches none of the branches yields the PNG file.
std::string quadrantsFile(const std::string& format) {
    if (format == "pvr") {
        return quadrantsPvr();
    }
    if (format == "dds") {
        std::string data;
        for (const uint32_t color : {kRed, kGreen, kBlue, kWhite}) {
            data.append(reinterpret_cast<const char*>(&color), 4);
        }
        // The PVR texel bytes are reused here, so the masks must describe that same word: red in
        // the lowest byte, then green, blue and alpha in the highest. Red is thus 0xFF0000FF when
        // opaque.
        tools::DdsFileWriter writer(2, 2, data);
        writer.pixelFormatFlags = 0x41;
        writer.bitCount = 32;
        writer.redMask = 0xFF;
        writer.greenMask = 0xFF00;
        writer.blueMask = 0xFF0000;
        writer.alphaMask = 0xFF000000;
        return writer.write();
    }
    if (format == "bmp") {
        // This writer is given colours with red in the high byte, 0xRRGGBB, the reverse of the
        // R8G8B8A8 words used above; the TGA values below add alpha on top, 0xAARRGGBB.
        return tools::BmpFileWriter(2, 2, 24, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}).write();
    }
    if (format == "tga") {
        return tools::TgaFileWriter(2, 2, 32, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}).write();
    }
    return tools::PngFileWriter(2, 2, 2, 8, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255}).write();
}

// Level 0 of the texture's client copy as R8G8B8A8 words; empty without a copy.
std::vector<uint32_t> texelsOf(const ITexture& texture) {
    // Sized before the copy is looked up, so both failures, no client data and a conversion that
    // is refused, return a fresh empty vector rather than zeroed texels that could pass for black.
    std::vector<uint32_t> texels(std::size_t{texture.getWidth()} * texture.getHeight());
    const uint8_t* data = texture.getLevelClientData(0);
    if (data == nullptr ||
        !convertPixels(texture.getPixelFormat(), data, static_cast<int32_t>(texture.getPitch(0)), EPF_R8G8B8A8,
                       texels.data(), 0, texture.getWidth(), texture.getHeight(), false)) {
        return {};
    }
    return texels;
}

// An engine device whose file system reads the test's sandbox, with a null driver.
class SandboxDevice : public tests::QuietDevice {
public:
    explicit SandboxDevice(bkf::Fs& fs) {
        m_fileSystem = new io::CFileSystem(fs);
        m_videoDriver = new CNullDriver(this, {64, 64});
    }
};

class CTextureManagerTest : public tests::FileStreamTest {
protected:
    // The base fixture goes first because the device is built on its fs. The manager is a plain
    // pointer got from the device's driver and holds no reference.
    void SetUp() override {
        FileStreamTest::SetUp();
        device = new SandboxDevice(fs);
        manager = device->getVideoDriver()->getTextureManager();
    }
    // Runs in the reverse order of SetUp: the borrowed manager pointer is cleared, then the device
    // is dropped while the file system it reads from still exists.
    void TearDown() override {
        manager = nullptr;
        device = nullptr;
        FileStreamTest::TearDown();
    }
    // Files land in the application folder of the sandbox, while tests ask for them by the bare
    // name, as in getTexture("sky.jpg").
    void write(const std::string& name, const std::string& bytes) { sandbox.Write("Vesk3.app/" + name, bytes); }
    void mount(const std::string& name, const ZipArchiveWriter& archive) {
        write(name, archive.write());
        // A failed ASSERT returns from this helper only; the calling test carries on and reports
        // its own failures as well.
        ASSERT_TRUE(device->getFileSystem()->addZipArchive(name.c_str(), true, true, 0));
    }
    // Needs the whole text and the level to match. Messages pile up over the test, so a match may
    // come from any earlier step; use texts that name the file or texture concerned.
    bool logged(const std::string& text, int level) const {
        for (const auto& message : sink->messages) {
            if (message.text == text && message.level == level) {
                return true;
            }
        }
        return false;
    }

    // Constructed with the fixture, before SetUp, so messages logged while the device is being
    // made are captured too.
    vantor::testing::ScopedCapturingLogSink sink;
    Ptr<SandboxDevice> device;
    CTextureManager* manager = nullptr;
};

TEST_F(CTextureManagerTest, TexturesLoadByNameFromAMountedArchiveInEveryLosslessFormat) {
    ZipArchiveWriter archive;
    for (const char* format : {"pvr", "dds", "bmp", "tga", "png"}) {
        archive.addDeflated(std::string("quadrants.") + format, quadrantsFile(format));
    }
    // All five files sit in one archive and none is written loose, so each load below has to go
    // through the mounted ZIP.
    mount("textures.zip", archive);
    for (const char* format : {"pvr", "dds", "bmp", "tga", "png"}) {
        SCOPED_TRACE(format);
        const std::string path = std::string("quadrants.") + format;
        Ptr<ITexture> texture = manager->getTexture(path.c_str());
        ASSERT_NE(texture, nullptr);
        EXPECT_STREQ(texture->getName().c_str(), path.c_str());
        EXPECT_EQ(texelsOf(*texture), (std::vector<uint32_t>{kRed, kGreen, kBlue, kWhite}));
        EXPECT_TRUE(texture->hasFlag(ITexture::EF_COMPLETE));
        EXPECT_TRUE(logged("Loaded texture: " + path, ELL_INFORMATION));
        // Compares pointers: the same object has to come back, not an equal copy. The reference in
        // texture keeps it registered between the two requests.
        EXPECT_EQ(manager->getTexture(path.c_str()), texture) << "a second request finds the registered texture";
    }
}

TEST_F(CTextureManagerTest, AJpegTextureKeepsItsColourWithinTheCodecsLoss) {
    std::vector<uint8_t> samples;
    for (int pixel = 0; pixel < 64; ++pixel) {
        // One flat colour over the whole 8x8 image leaves no edges, so the loss stays small enough
        // for a tolerance of 4 per channel.
        samples.insert(samples.end(), {40, 120, 220});
    }
    write("sky.jpg", tools::JpegFileWriter(8, 8, 3, samples).write());
    Ptr<ITexture> texture = manager->getTexture("sky.jpg");
    ASSERT_NE(texture, nullptr);
    const std::vector<uint32_t> texels = texelsOf(*texture);
    ASSERT_EQ(texels.size(), 64u);
    // Index 27 is column 3 of row 3 (3 * 8 + 3), an inner texel. The words are R8G8B8A8 with red
    // in the low byte, hence shifts of 0, 8 and 16.
    EXPECT_NEAR(static_cast<int>(texels[27] & 0xFF), 40, 4);
    EXPECT_NEAR(static_cast<int>((texels[27] >> 8) & 0xFF), 120, 4);
    EXPECT_NEAR(static_cast<int>((texels[27] >> 16) & 0xFF), 220, 4);
}

TEST_F(CTextureManagerTest, ContentGoesBeforeTheNameAndAMissingFileIsLogged) {
    // PVR bytes under a PNG name: loading succeeds only if the loader is picked by content.
    write("looks.png", quadrantsPvr());
    Ptr<ITexture> texture = manager->getTexture("looks.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelFormat(), EPF_R8G8B8A8) << "read by the PVR loader";

    EXPECT_EQ(manager->getTexture("absent.png"), nullptr);
    EXPECT_TRUE(sink->contains("Could not find texture file"));
    write("empty.png", "");
    EXPECT_EQ(manager->getTexture("empty.png"), nullptr);
    EXPECT_TRUE(sink->contains("Could not open texture file (empty or unreadable)"));
    // A file with bytes that no loader recognises gives two errors, one with the reason and one
    // for the failed request. Missing and empty files each have their own message above.
    write("noise.bin", "not an image at all");
    EXPECT_EQ(manager->getTexture("noise.bin"), nullptr);
    EXPECT_TRUE(logged("loading noise.bin: no available loader", ELL_ERROR));
    EXPECT_TRUE(logged("Could not load texture: noise.bin", ELL_ERROR));
}

TEST_F(CTextureManagerTest, ARegisteredNameOpensNoFileAndTakenNamesGetLetterSuffixes) {
    STextureDesc description;
    description.format = EPF_R8G8B8A8;
    description.width = 4;
    description.height = 4;
    std::vector<Ptr<ITexture>> textures;
    for (int index = 0; index < 32; ++index) {
        // With false as the last argument a taken name is not an error: a new texture is created
        // under a changed name. With true, as further down, the existing texture comes back and
        // created is false.
        CTextureManager::SAddResult added = manager->addTexture("tex", description, false);
        ASSERT_TRUE(added.created);
        // The references must be kept: a texture whose last outside reference goes leaves the
        // manager, which would free its name and break the suffix sequence.
        textures.push_back(added.texture);
    }
    // Suffixes count like spreadsheet columns, with no zero digit: 1 is A, 26 is Z, 27 is AA (1 *
    // 26 + 1) and 28 is AB. The 32 textures are enough to cross from one letter to two.
    const std::vector<std::pair<int, std::string>> names = {{0, "tex"},   {1, "texA"},   {2, "texB"},
                                                            {26, "texZ"}, {27, "texAA"}, {28, "texAB"}};
    for (const auto& [index, name] : names) {
        EXPECT_STREQ(textures[static_cast<std::size_t>(index)]->getName().c_str(), name.c_str());
    }
    EXPECT_EQ(manager->getTexture("nowhere.png", "texB"), textures[2]) << "found by name, no file opened";

    CTextureManager::SAddResult existing = manager->addTexture("tex", description, true);
    EXPECT_FALSE(existing.created);
    EXPECT_EQ(existing.texture, textures[0]);
    EXPECT_TRUE(logged("adding texture tex: name exists already", ELL_INFORMATION));
}

TEST_F(CTextureManagerTest, ATextureLeavesTheManagerWithItsLastOutsideReference) {
    STextureDesc description;
    description.format = EPF_R8G8B8A8;
    description.width = 2;
    description.height = 2;
    Ptr<ITexture> first = manager->addTexture("first", description, false).texture;
    Ptr<ITexture> second = manager->addTexture("second", description, false).texture;
    ASSERT_NE(second, nullptr);
    const uint16_t id = second->getId();
    EXPECT_EQ(id, 1);
    // The second argument forces removal. Without it a texture that someone else still holds stays
    // registered, so the count remains 2.
    EXPECT_FALSE(manager->removeTexture(id, false)) << "still held here";
    EXPECT_EQ(manager->getTextureCount(), 2);

    // Clearing the last outside reference is enough to unregister the texture; no call to the
    // manager is needed. Id 1 is then free and only id 0 is occupied, so the collection shrinks to
    // size 1.
    second = nullptr;
    EXPECT_EQ(manager->findTexture("second"), nullptr);
    EXPECT_EQ(manager->getCollection().getSize(), 1u) << "the entries end at the highest occupied id";
    Ptr<ITexture> third = manager->addTexture("third", description, false).texture;
    EXPECT_EQ(third->getId(), id) << "the freed id is handed out again";

    // Forced removal works although first is still held. The object lives on through that
    // reference, but without an id, since it belongs to no manager now.
    EXPECT_TRUE(manager->removeTexture(first->getId(), true));
    EXPECT_EQ(first->getId(), ITexture::kNoId);
    Ptr<ITexture> kept = third;
    // The result tells whether the texture left the manager. Three holders drop to two here, so it
    // stays; releasing third then leaves the manager alone, which lets go and returns the count to
    // 0.
    EXPECT_FALSE(releaseTextureReference(kept)) << "three holders: the manager, third and kept";
    EXPECT_TRUE(releaseTextureReference(third));
    EXPECT_EQ(manager->getTextureCount(), 0);
}

// Handing a texture back takes it out only when the manager holds the last reference.
TEST_F(CTextureManagerTest, ATextureIsHandedBackOnlyWhenTheManagerAloneHoldsIt) {
    STextureDesc description;
    description.format = EPF_R8G8B8A8;
    description.width = 2;
    description.height = 2;
    Ptr<ITexture> texture = manager->addTexture("held", description, false).texture;
    ASSERT_NE(texture, nullptr);
    EXPECT_FALSE(texture->releaseFromManager()) << "held here too";
    EXPECT_EQ(manager->getTextureCount(), 1);
    // Only the manager's reference left: the raw pointer stays valid while the manager keeps it.
    ITexture* raw = texture.get();
    // The extra reference must be taken before the Ptr is cleared. Otherwise clearing it would
    // drop the last outside reference, the manager would let the texture go and raw would dangle.
    raw->grab();
    texture = nullptr;
    EXPECT_EQ(manager->getTextureCount(), 1) << "the extra reference kept it";
    // A direct release only lowers the count and does not unregister the texture, unlike clearing
    // the Ptr. That leaves the state under test: still registered, with a count of 1.
    raw->release();
    ASSERT_EQ(raw->getReferenceCount(), 1);
    EXPECT_TRUE(raw->releaseFromManager());
    EXPECT_EQ(manager->getTextureCount(), 0);

    Ptr<ITexture> removed = manager->addTexture("removed", description, false).texture;
    ASSERT_TRUE(manager->removeTexture(removed->getId(), true));
    EXPECT_FALSE(removed->releaseFromManager()) << "in no manager";
}

TEST_F(CTextureManagerTest, TheNotFoundTextureIsAPinkTexelMadeSilently) {
    // SetUp may already have logged something, so silence is checked as an unchanged count, not as
    // an empty list.
    const std::size_t messages = sink->messages.size();
    ITexture* fallback = manager->getDefaultTexture(CTextureManager::EDT_NOT_FOUND, ETT_2D);
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->getName(), "vantor::texture-not-found-2d");
    // Read as R8G8B8A8 from the low byte: red 0xFF, green 0x00, blue 0x80, alpha 0xFF. The texture
    // for a failed bind, 0xFF37D737, is a green in the same order.
    EXPECT_EQ(texelsOf(*fallback), std::vector<uint32_t>{0xFF8000FF});
    EXPECT_EQ(fallback->getMinFilter(), ETFT_NEAREST);
    EXPECT_EQ(fallback->getMagFilter(), ETFT_NEAREST);
    EXPECT_EQ(manager->getDefaultTexture(CTextureManager::EDT_NOT_FOUND, ETT_2D), fallback);
    ITexture* failed = manager->getDefaultTexture(CTextureManager::EDT_BIND_FAILED, ETT_2D);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(texelsOf(*failed), std::vector<uint32_t>{0xFF37D737});
    EXPECT_EQ(sink->messages.size(), messages) << "made with the logger silenced";
    // Without force only textures held by nobody else are removed. The default slots hold
    // references of their own, so nothing goes and 0 is returned.
    EXPECT_EQ(manager->removeAllTextures(false), 0) << "the slots keep them";
}

TEST_F(CTextureManagerTest, TheColourKeyClearsMatchingTexelsAndMakesTheOthersOpaque) {
    // Uses EXPECT because the lambda returns a value, and a gtest ASSERT can only stand in a
    // function returning void.
    const auto make = [&](const char* name, E_PIXEL_FORMAT format) {
        Ptr<ITexture> texture = manager->addTexture(name, core::dimension2d<int>(2, 2), format, false).texture;
        EXPECT_NE(texture, nullptr);
        return texture;
    };
    Ptr<ITexture> short16 = make("key16", EPF_A1R5G5B5);
    auto* texels16 = static_cast<uint16_t*>(short16->lock(ITexture::kLockClientOnly, 0, 0));
    texels16[0] = 0x7C00; // red, no alpha
    texels16[1] = 0x001F; // blue
    short16->unlock();
    // The key is red, with the components given as red, green, blue, alpha. Alpha plays no part in
    // the match: 0x7C00 has its alpha bit clear, yet it equals the opaque key and becomes 0. Blue
    // does not match and gains the top bit, 0x001F to 0x801F.
    manager->makeColorKeyTexture(short16.get(), SColor(255, 0, 0, 255));
    const auto* after16 = reinterpret_cast<const uint16_t*>(short16->getLevelClientData(0));
    EXPECT_EQ(after16[0], 0);
    EXPECT_EQ(after16[1], 0x801F);

    Ptr<ITexture> word32 = make("key32", EPF_A8R8G8B8);
    auto* texels32 = static_cast<uint32_t*>(word32->lock(ITexture::kLockClientOnly, 0, 0));
    texels32[0] = 0x00FF0000; // green, alpha 0
    texels32[1] = 0x0000FF00; // red
    word32->unlock();
    // This overload takes the key from a texel of the texture itself, here column 1 of row 0,
    // which is texels32[1]. That texel is cleared. In these words alpha is the low byte, so the
    // other one goes from 0x00FF0000 to 0x00FF00FF.
    manager->makeColorKeyTexture(word32.get(), core::vector2d<int>(1, 0));
    const auto* after32 = reinterpret_cast<const uint32_t*>(word32->getLevelClientData(0));
    EXPECT_EQ(after32[0], 0x00FF00FFu);
    EXPECT_EQ(after32[1], 0u);

    // R5G6B5 has no alpha bits in which to store the result, so the call logs an error.
    Ptr<ITexture> other = make("key565", EPF_R5G6B5);
    manager->makeColorKeyTexture(other.get(), SColor(255, 0, 0, 255));
    EXPECT_TRUE(logged("Error: Unsupported texture color format for making color key channel.", ELL_ERROR));
}

TEST_F(CTextureManagerTest, ASplitArchiveJoinsItsColourAndAlphaTextures) {
    // Archives are looked into only with this flag set. It is added to the current flags so that
    // the others stay as they were.
    manager->setFlags(manager->getFlags() | CTextureManager::ETMF_EXAMINE_ARCHIVES);
    // Builds an archive whose SPLIT member marks it as split and holds the alpha channel number as
    // four raw bytes. The colour and alpha images are separate members next to it.
    const auto splitFile = [](uint32_t channel, bool withAlpha) {
        ZipArchiveWriter archive;
        archive.addStored("SPLIT", std::string(reinterpret_cast<const char*>(&channel), 4));
        archive.addDeflated("rgb.pvr", quadrantsPvr());
        if (withAlpha) {
            archive.addDeflated("alpha.pvr", quadrantsPvr());
        }
        return archive.write();
    };
    write("wall.tex", splitFile(2, true));
    Ptr<ITexture> wall = manager->getTexture("wall.tex");
    ASSERT_NE(wall, nullptr);
    ASSERT_NE(wall->getLinkedTexture(), nullptr);
    EXPECT_EQ(wall->getLinkedTexture()->getName(), "wall.tex-alpha");
    // The linked mode is the channel number from the SPLIT member, 2 here. Colour and alpha are
    // registered as two textures, which is why the count is 2.
    EXPECT_EQ(wall->getLinkedTextureMode(), 2u);
    EXPECT_TRUE(logged("Loaded texture: wall.tex/rgb.pvr", ELL_INFORMATION));
    EXPECT_TRUE(logged("Loaded texture: wall.tex/alpha.pvr", ELL_INFORMATION));
    EXPECT_EQ(manager->getTextureCount(), 2);
    // The test holds only the colour texture. Dropping it also ends its link to the alpha texture,
    // so both leave and the count goes from 2 to 0.
    wall = nullptr;
    EXPECT_EQ(manager->getTextureCount(), 0) << "the alpha part leaves with its colour texture";

    // Each broken archive fails at a different check: a channel number of 4, a missing alpha
    // image, and a SPLIT member of two bytes instead of four. None may leave a half-made texture
    // registered, which the final count of 0 confirms.
    write("bad.tex", splitFile(4, true));
    EXPECT_EQ(manager->getTexture("bad.tex"), nullptr);
    EXPECT_TRUE(logged("loading bad.tex: invalid alpha channel: 4", ELL_ERROR));
    write("half.tex", splitFile(1, false));
    EXPECT_EQ(manager->getTexture("half.tex"), nullptr);
    EXPECT_TRUE(logged("loading half.tex: incomplete split texture (no alpha)", ELL_ERROR));
    write("short.tex", ZipArchiveWriter().addStored("SPLIT", "ab").write());
    EXPECT_EQ(manager->getTexture("short.tex"), nullptr);
    EXPECT_TRUE(logged("loading short.tex: corrupt SPLIT file", ELL_ERROR));
    EXPECT_EQ(manager->getTextureCount(), 0);
}

TEST_F(CTextureManagerTest, AMultiArchiveLoadsTheMemberNamedLikeItself) {
    // The empty MULTI member is only a marker. Which image is loaded depends on the name of the
    // archive file, so the same bytes work as crate.pvr and fail as other.pvr.
    const std::string multi =
        ZipArchiveWriter().addStored("MULTI", "").addDeflated("crate.pvr", quadrantsPvr()).write();
    write("crate.pvr", multi);
    Ptr<ITexture> unexamined = manager->getTexture("crate.pvr");
    EXPECT_EQ(unexamined, nullptr) << "without the archive flag the ZIP file goes to the loaders as it is";

    // The failed request above registered nothing under this name, so the same path can be tried
    // again once the flag is set.
    manager->setFlags(manager->getFlags() | CTextureManager::ETMF_EXAMINE_ARCHIVES);
    Ptr<ITexture> crate = manager->getTexture("crate.pvr");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(texelsOf(*crate), (std::vector<uint32_t>{kRed, kGreen, kBlue, kWhite}));
    write("other.pvr", multi);
    EXPECT_EQ(manager->getTexture("other.pvr"), nullptr) << "no member of that name";
}

TEST_F(CTextureManagerTest, DeferredDataIsReadAtTheFirstBind) {
    // With this flag getTexture reads just the header, so format and size are known but there are
    // no texels. The load-at-bind bit records that the data is still owed, and bind() reads it and
    // clears the bit.
    manager->setFlags(manager->getFlags() | CTextureManager::ETMF_DEFERRED_DATA);
    write("late.pvr", quadrantsPvr());
    Ptr<ITexture> texture = manager->getTexture("late.pvr");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getClientData(), nullptr) << "the header only";
    EXPECT_TRUE(texture->hasDirtyBits(ITexture::EDB_LOAD_AT_BIND));
    texture->bind();
    EXPECT_FALSE(texture->hasDirtyBits(ITexture::EDB_LOAD_AT_BIND));
    EXPECT_EQ(texelsOf(*texture), (std::vector<uint32_t>{kRed, kGreen, kBlue, kWhite}));
    EXPECT_EQ(texture->getSourceFile(), nullptr) << "read in full: the file is let go";
}

TEST_F(CTextureManagerTest, AnImageTextureSharesNothingWithItsImageOnceMade) {
    Ptr<CImage> image(new CImage(EPF_R8G8B8A8, core::dimension2d<uint32_t>(2, 2)));
    auto* pixels = static_cast<uint32_t*>(image->getData());
    pixels[0] = kRed;
    pixels[1] = kGreen;
    pixels[2] = kBlue;
    pixels[3] = kWhite;
    Ptr<ITexture> texture = manager->addTextureFromImage("image", image, false).texture;
    ASSERT_NE(texture, nullptr);
    // Different addresses show that the texels were copied. Dropping the image before reading them
    // back then proves that the texture does not depend on its memory.
    EXPECT_NE(texture->getClientData(), image->getData());
    image = nullptr;
    EXPECT_EQ(texelsOf(*texture), (std::vector<uint32_t>{kRed, kGreen, kBlue, kWhite}));

    Ptr<CImage> pvrtc(new CImage(EPF_COMPRESSED_RGBA_PVRTC_4BPP, core::dimension2d<uint32_t>(8, 8)));
    // Linear layout is asked for on purpose: for a PVRTC image the request is overridden with the
    // swizzled layout and a warning, and the texture is still created.
    Ptr<ITexture> swizzled = manager->addTextureFromImage("pvrtc", pvrtc, false, ETL_LINEAR).texture;
    ASSERT_NE(swizzled, nullptr);
    EXPECT_EQ(swizzled->getLayout(), ETL_SWIZZLED);
    EXPECT_TRUE(logged("adding texture pvrtc: ignore layout override Linear (not supported when creating textures "
                       "from images in some PVRTC format)",
                       ELL_WARNING));
}

class CTextureManagerTaskTest : public CTextureManagerTest {
protected:
    void SetUp() override {
        CTextureManagerTest::SetUp();
        // Streaming depends on global state: the test's own thread is registered as the render
        // thread and the streaming level is raised from 0. TearDown sets the level back to 0 so
        // that later tests load directly.
        bkf::GetGlobals()->threadRegistry.SetRenderThread(pthread_self());
        setTextureStreamingLevel(1);
    }
    void TearDown() override {
        setTextureStreamingLevel(0);
        CTextureManagerTest::TearDown();
    }
};

TEST_F(CTextureManagerTaskTest, APlaceholderStandsInUntilTheQueuedTaskLoadsTheData) {
    manager->setPolicyHolder(std::make_unique<vantor::testing::TaskLoadingPolicy>(1u << 20));
    // Three levels of four-byte texels, each in its own colour: 4x4 red, 2x2 green, 1x1 blue. The
    // colour read back therefore tells which level was loaded.
    write("stone.pvr", vantor::testing::mipmappedPvrFile(kRed, kGreen, kBlue));
    Ptr<ITexture> stone = manager->getTexture("stone.pvr");
    ASSERT_NE(stone, nullptr);
    EXPECT_TRUE(logged("- TASK: creating loading task for texture: stone.pvr", ELL_TRACE));
    ASSERT_NE(stone->getPlaceholder(), nullptr);
    EXPECT_EQ(stone->getPlaceholder()->getWidth(), 2u) << "the two smallest levels of three";
    EXPECT_EQ(texelsOf(*stone->getPlaceholder()), std::vector<uint32_t>(4, kGreen));
    EXPECT_FALSE(stone->hasFlag(ITexture::EF_COMPLETE));

    // prepareTextureForBinding may replace the reference passed to it, so a copy is handed over
    // and stone keeps pointing at the real texture.
    Ptr<ITexture> bound = stone;
    manager->prepareTextureForBinding(bound);
    EXPECT_EQ(bound, stone->getPlaceholder()) << "bound in the texture's place";

    // The test drains the queue on its own thread, which lets the placeholder checks above see the
    // state before loading. The loop goes on until nothing is pending, as one run need not finish
    // everything.
    task::CTaskRunner runner(task::getTaskQueue(), nullptr);
    while (task::getTaskQueue().hasPending()) {
        runner.run(false);
    }
    EXPECT_TRUE(logged("- TASK: loading texture: stone.pvr", ELL_TRACE));
    EXPECT_TRUE(stone->hasFlag(ITexture::EF_COMPLETE));
    EXPECT_EQ(texelsOf(*stone), std::vector<uint32_t>(16, kRed));
    // bound still refers to the placeholder, so it has to be set again. This time the texture is
    // complete and comes back unchanged.
    bound = stone;
    manager->prepareTextureForBinding(bound);
    EXPECT_EQ(bound, stone);
}

TEST_F(CTextureManagerTaskTest, ATaskThatDoesNotFitTheBudgetLeavesTheTextureEmptyAndNotPending) {
    // Level 0 alone takes 4 * 4 * 4 = 64 bytes, so a budget of 16 cannot hold it.
    manager->setPolicyHolder(std::make_unique<vantor::testing::TaskLoadingPolicy>(16));
    write("stone.pvr", vantor::testing::mipmappedPvrFile(kRed, kGreen, kBlue));
    bkf::GetGlobals()->threadRegistry.SetRenderThread(pthread_t{}); // the task body runs in place
    Ptr<ITexture> stone = manager->getTexture("stone.pvr");
    ASSERT_NE(stone, nullptr);
    EXPECT_TRUE(logged("- TASK: not enough memory to load texture: stone.pvr", ELL_TRACE));
    // The pending bit has to be cleared on this path too, or the texture would look as if a load
    // were still on its way. It is still returned, without data and not complete.
    EXPECT_FALSE(stone->hasDirtyBits(ITexture::EDB_LOAD_PENDING));
    EXPECT_FALSE(stone->hasFlag(ITexture::EF_COMPLETE));
    EXPECT_EQ(stone->getClientData(), nullptr);
}

// The counterpart of the task tests: with neither a policy set nor streaming turned on, the same
// file loads at once, without placeholder or task, down to the single blue texel of level 2.
TEST_F(CTextureManagerTest, WithTheDefaultPolicyAMipmappedFileLoadsInFull) {
    write("stone.pvr", vantor::testing::mipmappedPvrFile(kRed, kGreen, kBlue));
    Ptr<ITexture> stone = manager->getTexture("stone.pvr");
    ASSERT_NE(stone, nullptr);
    EXPECT_EQ(stone->getPlaceholder(), nullptr);
    EXPECT_FALSE(sink->contains("- TASK: creating loading task for texture: stone.pvr"));
    EXPECT_EQ(stone->getMipCount(), 3);
    const auto* level2 = reinterpret_cast<const uint32_t*>(stone->getLevelClientData(2));
    ASSERT_NE(level2, nullptr);
    EXPECT_EQ(*level2, kBlue);
}

} // namespace
