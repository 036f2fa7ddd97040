/*
 * Tests textures and texture views on a null driver whose capabilities can be switched. A
 * description decides level count, sizes and starting sampling state; the setters then adjust what
 * the texture or the device cannot do, and the client copy holds the texels that locks hand out.
 * Views are checked for sharing that state with their parent and for keeping it alive. Most
 * textures are built directly, without the texture manager; the last test registers one to see
 * when the manager lets it go.
 */
#include "vantor/video/ITexture.h"

#include "tests/vantor/CapturingLogSink.h"
#include "vantor/io/CAttributes.h"
#include "vantor/video/CNullDriver.h"
#include "vantor/video/CTextureManager.h"
#include "vantor/video/CTextureView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace vantor;
using namespace vantor::video;

// A device-less driver whose capabilities a test chooses (the null driver itself has only 2D textures).
class CapableDriver : public CNullDriver {
public:
    CapableDriver() : CNullDriver(nullptr, {4, 4}) {}
    // Textures of a test share this driver. A change affects later calls and leaves the state
    // already stored in a texture as it is.
    void setCapability(int bit, bool on) { m_capabilities.set(static_cast<std::size_t>(bit), on); }
};

// These are bit positions in the driver's capability set, so they have to follow its numbering.
constexpr int kMipmapGeneration = 2;
constexpr int kAnySizeRepeat = 7;
constexpr int kMirroredRepeat = 8;

class ITextureTest : public ::testing::Test {
protected:
    Ptr<ITexture> make(uint32_t width, uint32_t height, bool mipmaps = false, E_TEXTURE_TYPE type = ETT_2D,
                       E_PIXEL_FORMAT format = EPF_R8G8B8A8) {
        STextureDesc description;
        description.type = type;
        description.format = format;
        description.width = width;
        description.height = height;
        description.hasMipmaps = mipmaps;
        // Built without the texture manager, so the texture has no id until a test sets one.
        return Ptr<ITexture>(new CNullDriver::CTexture("t", driver.get(), description));
    }
    bool logged(const std::string& text) const { return sink->contains(text); }

    vantor::testing::ScopedCapturingLogSink sink;
    // Declared after the sink, so the driver is destroyed first, while the sink still exists.
    Ptr<CapableDriver> driver{new CapableDriver};
};

TEST_F(ITextureTest, ANewTextureTakesItsLevelsAndSamplingFromItsDescription) {
    const Ptr<ITexture> chain = make(256, 256, true);
    // Halving 256 down to 1 gives 9 levels, numbered 0 to 8. That is why the largest LOD is 8 and
    // level 8 is a single texel of 4 bytes.
    EXPECT_EQ(chain->getMipCount(), 9);
    EXPECT_EQ(chain->getMinFilter(), ETFT_LINEAR_MIPMAP_NEAREST);
    EXPECT_EQ(chain->getMaxLOD(), 8.0f);
    EXPECT_EQ(chain->getLevelSize(8), 4u);
    EXPECT_EQ(chain->getLevelsSize(), 4u * (65536 + 16384 + 4096 + 1024 + 256 + 64 + 16 + 4 + 1));
    EXPECT_EQ(chain->getWrap(0), ETW_REPEAT);
    EXPECT_EQ(chain->getDirtyBits(), 0x3FFA);
    EXPECT_TRUE(chain->isLevelDirty(0, 8));
    EXPECT_EQ(chain->getId(), ITexture::kNoId);

    const Ptr<ITexture> single = make(256, 128);
    EXPECT_EQ(single->getMipCount(), 1);
    EXPECT_EQ(single->getMinFilter(), ETFT_LINEAR);
    EXPECT_EQ(single->getMagFilter(), ETFT_LINEAR);
    EXPECT_EQ(single->getTextureDesc().hasMipmaps, false);
    // A row is 256 texels of 4 bytes, and a slice is 128 such rows.
    EXPECT_EQ(single->getRowPitch(), 1024u);
    EXPECT_EQ(single->getSlicePitch(), 1024u * 128);
}

TEST_F(ITextureTest, SettersChangeOnlyWhatTheyMayAndMarkItDirty) {
    const Ptr<ITexture> texture = make(16, 16);
    texture->setMinFilter(ETFT_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(texture->getMinFilter(), ETFT_LINEAR) << "one level: no mipmap filter";
    texture->setMinFilter(ETFT_NEAREST);
    EXPECT_EQ(texture->getMinFilter(), ETFT_NEAREST);
    texture->setAnisotropy(0.25f);
    EXPECT_EQ(texture->getAnisotropy(), 1.0f);
    // NaN compares false with everything, so a plain test for values below 1 would let it through;
    // the setter still has to leave 1.
    texture->setAnisotropy(std::nanf(""));
    EXPECT_EQ(texture->getAnisotropy(), 1.0f);
    texture->setAnisotropy(4.0f);
    EXPECT_EQ(texture->getAnisotropy(), 4.0f);
    EXPECT_TRUE(texture->hasDirtyBits(ITexture::EDB_ANISOTROPY | ITexture::EDB_MIN_FILTER));

    const Ptr<ITexture> copy = make(16, 16);
    copy->setWrap(1, ETW_CLAMP);
    copy->copySamplingState(*texture);
    EXPECT_EQ(copy->getMinFilter(), ETFT_NEAREST);
    EXPECT_EQ(copy->getAnisotropy(), 4.0f);
    // The copy takes over the whole sampling state: its own clamp gives way to the repeat that the
    // source never changed.
    EXPECT_EQ(copy->getWrap(1), ETW_REPEAT);
}

// Repeating needs a power-of-two size unless the device repeats any size; mirroring needs the device's mirror.
TEST_F(ITextureTest, WrapModesTheDeviceCannotSampleAreRefused) {
    // A width of 100 is no power of two, so the starting repeat is already refused while the
    // texture is built, and that is logged.
    const Ptr<ITexture> odd = make(100, 64);
    EXPECT_EQ(odd->getWrap(0), ETW_CLAMP_TO_EDGE);
    EXPECT_TRUE(logged("set wrap mode Repeat failed"));
    // Without this, the message from the construction would satisfy the next check even if setWrap
    // logged nothing.
    sink->messages.clear();
    odd->setWrap(0, ETW_REPEAT);
    EXPECT_EQ(odd->getWrap(0), ETW_CLAMP_TO_EDGE);
    EXPECT_TRUE(logged("set wrap mode Repeat failed"));

    driver->setCapability(kAnySizeRepeat, true);
    // The capability is looked at when the mode is set, so a texture that was refused earlier has
    // to ask again.
    odd->setWrap(0, ETW_REPEAT);
    EXPECT_EQ(odd->getWrap(0), ETW_REPEAT);
    odd->setWrap(1, ETW_MIRROR);
    // The two capabilities are checked apart: repeating any size does not allow mirroring.
    EXPECT_EQ(odd->getWrap(1), ETW_CLAMP_TO_EDGE);
    EXPECT_TRUE(logged("set wrap mode Mirror failed"));
    driver->setCapability(kMirroredRepeat, true);
    odd->setWrap(1, ETW_MIRROR);
    EXPECT_EQ(odd->getWrap(1), ETW_MIRROR);
}

// Faces follow each other at multiples of 128 bytes; a copy of level 0 only spaces them by that level.
TEST_F(ITextureTest, TheClientCopyLaysOutFacesAndLevels) {
    const Ptr<ITexture> cube = make(4, 4, true, ETT_CUBE_MAP);
    EXPECT_EQ(cube->getWrap(0), ETW_CLAMP_TO_EDGE) << "cube maps keep clamping";
    ASSERT_EQ(cube->getMipCount(), 3);
    EXPECT_EQ(cube->getLevelsSize(), 64u + 16 + 4);
    // One face needs 64 + 16 + 4 = 84 bytes, rounded up to 128 for the distance to the next face.
    // The last face is not padded, which gives 5 * 128 + 84 = 724.
    EXPECT_EQ(cube->getClientDataSize(), 84u + 5 * 128);
    // The lock creates the client copy; before it there is no data for the pointer checks below to
    // compare with.
    ASSERT_NE(cube->lock(ITexture::kLockClientOnly, 0, 0), nullptr);
    cube->unlock();
    uint8_t* data = cube->getClientData();
    // Face 2 starts at 256, and its level 1 follows the 64 bytes of level 0, at 320. Level 2 of
    // face 0 follows 64 + 16 bytes, at 80.
    EXPECT_EQ(cube->getFaceLevelClientData(2, 1), data + 2 * 128 + 64);
    EXPECT_EQ(cube->getLevelClientData(2), data + 80);
    // The memory size adds a third to level 0 for the smaller levels: 64 * 6 * 4 / 3 = 512, not
    // the 724 bytes of the padded client layout.
    EXPECT_EQ(cube->getMemorySize(), 64u * 6 * 4 / 3);

    // This has to be on before level 0 data is set; otherwise the texture gives up its mipmaps, as
    // the next test shows.
    driver->setCapability(kMipmapGeneration, true);
    cube->setClientData(new uint8_t[6 * 64](), true, true);
    EXPECT_TRUE(cube->hasFlag(ITexture::EF_ONLY_LEVEL0));
    EXPECT_EQ(cube->getLevelsSize(), 64u);
    EXPECT_EQ(cube->getFaceLevelClientData(5, 0), cube->getClientData() + 5 * 64);
    // Level 0 of the face is marked for the new data, while level 1 is not, as the copy has no
    // texels for it.
    EXPECT_TRUE(cube->isLevelDirty(5, 0));
    EXPECT_FALSE(cube->isLevelDirty(5, 1));
}

TEST_F(ITextureTest, ALevelZeroCopyWithoutDeviceMipmapsLosesItsMipmaps) {
    const Ptr<ITexture> texture = make(8, 8, true);
    texture->setClientData(new uint8_t[8 * 8 * 4](), true, true);
    // The text must match the logged message letter for letter, spelling included.
    EXPECT_TRUE(logged("texture t: disablin mipmaps for texture with level 0 only data because mipmap generation is "
                       "not supported"));
    EXPECT_EQ(texture->getMipCount(), 1);
    // With one level left, level 0 is the whole texture, so the flag no longer applies.
    EXPECT_FALSE(texture->hasFlag(ITexture::EF_ONLY_LEVEL0));
    // A chain starts with linear mipmap nearest. Losing its mipmaps turns that into nearest, not
    // into the linear filter that a texture made with one level starts with.
    EXPECT_EQ(texture->getMinFilter(), ETFT_NEAREST);
}

TEST_F(ITextureTest, LocksNestOnOneLevelAndMakeAClientCopyWhenNeeded) {
    const Ptr<ITexture> texture = make(8, 8, true);
    EXPECT_EQ(texture->getClientData(), nullptr);
    void* level1 = texture->lock(ITexture::kLockWrite, 0, 1);
    ASSERT_NE(level1, nullptr);
    EXPECT_EQ(level1, texture->getLevelClientData(1));
    // The refused lock returns null and does not count: the two successful locks on level 1 make
    // the count 2 and need two unlocks.
    EXPECT_EQ(texture->lock(ITexture::kLockWrite, 0, 2), nullptr) << "locked at another level";
    EXPECT_EQ(texture->lock(ITexture::kLockWrite, 0, 1), level1);
    EXPECT_EQ(texture->getLockCount(), 2u);
    texture->unlock();
    texture->unlock();
    EXPECT_EQ(texture->getLockCount(), 0u);
    // An 8 by 8 chain has levels 0 to 3. This failure adds no lock either, so the single unlock
    // below is enough to clear the level 0 flag.
    EXPECT_EQ(texture->lock(ITexture::kLockWrite, 0, 9), nullptr) << "no such level";
    EXPECT_NE(texture->lock(ITexture::kLockWrite, 0, 0), nullptr);
    EXPECT_TRUE(texture->hasFlag(ITexture::EF_LEVEL0_LOCKED));
    texture->unlock();
    EXPECT_FALSE(texture->hasFlag(ITexture::EF_LEVEL0_LOCKED));
}

// A new description keeps the sampling state the texture was given; the dump writes both.
TEST_F(ITextureTest, ReinitialisingKeepsTheSamplingStateAndTheId) {
    const Ptr<ITexture> texture = make(32, 32, true);
    texture->setId(7);
    // The values set here differ from the ones a new texture starts with, so a reset during
    // reinitialise would show.
    texture->setMinFilter(ETFT_NEAREST_MIPMAP_LINEAR);
    texture->setMagFilter(ETFT_NEAREST);
    texture->setWrap(1, ETW_CLAMP);
    texture->setAnisotropy(2.0f);
    // A fresh chain would have its last level as the limit, 5 at this size and 6 at 64, so 3 can
    // only be the kept value.
    texture->setMaxLOD(3.0f);
    STextureDesc bigger = texture->getTextureDesc();
    bigger.width = bigger.height = 64;
    texture->reinitialise(bigger);
    EXPECT_EQ(texture->getWidth(), 64u);
    // The description still asks for mipmaps, so the level count follows the new size: 64 down to
    // 1 is 7 levels.
    EXPECT_EQ(texture->getMipCount(), 7);
    EXPECT_EQ(texture->getId(), 7);
    EXPECT_EQ(texture->getMinFilter(), ETFT_NEAREST_MIPMAP_LINEAR);
    EXPECT_EQ(texture->getMagFilter(), ETFT_NEAREST);
    EXPECT_EQ(texture->getWrap(1), ETW_CLAMP);
    EXPECT_EQ(texture->getAnisotropy(), 2.0f);
    EXPECT_EQ(texture->getMaxLOD(), 3.0f);

    Ptr<io::CAttributes> dump(new io::CAttributes);
    texture->serializeAttributes(dump.get());
    EXPECT_EQ(dump->getString("Type"), "2D");
    EXPECT_EQ(dump->getString("Pixel Format"), "R8G8B8A8");
    EXPECT_EQ(dump->getInt("Mipmap Count"), 7);
    EXPECT_EQ(dump->getString("Bind Status"), "not bound");
    // The sampling values sit in a group of their own, which has to be opened before they can be
    // read by name.
    dump->openGroup("Sampling State");
    EXPECT_EQ(dump->getString("Min Filter"), "Nearest Mipmap Linear");
    EXPECT_EQ(dump->getString("Wrap T"), "Clamp");
    EXPECT_EQ(dump->getString("Compare Mode"), "Never");
}

TEST_F(ITextureTest, ALinkedTextureMustBeOfTheSameKind) {
    const Ptr<ITexture> color = make(8, 8);
    const Ptr<ITexture> alpha = make(8, 8);
    const Ptr<ITexture> cube = make(8, 8, false, ETT_CUBE_MAP);
    // Mode 3 is what a texture without a link reports.
    EXPECT_EQ(color->getLinkedTextureMode(), 3u);
    // Size and format are equal here; the cube map is refused for its type. The next call offers a
    // fitting texture and is refused for mode 4.
    EXPECT_FALSE(color->setLinkedTexture(cube, 0));
    EXPECT_FALSE(color->setLinkedTexture(alpha, 4));
    EXPECT_TRUE(color->setLinkedTexture(alpha, 1));
    EXPECT_EQ(color->getLinkedTexture(), alpha);
    EXPECT_EQ(color->getLinkedTextureMode(), 1u);
    // Linking null removes the link and brings the mode back to 3, whatever mode is passed with
    // it.
    EXPECT_TRUE(color->setLinkedTexture(nullptr, 1));
    EXPECT_EQ(color->getLinkedTextureMode(), 3u);
}

// A view shares its parent's state: what one changes the other shows, and the view's end leaves it alone.
TEST_F(ITextureTest, AViewSharesItsParentsStateAndOwnsNothing) {
    Ptr<ITexture> parent = make(8, 4);
    // Kept for comparing identity after the owning pointer is cleared; it holds no reference.
    ITexture* const raw = parent.get();
    Ptr<ITexture> view(new CTextureView("view", parent));
    EXPECT_EQ(view->getParentTexture(), parent);
    EXPECT_EQ(parent->getParentTexture(), nullptr);
    EXPECT_EQ(view->getName(), "view");
    EXPECT_EQ(view->getWidth(), 8u);
    EXPECT_EQ(view->getHeight(), 4u);
    // The new view attaches to the owner and not to the view it was given, so that view can be
    // released first, as happens below.
    const Ptr<ITexture> viewOfView(new CTextureView("again", view));
    EXPECT_EQ(viewOfView->getParentTexture(), parent) << "views of views share the owner's state";

    auto* texels = static_cast<uint32_t*>(view->lock(ITexture::kLockClientOnly, 0, 0));
    ASSERT_NE(texels, nullptr);
    texels[0] = 0x12345678u;
    view->unlock();
    // The lock through the view made the client copy in the shared state, so the parent returns
    // the same address.
    EXPECT_EQ(parent->getClientData(), reinterpret_cast<uint8_t*>(texels));
    parent->setMagFilter(ETFT_NEAREST);
    EXPECT_EQ(view->getMagFilter(), ETFT_NEAREST);

    // The parent's last outside reference goes: the views keep it, and their end leaves its data as it was.
    parent = nullptr;
    view = nullptr;
    EXPECT_EQ(viewOfView->getParentTexture().get(), raw);
    EXPECT_EQ(reinterpret_cast<uint32_t*>(viewOfView->getClientData())[0], 0x12345678u);
}

// A registered parent that only the texture manager and a view hold leaves the manager when the view goes.
TEST_F(ITextureTest, AViewsEndReleasesItsParentByTheManagersRule) {
    CTextureManager& manager = *driver->getTextureManager();
    STextureDesc description;
    description.format = EPF_R8G8B8A8;
    description.width = 4;
    description.height = 4;
    // Unlike make, this registers the texture, so findTexture can tell whether the manager still
    // holds it.
    Ptr<ITexture> parent = manager.addTexture("parent", description, false).texture;
    ASSERT_NE(parent, nullptr);
    Ptr<ITexture> view(new CTextureView("view", parent));
    // From here on the manager and the view are the two holders, so the view's release leaves the
    // manager alone with the texture.
    parent = nullptr;
    EXPECT_NE(manager.findTexture("parent"), nullptr) << "the view still holds it";
    view = nullptr;
    EXPECT_EQ(manager.findTexture("parent"), nullptr);
}

} // namespace
