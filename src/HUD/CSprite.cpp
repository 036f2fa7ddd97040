/*
 * Loads a sprite sheet's tables from a file and paints its frames as textured 2-D quads, or adds
 * them to a quad batch node. Load reads the counts, checks them against the bytes left, lays the
 * columns out in one block and validates the indices that painting follows; SetTextures then
 * supplies the pictures and the modules' right and bottom edges. Painting goes from animation
 * frame to frame to frame module, where a nested frame recurses and a plain module reaches the
 * driver. The scale switch, the clip rectangle and the blend override are globals shared by all
 * sprites.
 */
#include "HUD/CSprite.h"

#include "GameThread/GameThreadState.h"
#include "Render/CHudQuadBatchSceneNode.h"

#include "bkf/DebugOutput.h"
#include "vantor/CDevice.h"
#include "vantor/io/IReadFile.h"
#include "vantor/video/C2DDriver.h"
#include "vantor/video/CTextureManager.h"
#include "vantor/video/ITexture.h"
#include "vantor/video/IVideoDriver.h"
#include "vantor/video/SPixelFormatDesc.h"
#include "vantor/video/detail/renderpass/SRenderState.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

// Global switch: at 0 the effective scale of a sprite is 1, whatever its own scale says.
// GetFModuleRectUnscaled clears it for the length of one call.
uint8_t SpriteScaleEnabled = 1;
// While this is nonzero, module draws force the blend that SpriteBlendMode selects. Modes 0 and 1
// set the blend bytes; another value leaves the bytes as they are.
uint8_t SpriteBlendOverride = 0;
int SpriteBlendMode = 0;

namespace {

using vantor::Ptr;
using vantor::core::rect;
using vantor::video::ITexture;
using vantor::video::IVideoDriver;
using vantor::video::SColor;

// Bytes of one item in each table of the file, all columns together.
constexpr size_t kSpriteModuleBytes = 1 + 1 + 4 + 2 * 4;
// The terms follow the order in which Load takes the columns: here index, flags, x and y, 7 bytes
// for each frame module. A column added to Load needs its term here, or the size check there no
// longer covers the takes.
constexpr size_t kSpriteFrameModuleBytes = 2 + 1 + 2 + 2;
constexpr size_t kSpriteFrameBytes = 1 + 2 + 1;
constexpr size_t kSpriteFrameRectBytes = 4 * 2;
constexpr size_t kSpriteAFrameBytes = 2 + 1 + 1 + 2 + 2;
constexpr size_t kSpriteAnimBytes = 1 + 2;

IVideoDriver* SpriteVideoDriver() {
    vantor::CDevice* device = GetEngineDevice();
    return device != nullptr ? device->getVideoDriver() : nullptr;
}

rect<int> SpriteClipOf(const SClipRect& clip) {
    return rect<int>(clip.left, clip.top, clip.right, clip.bottom);
}

// Rounds up to a multiple of 4, so 5 gives 8 and 8 stays 8. Each column of the table block then
// starts aligned for 16-bit and 32-bit values.
size_t SpriteTablePadded(size_t bytes) {
    return (bytes + 3) & ~size_t{3};
}

// The file's bytes after the header, read once, taken in order; a take past the end fails.
class SheetBytes {
public:
    explicit SheetBytes(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}

    size_t Left() const { return m_bytes.size() - m_at; }
    bool Take(void* out, size_t count) {
        // Comparing with what is left, instead of adding to the position, cannot overflow. A
        // refused take leaves the position where it was.
        if (count > Left()) {
            return false;
        }
        // An empty table may come with a null pointer, which memcpy must not get even for zero
        // bytes.
        if (count > 0) {
            std::memcpy(out, m_bytes.data() + m_at, count);
        }
        m_at += count;
        return true;
    }
    // Little-endian 16-bit values.
    template <typename T>
    bool Take16(T* out, size_t count) {
        if (count * 2 > Left()) {
            return false;
        }
        for (size_t index = 0; index < count; ++index) {
            // The bits are copied rather than converted, so the same code fills signed and
            // unsigned columns: the bytes FE FF become -2 in an int16_t and 65534 in a uint16_t.
            const auto value = static_cast<uint16_t>(m_bytes[m_at] | m_bytes[m_at + 1] << 8);
            std::memcpy(&out[index], &value, 2);
            m_at += 2;
        }
        return true;
    }
    bool Take32(uint32_t* out, size_t count) {
        if (count * 4 > Left()) {
            return false;
        }
        for (size_t index = 0; index < count; ++index) {
            // Each byte is widened to unsigned before its shift, so a top byte of 0x80 or more is
            // not shifted into the sign of an int.
            out[index] = uint32_t{m_bytes[m_at]} | uint32_t{m_bytes[m_at + 1]} << 8 |
                         uint32_t{m_bytes[m_at + 2]} << 16 | uint32_t{m_bytes[m_at + 3]} << 24;
            m_at += 4;
        }
        return true;
    }

private:
    std::vector<uint8_t> m_bytes;
    size_t m_at = 0;
};

// The sprite's colour with the painter's alpha, on the four corners.
void SpriteCornerColors(uint32_t color, int alpha, SColor (&out)[4]) {
    // The alpha argument replaces the top byte of the colour: 0xFF112233 with alpha 128 gives
    // 0x80112233. Only the low 8 bits of alpha count, so 256 would come out as 0.
    const SColor corner((color & 0x00FFFFFFu) | (static_cast<uint32_t>(alpha) & 0xFFu) << 24);
    std::fill(std::begin(out), std::end(out), corner);
}

// The blend the module draws force while the override is set: whether the last draw forced it, in which mode,
// and the pass state in force before, which the first draw after the override gets back.
struct SForcedBlend {
    bool on = false;
    int mode = 0;
    vantor::video::detail::renderpass::SRenderState before;
};
// One record for all sprites, because the override and the driver's requested pass state are
// shared by them too.
SForcedBlend ForcedBlend;

// Makes the texture the current 2-D material and applies the blend override, as every module draw does. The open
// batch holds the draws queued under the blend in force, so it is drawn before the blend changes either way: a
// module drawn before an additive one of the same sheet stays blended as it was queued, and one drawn after the
// additive pass is not added.
void SelectModuleMaterial(IVideoDriver& driver, ITexture* texture) {
    const bool alpha = (vantor::video::getPixelFormatDesc(texture->getPixelFormat()).flags & vantor::video::EPFF_ALPHA) != 0;
    const bool forcing = SpriteBlendOverride != 0;
    if (ForcedBlend.on && (!forcing || SpriteBlendMode != ForcedBlend.mode)) {
        driver.flushBatch();
        // The saved state goes back only when the override ends. A mere change of mode keeps it,
        // since the state to return to is still the one from before the first forced draw.
        if (!forcing) {
            driver.setRequestedPassState(ForcedBlend.before);
            ForcedBlend.on = false;
        }
    }
    driver.set2DTextureMaterial(texture, alpha, false);
    if (forcing) {
        // Saved once for each stretch of the override; saving again on a later draw would store
        // the forced bytes as the state to go back to.
        if (!ForcedBlend.on) {
            driver.flushBatch();
            ForcedBlend.before = driver.getRequestedPassState();
            ForcedBlend.on = true;
        }
        ForcedBlend.mode = SpriteBlendMode;
        if (SpriteBlendMode == 1) {
            driver.setRequestedColorBlendByte(0x14);
            driver.setRequestedAlphaBlendByte(0x11);
        } else if (SpriteBlendMode == 0) {
            driver.setRequestedColorBlendByte(0x54);
            driver.setRequestedAlphaBlendByte(0x51);
        }
        return;
    }
    // Reached only without the override. A missing device, 2-D driver or material leaves the
    // technique as it is, and the draw still goes ahead.
    vantor::CDevice* device = driver.getDevice();
    if (vantor::video::C2DDriver* driver2D = device != nullptr ? device->get2DDriver() : nullptr) {
        if (Ptr<vantor::video::CMaterial> material = driver2D->getMaterial(texture, true, false)) {
            material->setTechnique(0);
        }
    }
}

} // namespace

// The colour is used whole, its alpha byte included. Unlike PaintModule, this does not hand
// SpriteClipRect to the driver, so the caller must cut the rectangle itself if it has to stay
// within the clip.
void FillRect2D(uint32_t color, const SClipRect& rect) {
    IVideoDriver* driver = SpriteVideoDriver();
    if (driver == nullptr) {
        return;
    }
    const SColor corner(color);
    driver->draw2DRectangle(vantor::core::rect<int>(rect.left, rect.top, rect.right, rect.bottom), corner, corner,
                            corner, corner, nullptr);
}

CSprite::CSprite() {
    ComputeFrameBounds();
}

// The references are given back through the texture manager's helper, as Clear and SetTextures do
// before they drop or replace the list.
CSprite::~CSprite() {
    for (Ptr<ITexture>& image : m_images) {
        vantor::video::releaseTextureReference(image);
    }
}

// ---- the ten virtual operations ----

float CSprite::GetModuleWidth(int module) const {
    return HasModule(module) ? m_moduleWidth[module] * GetEffectiveScaleX() : 0.0f;
}

// Sizes and offsets are stored unscaled and multiplied on each read, without rounding: a height of
// 25 at scale 1.5 gives 37.5. An unknown index gives 0.
float CSprite::GetModuleHeight(int module) const {
    return HasModule(module) ? m_moduleHeight[module] * GetEffectiveScaleY() : 0.0f;
}

float CSprite::GetFModuleX(int frameModule) const {
    return frameModule >= 0 && frameModule < m_frameModuleCount ? m_fmoduleX[frameModule] * GetEffectiveScaleX()
                                                                 : 0.0f;
}

float CSprite::GetFModuleY(int frameModule) const {
    return frameModule >= 0 && frameModule < m_frameModuleCount ? m_fmoduleY[frameModule] * GetEffectiveScaleY()
                                                                 : 0.0f;
}

uint8_t CSprite::GetFModuleFlags(int frameModule) const {
    return frameModule >= 0 && frameModule < m_frameModuleCount ? m_fmoduleFlags[frameModule] : 0;
}

uint8_t CSprite::GetAFrameFlags(int animation, int aframe) const {
    const int k = AFrameOf(animation, aframe);
    return k >= 0 ? m_aframeFlags[k] : 0;
}

float CSprite::GetAFrameX(int animation, int aframe) const {
    const int k = AFrameOf(animation, aframe);
    return k >= 0 ? m_aframeX[k] * GetEffectiveScaleX() : 0.0f;
}

float CSprite::GetAFrameY(int animation, int aframe) const {
    const int k = AFrameOf(animation, aframe);
    return k >= 0 ? m_aframeY[k] * GetEffectiveScaleY() : 0.0f;
}

// ---- loading ----

void CSprite::Clear() {
    // Drops the pictures, names and tables but keeps the scale and the palette, so a sheet loaded
    // into the same sprite comes up at the scale set earlier.
    for (Ptr<ITexture>& image : m_images) {
        vantor::video::releaseTextureReference(image);
    }
    m_images.clear();
    m_imageNames.clear();
    m_tableBlock.reset();
    m_tableBlockUsed = 0;
    m_flags = 0;
    // The counts go to zero together with the block, since the accessors test an index against
    // them before they touch a column. The call below then sets the column pointers to null, which
    // would otherwise still point into the freed block.
    m_moduleCount = m_frameModuleCount = m_frameCount = m_frameRectCount = m_aframeCount = m_animCount = 0;
    m_imageCount = 0;
    AssignTables(nullptr);
}

// Walks the columns in one fixed order and gives each its place in the block. With null it only
// clears the pointers and measures, leaving the bytes needed in m_tableBlockUsed; with the block
// the same walk sets the pointers. Both passes must see the same counts, or the columns would run
// past the allocation.
void CSprite::AssignTables(uint8_t* block) {
    size_t used = 0;
    const auto take = [&block, &used](auto*& array, size_t count) {
        using T = std::remove_reference_t<decltype(*array)>;
        array = block != nullptr ? reinterpret_cast<T*>(block + used) : nullptr;
        // The step uses the size of the type in memory, not in the file. Three items of a one-byte
        // column take 4 bytes, three of a 16-bit column take 8.
        used += SpriteTablePadded(count * sizeof(T));
    };
    take(m_moduleType, m_moduleCount);
    take(m_moduleImage, m_moduleCount);
    take(m_moduleValue, m_moduleCount);
    take(m_moduleWidth, m_moduleCount);
    take(m_moduleHeight, m_moduleCount);
    take(m_moduleX, m_moduleCount);
    take(m_moduleY, m_moduleCount);
    // The right and bottom edges are not in the file; SetTextures fills them.
    take(m_moduleRight, m_moduleCount);
    take(m_moduleBottom, m_moduleCount);
    take(m_fmoduleIndex, m_frameModuleCount);
    take(m_fmoduleFlags, m_frameModuleCount);
    take(m_fmoduleX, m_frameModuleCount);
    take(m_fmoduleY, m_frameModuleCount);
    take(m_frameFModuleCount, m_frameCount);
    take(m_frameFirstFModule, m_frameCount);
    // Also not in the file: Load derives it from the rectangle counts.
    take(m_frameFirstRect, m_frameCount);
    take(m_frameRectCounts, m_frameCount);
    // Four values for each frame, left, top, width and height, filled by ComputeFrameBounds.
    take(m_frameBounds, size_t{4} * m_frameCount);
    for (uint16_t*& column : m_frameRects) {
        take(column, m_frameRectCount);
    }
    take(m_aframeFrame, m_aframeCount);
    take(m_aframeTime, m_aframeCount);
    take(m_aframeFlags, m_aframeCount);
    take(m_aframeX, m_aframeCount);
    take(m_aframeY, m_aframeCount);
    take(m_animFrameCount, m_animCount);
    take(m_animFirstFrame, m_animCount);
    m_tableBlockUsed = used;
}

// Starts from an empty sprite and goes back to one on failure: each refusal logs its cause, clears
// what was read so far and returns false, so no half-read sheet stays behind. The pictures are not
// loaded here, only their names; SetTextures must follow before image modules can be painted.
bool CSprite::Load(vantor::io::IReadFile* file) {
    Clear();
    if (file == nullptr) {
        bkf::Printf("sprite sheet: no file");
        return false;
    }
    const char* name = file->getFileName() != nullptr ? file->getFileName() : "";
    // The sheet runs from the file's current position to its end; a negative difference counts as
    // no bytes.
    const int32_t size = file->getSize() - file->getPos();
    std::vector<uint8_t> bytes(static_cast<size_t>(std::max(size, 0)));
    const int32_t read = bytes.empty() ? 0 : file->read(bytes.data(), static_cast<int32_t>(bytes.size()));
    // A short read trims the buffer, so the checks below measure the bytes that arrived and not
    // the size the file reported. A failed read leaves none and is refused at the header.
    bytes.resize(static_cast<size_t>(std::max(read, 0)));
    SheetBytes in(std::move(bytes));

    const auto refuse = [this, name](const std::string& why) {
        bkf::Printf("sprite sheet %s is damaged: %s", name, why.c_str());
        Clear();
        return false;
    };

    uint16_t header[9] = {};
    if (!in.Take16(header, 9)) {
        return refuse("cut in its header");
    }
    // Value 1 holds the flags and values 2 to 8 the counts; the whole header takes 18 bytes.
    m_flags = header[1];
    const uint16_t imageCount = header[2];
    m_moduleCount = header[3];
    m_frameModuleCount = header[4];
    m_frameCount = header[5];
    m_frameRectCount = header[6];
    m_aframeCount = header[7];
    m_animCount = header[8];

    // All the lengths come first, one signed byte each, and then the names end to end, so a name
    // has at most 127 bytes.
    std::vector<int8_t> nameLengths(imageCount);
    if (!in.Take(nameLengths.data(), imageCount)) {
        return refuse("cut in its image name lengths");
    }
    for (const int8_t length : nameLengths) {
        // Tested before the cast below, where -1 as a size_t would ask for an enormous string.
        if (length < 0) {
            return refuse("negative image name length " + std::to_string(length));
        }
        std::string imageName(static_cast<size_t>(length), '\0');
        if (!in.Take(imageName.data(), imageName.size())) {
            return refuse("cut in its image names");
        }
        m_imageNames.push_back(std::move(imageName));
    }
    // CheckTables measures the modules' image numbers against this count. SetTextures later
    // replaces it with the number of textures it gets.
    m_imageCount = imageCount;

    // Every table's bytes must be there before the block is allocated.
    const size_t tableBytes = kSpriteModuleBytes * m_moduleCount + kSpriteFrameModuleBytes * m_frameModuleCount +
                              kSpriteFrameBytes * m_frameCount + kSpriteFrameRectBytes * m_frameRectCount +
                              kSpriteAFrameBytes * m_aframeCount + kSpriteAnimBytes * m_animCount;
    // This one test is why the takes below need not look at their results. Ten modules and nothing
    // else need 10 * 14 = 140 bytes, so with 139 left the sheet is refused before the allocation.
    if (tableBytes > in.Left()) {
        return refuse("its counts need " + std::to_string(tableBytes) + " bytes of tables, " +
                      std::to_string(in.Left()) + " are left");
    }
    AssignTables(nullptr);
    // The block comes zeroed, so the right and bottom edges read as 0 until SetTextures runs. The
    // null pass just above has measured the size for the current counts.
    m_tableBlock = std::make_unique<uint8_t[]>(std::max<size_t>(m_tableBlockUsed, 1));
    AssignTables(m_tableBlock.get());

    // The columns, in file order (the counts were checked against the bytes above).
    std::vector<int16_t> positions(m_moduleCount);
    in.Take(m_moduleType, m_moduleCount);
    in.Take(m_moduleImage, m_moduleCount);
    in.Take32(m_moduleValue, m_moduleCount);
    in.Take16(positions.data(), m_moduleCount);
    // The file holds positions as signed 16-bit values. They go through a temporary and are
    // converted one by one, which keeps the sign whatever width the column has in memory.
    std::copy(positions.begin(), positions.end(), m_moduleX);
    in.Take16(positions.data(), m_moduleCount);
    std::copy(positions.begin(), positions.end(), m_moduleY);
    in.Take16(m_moduleWidth, m_moduleCount);
    in.Take16(m_moduleHeight, m_moduleCount);
    in.Take16(m_fmoduleIndex, m_frameModuleCount);
    in.Take(m_fmoduleFlags, m_frameModuleCount);
    in.Take16(m_fmoduleX, m_frameModuleCount);
    in.Take16(m_fmoduleY, m_frameModuleCount);
    in.Take(m_frameFModuleCount, m_frameCount);
    in.Take16(m_frameFirstFModule, m_frameCount);
    in.Take(m_frameRectCounts, m_frameCount);
    for (uint16_t* column : m_frameRects) {
        in.Take16(column, m_frameRectCount);
    }
    in.Take16(m_aframeFrame, m_aframeCount);
    in.Take(m_aframeTime, m_aframeCount);
    in.Take(m_aframeFlags, m_aframeCount);
    in.Take16(m_aframeX, m_aframeCount);
    in.Take16(m_aframeY, m_aframeCount);
    in.Take(m_animFrameCount, m_animCount);
    in.Take16(m_animFirstFrame, m_animCount);

    std::string fault;
    // Must come before the bounds are computed: that code recurses into nested frames and indexes
    // the columns without tests of its own.
    if (!CheckTables(fault)) {
        return refuse(fault);
    }
    uint16_t firstRect = 0;
    for (int frame = 0; frame < m_frameCount; ++frame) {
        // The file gives only the number of rectangles of each frame, so the starts are a running
        // sum: counts 2, 0 and 3 give the starts 0, 2 and 2.
        m_frameFirstRect[frame] = firstRect;
        firstRect = static_cast<uint16_t>(firstRect + m_frameRectCounts[frame]);
    }
    ComputeFrameBounds();
    return true;
}

// Without the typed-modules flag every module is a picture. With it only those of the image type
// are; the others have no texture, so the painters skip them and their image numbers are not
// checked.
bool CSprite::IsImageModule(int module) const {
    return HasModule(module) && ((m_flags & kTypedModules) == 0 || m_moduleType[module] == kImageModuleType);
}

// Tests the indices that one table holds into another, so that the bounds and the painters can
// follow them directly. It stops at the first fault and describes it in the string, which Load
// logs.
bool CSprite::CheckTables(std::string& fault) const {
    const auto fail = [&fault](const std::string& why) {
        fault = why;
        return false;
    };
    for (int module = 0; module < m_moduleCount; ++module) {
        if (IsImageModule(module) && m_moduleImage[module] >= m_imageCount) {
            return fail("module " + std::to_string(module) + " names image " + std::to_string(m_moduleImage[module]) +
                        " of " + std::to_string(m_imageCount));
        }
    }
    for (int k = 0; k < m_frameModuleCount; ++k) {
        // The same column names a frame or a module depending on the nested flag, so the limit
        // changes with it.
        const bool nested = (m_fmoduleFlags[k] & kNestedFrame) != 0;
        const int limit = nested ? m_frameCount : m_moduleCount;
        if (m_fmoduleIndex[k] >= limit) {
            return fail("frame module " + std::to_string(k) + " names " + (nested ? "frame " : "module ") +
                        std::to_string(m_fmoduleIndex[k]) + " of " + std::to_string(limit));
        }
    }
    for (int frame = 0; frame < m_frameCount; ++frame) {
        // The sum is computed as an int and does not wrap at 16 bits. With 100 frame modules, a
        // frame that starts at 98 and has 3 entries needs 101 and is refused.
        if (m_frameFirstFModule[frame] + m_frameFModuleCount[frame] > m_frameModuleCount) {
            return fail("frame " + std::to_string(frame) + " passes the frame modules");
        }
    }
    for (int k = 0; k < m_aframeCount; ++k) {
        if (m_aframeFrame[k] >= m_frameCount) {
            return fail("animation frame " + std::to_string(k) + " names frame " + std::to_string(m_aframeFrame[k]) +
                        " of " + std::to_string(m_frameCount));
        }
    }
    for (int animation = 0; animation < m_animCount; ++animation) {
        if (m_animFirstFrame[animation] + m_animFrameCount[animation] > m_aframeCount) {
            return fail("animation " + std::to_string(animation) + " passes the animation frames");
        }
    }
    // Nested frames: no frame may contain itself, and the nesting stays shallow enough to paint. Depth-first
    // with an explicit stack; depth[f] is the nesting below f once known.
    std::vector<int> depth(m_frameCount, -1); // -1 unvisited, -2 on the current path
    for (int root = 0; root < m_frameCount; ++root) {
        // Already measured as part of an earlier root, so each frame is walked only once.
        if (depth[root] >= 0) {
            continue;
        }
        struct SStep {
            int frame;
            int next;
        };
        std::vector<SStep> path{{root, 0}};
        depth[root] = -2;
        while (!path.empty()) {
            SStep& step = path.back();
            const int first = m_frameFirstFModule[step.frame];
            if (step.next < m_frameFModuleCount[step.frame]) {
                // The position moves on before the entry is looked at, so the frame resumes with
                // its next entry when the nested one is finished.
                const int k = first + step.next++;
                if ((m_fmoduleFlags[k] & kNestedFrame) == 0) {
                    continue;
                }
                const int inner = m_fmoduleIndex[k];
                // The inner frame is still on the path: if frame 3 contains 5 and 5 contains 3,
                // the walk from 3 meets 3 again here.
                if (depth[inner] == -2) {
                    return fail("frame " + std::to_string(inner) + " contains itself");
                }
                if (depth[inner] == -1) {
                    // Bounds the path while descending. The later test on the deepest value is
                    // still needed, because a frame whose depth is already known is not entered
                    // again and adds nothing to the path.
                    if (static_cast<int>(path.size()) >= kMaxNesting) {
                        return fail("frames nest deeper than " + std::to_string(kMaxNesting));
                    }
                    depth[inner] = -2;
                    // The push may move the vector's storage, so step must not be used after it;
                    // the loop fetches the top of the path anew.
                    path.push_back({inner, 0});
                }
                continue;
            }
            // All entries are done, so the depths of the nested frames are known. A frame with
            // plain modules only gets 0, and one that contains a frame of depth 2 gets 3.
            int deepest = 0;
            for (int j = 0; j < m_frameFModuleCount[step.frame]; ++j) {
                if ((m_fmoduleFlags[first + j] & kNestedFrame) != 0) {
                    deepest = std::max(deepest, depth[m_fmoduleIndex[first + j]] + 1);
                }
            }
            if (deepest > kMaxNesting) {
                return fail("frames nest deeper than " + std::to_string(kMaxNesting));
            }
            depth[step.frame] = deepest;
            path.pop_back();
        }
    }
    return true;
}

// Takes the textures in the order of the image numbers. Call it after Load, which drops the
// textures of the sheet before it and sets up the modules whose edges are worked out here.
void CSprite::SetTextures(const std::vector<Ptr<ITexture>>& textures) {
    for (Ptr<ITexture>& image : m_images) {
        vantor::video::releaseTextureReference(image);
    }
    m_images = textures;
    // The count has 16 bits, so a longer list is counted as 0xFFFF instead of wrapping to a small
    // number.
    m_imageCount = static_cast<uint16_t>(std::min<size_t>(textures.size(), 0xFFFF));
    for (int module = 0; module < m_moduleCount; ++module) {
        if (IsImageModule(module)) {
            // A module at x 16 with width 32 ends at 48. These edges are texture pixels and take
            // no scale.
            m_moduleRight[module] = m_moduleX[module] + m_moduleWidth[module];
            m_moduleBottom[module] = m_moduleY[module] + m_moduleHeight[module];
        }
    }
}

void CSprite::ComputeFrameBounds() {
    // The marks are shared by the whole pass, so a frame nested in several others is computed
    // once.
    std::vector<uint8_t> done(m_frameCount, 0);
    for (int frame = 0; frame < m_frameCount; ++frame) {
        ComputeFrameBounds(frame, done);
    }
}

// A nested frame's bounds are computed before the frames that contain it (loading refused cycles).
void CSprite::ComputeFrameBounds(int frame, std::vector<uint8_t>& done) {
    if (done[frame] != 0) {
        return;
    }
    done[frame] = 1;
    const int first = m_frameFirstFModule[frame];
    const int count = m_frameFModuleCount[frame];
    for (int j = 0; j < count; ++j) {
        if ((m_fmoduleFlags[first + j] & kNestedFrame) != 0) {
            ComputeFrameBounds(m_fmoduleIndex[first + j], done);
        }
    }
    int16_t* bounds = &m_frameBounds[size_t{4} * frame];
    // Without entries the start values below would never be replaced, and cutting them to 16 bits
    // would give a meaningless rectangle.
    if (count == 0) {
        std::fill(bounds, bounds + 4, int16_t{0});
        return;
    }
    int32_t left = 0x40000000;
    int32_t top = 0x40000000;
    int32_t right = -0x40000000;
    int32_t bottom = -0x40000000;
    for (int j = 0; j < count; ++j) {
        SSpriteRect r;
        // Taken at the origin without a flip, so the bounds are relative to the frame's own
        // origin. They include the scale in force now, because this call uses the scaled offsets
        // and sizes.
        GetFModuleRect(r, frame, j, 0, 0, 0);
        left = std::min<int32_t>(left, r.left);
        top = std::min<int32_t>(top, r.top);
        right = std::max<int32_t>(right, r.right);
        bottom = std::max<int32_t>(bottom, r.bottom);
    }
    // Kept as left, top, width and height: entries that cover x from -10 to 10 and from 5 to 40
    // give a left of -10 and a width of 50.
    bounds[0] = static_cast<int16_t>(left);
    bounds[1] = static_cast<int16_t>(top);
    bounds[2] = static_cast<int16_t>(right - left);
    bounds[3] = static_cast<int16_t>(bottom - top);
}

// ---- state ----

void CSprite::SetPalette(int palette) {
    // While the lock is nonzero the request is dropped silently and the old palette stays.
    if (m_paletteLock == 0) {
        m_palette = palette;
    }
}

void CSprite::SetScale(float scaleX, float scaleY) {
    m_scaleX = scaleX;
    m_scaleY = scaleY;
    // The bounds are cached in scaled pixels; without this, GetFrameWidth and GetFrameRect would
    // go on answering for the old scale.
    ComputeFrameBounds();
}

float CSprite::GetEffectiveScaleX() const {
    // The sprite's scale counts only while both the global switch and the sprite's own are on.
    return SpriteScaleEnabled != 0 && m_scaleSwitch != 0 ? m_scaleX : 1.0f;
}

float CSprite::GetEffectiveScaleY() const {
    return SpriteScaleEnabled != 0 && m_scaleSwitch != 0 ? m_scaleY : 1.0f;
}

float CSprite::GetUniformScale() const {
    // Unequal axes have no single scale and give 1: 2 by 2 answers 2, but 2 by 1.5 answers 1.
    return GetEffectiveScaleX() == GetEffectiveScaleY() ? GetEffectiveScaleX() : 1.0f;
}

void CSprite::SetAuthoredResolution(int width, int height) {
    m_authoredWidth = width;
    m_authoredHeight = height;
}

// ---- tables ----

int CSprite::FModuleOf(int frame, int index) const {
    // Turns an entry number within a frame into an index in the columns shared by all frames. For
    // a frame that starts at 12 with 4 entries, entry 3 is 15, and entry 4 gives -1.
    if (!HasFrame(frame) || index < 0 || index >= m_frameFModuleCount[frame]) {
        return -1;
    }
    return m_frameFirstFModule[frame] + index;
}

int CSprite::AFrameOf(int animation, int aframe) const {
    // The same mapping for animations: aframe counts from the start of its animation, and -1
    // stands for either number being out of range. Callers must test for -1 before they index a
    // column.
    if (animation < 0 || animation >= m_animCount || aframe < 0 || aframe >= m_animFrameCount[animation]) {
        return -1;
    }
    return m_animFirstFrame[animation] + aframe;
}

uint8_t CSprite::GetModuleType(int module) const {
    return HasModule(module) ? m_moduleType[module] : 0;
}

int CSprite::GetModuleImage(int module) const {
    // An unknown module gives -1 and not 0, since 0 is a real image number. GetFModuleIndex and
    // GetAFrameFrame do the same for their indices.
    return HasModule(module) ? m_moduleImage[module] : -1;
}

uint32_t CSprite::GetModuleValue(int module) const {
    return HasModule(module) ? m_moduleValue[module] : 0;
}

int32_t CSprite::GetModuleX(int module) const {
    return HasModule(module) ? m_moduleX[module] : 0;
}

int32_t CSprite::GetModuleY(int module) const {
    return HasModule(module) ? m_moduleY[module] : 0;
}

int CSprite::GetFModuleIndex(int frameModule) const {
    return frameModule >= 0 && frameModule < m_frameModuleCount ? m_fmoduleIndex[frameModule] : -1;
}

int CSprite::GetFrameFModuleCount(int frame) const {
    return HasFrame(frame) ? m_frameFModuleCount[frame] : 0;
}

int CSprite::GetFrameFirstFModule(int frame) const {
    return HasFrame(frame) ? m_frameFirstFModule[frame] : 0;
}

int CSprite::GetFrameFirstRect(int frame) const {
    return HasFrame(frame) ? m_frameFirstRect[frame] : 0;
}

int CSprite::GetFrameRectCountOf(int frame) const {
    return HasFrame(frame) ? m_frameRectCounts[frame] : 0;
}

uint16_t CSprite::GetFrameRectValue(int rectIndex, int column) const {
    return rectIndex >= 0 && rectIndex < m_frameRectCount && column >= 0 && column < 4
               ? m_frameRects[column][rectIndex]
               : 0;
}

int CSprite::GetAFrameFrame(int animation, int aframe) const {
    const int k = AFrameOf(animation, aframe);
    return k >= 0 ? m_aframeFrame[k] : -1;
}

int CSprite::GetAFrameTime(int animation, int aframe) const {
    const int k = AFrameOf(animation, aframe);
    return k >= 0 ? m_aframeTime[k] : 0;
}

int CSprite::GetAnimFrameCount(int animation) const {
    return animation >= 0 && animation < m_animCount ? m_animFrameCount[animation] : 0;
}

// ---- geometry ----

int CSprite::GetFrameWidth(int frame) const {
    return HasFrame(frame) ? m_frameBounds[size_t{4} * frame + 2] : 0;
}

int CSprite::GetFrameHeight(int frame) const {
    return HasFrame(frame) ? m_frameBounds[size_t{4} * frame + 3] : 0;
}

void CSprite::GetFrameRect(SSpriteRect& out, int frame, int x, int y, uint32_t flip, int offsetX,
                           int offsetY) const {
    if (!HasFrame(frame)) {
        out = {};
        return;
    }
    // A flip mirrors the cached bounds about the frame's origin, not about their own middle: a
    // left of 10 and a width of 30 cover 10..40, and flipped they cover -40..-10. The offset is
    // subtracted from the position and is not mirrored.
    const int16_t* bounds = &m_frameBounds[size_t{4} * frame];
    const int left = x - offsetX + ((flip & kFlipX) != 0 ? -(bounds[0] + bounds[2]) : bounds[0]);
    const int top = y - offsetY + ((flip & kFlipY) != 0 ? -(bounds[1] + bounds[3]) : bounds[1]);
    out.left = static_cast<int16_t>(left);
    out.top = static_cast<int16_t>(top);
    out.right = static_cast<int16_t>(left + bounds[2]);
    out.bottom = static_cast<int16_t>(top + bounds[3]);
}

void CSprite::GetFModuleRect(SSpriteRect& out, int frame, int index, int x, int y, uint32_t flip) const {
    const int k = FModuleOf(frame, index);
    if (k < 0) {
        out = {};
        return;
    }
    const uint8_t entryFlags = GetFModuleFlags(k);
    const int m = m_fmoduleIndex[k];
    const float dx = GetFModuleX(k);
    const float dy = GetFModuleY(k);
    // The caller's flip puts the entry's offset on the other side of x. A plain module then also
    // extends back from that point by its size, while the entry's own flip mirrors only its
    // picture and leaves the rectangle alone.
    const float px = (flip & kFlipX) != 0 ? static_cast<float>(x) - dx : static_cast<float>(x) + dx;
    const float py = (flip & kFlipY) != 0 ? static_cast<float>(y) - dy : static_cast<float>(y) + dy;
    // Cut toward zero, so 10.7 becomes 10 and -10.7 becomes -10. PaintModule keeps the fractions,
    // so the painted quad can differ from this rectangle by part of a pixel.
    const auto ix = static_cast<int>(px);
    const auto iy = static_cast<int>(py);
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    if ((entryFlags & kNestedFrame) != 0) {
        // The nested rectangle is flipped by the entry's own flags only.
        const int16_t* bounds = &m_frameBounds[size_t{4} * m];
        width = bounds[2];
        height = bounds[3];
        // With bounds of left 5 and width 20 at ix 50, the left edge is 55; flipped by the entry
        // it is 50 - 25 = 25.
        left = ix - ((entryFlags & kFlipX) != 0 ? bounds[0] + width : -bounds[0]);
        top = iy - ((entryFlags & kFlipY) != 0 ? bounds[1] + height : -bounds[1]);
    } else {
        const float moduleWidth = GetModuleWidth(m);
        const float moduleHeight = GetModuleHeight(m);
        left = (flip & kFlipX) != 0 ? static_cast<int>(static_cast<float>(ix) - moduleWidth) : ix;
        top = (flip & kFlipY) != 0 ? static_cast<int>(static_cast<float>(iy) - moduleHeight) : iy;
        width = static_cast<int>(moduleWidth);
        height = static_cast<int>(moduleHeight);
    }
    out.left = static_cast<int16_t>(left);
    out.top = static_cast<int16_t>(top);
    out.right = static_cast<int16_t>(left + width);
    out.bottom = static_cast<int16_t>(top + height);
}

void CSprite::GetFModuleRectUnscaled(SSpriteRect& out, int frame, int index, int x, int y, uint32_t flip) const {
    // The former value is restored, not simply set to 1, so a call made while scaling is off
    // leaves it off.
    const uint8_t enabled = SpriteScaleEnabled;
    SpriteScaleEnabled = 0;
    GetFModuleRect(out, frame, index, x, y, flip);
    SpriteScaleEnabled = enabled;
}

void CSprite::GetAFrameRect(SSpriteRect& out, int animation, int aframe, int x, int y, uint32_t flip, int offsetX,
                            int offsetY) const {
    const int k = AFrameOf(animation, aframe);
    if (k < 0) {
        out = {};
        return;
    }
    // GetFrameRect subtracts its offset from the position, so the animation frame's own offset
    // goes in with the opposite sign: offsetX 0 and ax 5 give ox -5, and the frame lies at x + 5.
    // With the flip it lies at x - 5.
    const float ax = GetAFrameX(animation, aframe);
    const float ay = GetAFrameY(animation, aframe);
    const auto ox = static_cast<int>((flip & kFlipX) != 0 ? static_cast<float>(offsetX) + ax
                                                          : static_cast<float>(offsetX) - ax);
    const auto oy = static_cast<int>((flip & kFlipY) != 0 ? static_cast<float>(offsetY) + ay
                                                          : static_cast<float>(offsetY) - ay);
    // Only the low four flag bits take part. Because of the xor, a flip asked for by both the
    // caller and the animation frame cancels out.
    const uint32_t frameFlip = (GetAFrameFlags(animation, aframe) & 0x0Fu) ^ flip;
    GetFrameRect(out, m_aframeFrame[k], x, y, frameFlip, ox, oy);
}

int CSprite::GetFrameFirstModule(int frame) const {
    // This is the raw index of the first entry, so it names a frame instead of a module when that
    // entry is nested. A frame without entries gives -1.
    const int k = FModuleOf(frame, 0);
    return k >= 0 ? m_fmoduleIndex[k] : -1;
}

int CSprite::GetAnimDuration(int animation) const {
    // Times of 3, 4 and 5 add up to 12. An unknown animation has no frames and lasts 0.
    int total = 0;
    for (int aframe = 0; aframe < GetAnimFrameCount(animation); ++aframe) {
        total += GetAFrameTime(animation, aframe);
    }
    return total;
}

Ptr<ITexture> CSprite::GetModuleTexture(int module) const {
    // Tested against the textures supplied, not against the sheet's image count, so the answer is
    // null between Load and SetTextures.
    if (!HasModule(module) || m_moduleImage[module] >= m_images.size()) {
        return nullptr;
    }
    return m_images[m_moduleImage[module]];
}

bool CSprite::GetModuleUV(int module, float (&out)[4], uint32_t flip, int image) const {
    if (!IsImageModule(module)) {
        return false;
    }
    // Only the low byte is compared with kOwnImage. Another number takes the place of the module's
    // own image, so one layout of modules can be read from several pictures.
    const int index = (image & 0xFF) == kOwnImage ? m_moduleImage[module] : image;
    if (index < 0 || static_cast<size_t>(index) >= m_images.size()) {
        return false;
    }
    return GetModuleUVInTexture(module, out, flip, m_images[static_cast<size_t>(index)].get());
}

bool CSprite::GetModuleUVInTexture(int module, float (&out)[4], uint32_t flip, const ITexture* texture) const {
    // A texture of zero width or height is refused, as the edges are divided by its size.
    if (!IsImageModule(module) || texture == nullptr || texture->getWidth() == 0 || texture->getHeight() == 0) {
        return false;
    }
    const auto width = static_cast<float>(texture->getWidth());
    const auto height = static_cast<float>(texture->getHeight());
    // In a texture 256 wide, a module covering 64 to 128 gets 0.25 and 0.5. The size is that of
    // the texture passed in, so the same module has other coordinates in a picture of another
    // size.
    float left = static_cast<float>(m_moduleX[module]) / width;
    float top = static_cast<float>(m_moduleY[module]) / height;
    float right = static_cast<float>(m_moduleRight[module]) / width;
    float bottom = static_cast<float>(m_moduleBottom[module]) / height;
    // Swapping the edges mirrors the picture while the quad itself stays where it is.
    if ((flip & kFlipX) != 0) {
        std::swap(left, right);
    }
    if ((flip & kFlipY) != 0) {
        std::swap(top, bottom);
    }
    out[0] = left;
    out[1] = top;
    out[2] = right;
    out[3] = bottom;
    return true;
}

// ---- painting ----

ITexture* CSprite::PaintedTexture(int module, int palette) const {
    // A null result tells the painters to skip the module; it covers modules that are not pictures
    // and image numbers beyond the textures supplied.
    if (!IsImageModule(module)) {
        return nullptr;
    }
    const int image = (palette & 0xFF) == kOwnImage ? m_moduleImage[module] : palette;
    if (image < 0 || static_cast<size_t>(image) >= m_images.size()) {
        return nullptr;
    }
    return m_images[static_cast<size_t>(image)].get();
}

void CSprite::SourceRect(int module, uint32_t flip, int32_t (&out)[4]) const {
    out[0] = m_moduleX[module];
    out[1] = m_moduleY[module];
    out[2] = m_moduleRight[module];
    out[3] = m_moduleBottom[module];
    // A flipped module hands the driver a source whose left is greater than its right, here in
    // texture pixels rather than the fractions of GetModuleUV.
    if ((flip & kFlipX) != 0) {
        std::swap(out[0], out[2]);
    }
    if ((flip & kFlipY) != 0) {
        std::swap(out[1], out[3]);
    }
}

// The entry's offset goes against the caller's flip; a module entry is then moved back by its size on each
// flipped axis (the picture's own flip, caller's flip xor the entry's, is the painter's).
bool CSprite::PlaceEntry(int frame, int index, float x, float y, uint32_t flip, SPlacedEntry& out) const {
    const int k = FModuleOf(frame, index);
    if (k < 0) {
        return false;
    }
    out.flags = GetFModuleFlags(k);
    out.index = m_fmoduleIndex[k];
    out.nested = (out.flags & kNestedFrame) != 0;
    out.x = (flip & kFlipX) != 0 ? x - GetFModuleX(k) : x + GetFModuleX(k);
    out.y = (flip & kFlipY) != 0 ? y - GetFModuleY(k) : y + GetFModuleY(k);
    // With x 200, an offset of 20 and a width of 50, a module covers 220..270, and flipped
    // 130..180. A nested frame is not moved back by a size, because the flip is passed on and each
    // of its modules is moved back in turn.
    if (!out.nested) {
        if ((flip & kFlipX) != 0) {
            out.x -= GetModuleWidth(out.index);
        }
        if ((flip & kFlipY) != 0) {
            out.y -= GetModuleHeight(out.index);
        }
    }
    return true;
}

void CSprite::PaintFrame(int frame, float x, float y, uint32_t flip, int alpha) {
    // Entries are painted in table order, so a later one covers an earlier one where they overlap.
    for (int index = 0; index < GetFrameFModuleCount(frame); ++index) {
        PaintFModule(frame, index, x, y, flip, alpha, kOwnImage);
    }
}

void CSprite::PaintFModule(int frame, int index, float x, float y, uint32_t flip, int alpha, int palette) {
    SPlacedEntry entry;
    if (!PlaceEntry(frame, index, x, y, flip, entry)) {
        return;
    }
    if (entry.nested) {
        // The whole flag byte goes into the xor, but the frame and module painters test only its
        // flip bits. The palette is not passed on: modules in a nested frame use their own images.
        PaintFrame(entry.index, entry.x, entry.y, flip ^ entry.flags, alpha);
        return;
    }
    PaintModule(entry.index, entry.x, entry.y, flip ^ entry.flags, alpha, palette);
}

void CSprite::PaintModule(int module, float x, float y, uint32_t flip, int alpha, int palette) {
    ITexture* texture = PaintedTexture(module, palette);
    IVideoDriver* driver = SpriteVideoDriver();
    if (texture == nullptr || driver == nullptr) {
        return;
    }
    int32_t source[4];
    SourceRect(module, flip, source);
    // Only the destination is scaled. A module 32 pixels wide at scale 2 is stretched over 64
    // while its source stays 32.
    const rect<float> destination(x, y, x + GetModuleWidth(module), y + GetModuleHeight(module));
    SColor colors[4];
    SpriteCornerColors(color, alpha, colors);
    // Must come before the draw: it may have to flush quads queued under another blend, and it
    // sets the blend this quad is queued with.
    SelectModuleMaterial(*driver, texture);
    const rect<int> clip = SpriteClipOf(SpriteClipRect);
    driver->draw2DRectangle(destination, rect<int>(source[0], source[1], source[2], source[3]), colors, &clip);
}

// Adds the animation frame's own offset, unless kNoAFrameOffset is set, and paints its frame with
// the two flips combined. The offset is taken from offsetX, which is itself taken from x: with x
// 100, offsetX 0 and an offset of 8 the frame lands at 108, and flipped at 92.
void CSprite::PaintAFrame(int animation, int aframe, float x, float y, uint32_t flip, float offsetX, float offsetY,
                          int alpha) {
    const int k = AFrameOf(animation, aframe);
    if (k < 0) {
        return;
    }
    if ((flip & kNoAFrameOffset) == 0) {
        const float ax = GetAFrameX(animation, aframe);
        const float ay = GetAFrameY(animation, aframe);
        offsetX = (flip & kFlipX) != 0 ? offsetX + ax : offsetX - ax;
        offsetY = (flip & kFlipY) != 0 ? offsetY + ay : offsetY - ay;
    }
    PaintFrame(m_aframeFrame[k], x - offsetX, y - offsetY, flip ^ GetAFrameFlags(animation, aframe), alpha);
}

void CSprite::PaintFrameRotated(int frame, float angle, float x, float y, uint32_t flip, int alpha) {
    // The modules of the frame all turn about the same point x, y, so they keep their places
    // relative to one another.
    for (int index = 0; index < GetFrameFModuleCount(frame); ++index) {
        PaintFModuleRotated(frame, index, angle, x, y, flip, alpha);
    }
}

void CSprite::PaintFModuleRotated(int frame, int index, float angle, float x, float y, uint32_t flip, int alpha) {
    SPlacedEntry entry;
    if (!PlaceEntry(frame, index, x, y, flip, entry)) {
        return;
    }
    if (entry.nested) {
        // A nested entry goes through the unrotated path: it is painted upright at its usual
        // place, and the angle applies only to the frame's direct modules.
        PaintFModule(frame, index, x, y, flip, alpha, kOwnImage);
        return;
    }
    // The frame's origin is passed as the pivot, apart from the place the module would have
    // without the turn.
    PaintModuleRotated(entry.index, angle, x, y, entry.x, entry.y, flip ^ entry.flags, alpha, kOwnImage);
}

void CSprite::PaintModuleRotated(int module, float angle, float pivotX, float pivotY, float x, float y,
                                 uint32_t flip, int alpha, int palette) {
    ITexture* texture = PaintedTexture(module, palette);
    IVideoDriver* driver = SpriteVideoDriver();
    if (texture == nullptr || driver == nullptr) {
        return;
    }
    int32_t source[4];
    SourceRect(module, flip, source);
    SColor colors[4];
    SpriteCornerColors(color, alpha, colors);
    SelectModuleMaterial(*driver, texture);

    // The angle is in degrees.
    const double radians = static_cast<double>(angle) * std::numbers::pi / 180.0;
    const double cosine = std::cos(radians);
    const double sine = std::sin(radians);
    const float right = x + GetModuleWidth(module);
    const float bottom = y + GetModuleHeight(module);
    // The corners run from top left by way of top right and bottom right to bottom left. The order
    // must be kept, since the source rectangle is matched to the points by it.
    const float cornersIn[4][2] = {{x, y}, {right, y}, {right, bottom}, {x, bottom}};
    vantor::core::vector2d<float> corners[4];
    for (int corner = 0; corner < 4; ++corner) {
        // Each corner is turned about the pivot: with the pivot at 0, 0 and an angle of 90, the
        // corner 10, 0 moves to 0, 10, which is clockwise where y grows downward.
        const double dx = static_cast<double>(cornersIn[corner][0]) - pivotX;
        const double dy = static_cast<double>(cornersIn[corner][1]) - pivotY;
        corners[corner].X = static_cast<float>(pivotX + dx * cosine - dy * sine);
        corners[corner].Y = static_cast<float>(pivotY + dx * sine + dy * cosine);
    }
    const rect<int> clip = SpriteClipOf(SpriteClipRect);
    driver->draw2DRectangleByPoints(corners, rect<int>(source[0], source[1], source[2], source[3]), colors, &clip);
}

// ---- quads for 3-D nodes ----

void CSprite::AddFrameQuads(CHudQuadBatchSceneNode& node, int frame, float x, float y, uint32_t flip) const {
    // The same walk as PaintFrame, with the same placing and flips, but the quads go into the
    // node; the clip rectangle, the alpha and the blend override play no part.
    for (int index = 0; index < GetFrameFModuleCount(frame); ++index) {
        AddFModuleQuads(node, frame, index, x, y, flip);
    }
}

void CSprite::AddFModuleQuads(CHudQuadBatchSceneNode& node, int frame, int index, float x, float y,
                              uint32_t flip) const {
    SPlacedEntry entry;
    if (!PlaceEntry(frame, index, x, y, flip, entry)) {
        return;
    }
    if (entry.nested) {
        AddFrameQuads(node, entry.index, entry.x, entry.y, flip ^ entry.flags);
        return;
    }
    AddModuleQuad(node, entry.index, entry.x, entry.y, flip ^ entry.flags);
}

void CSprite::AddModuleQuad(CHudQuadBatchSceneNode& node, int module, float x, float y, uint32_t flip) const {
    float uv[4];
    // Fails for modules that are not pictures and for images without a texture, which then add
    // nothing. Its success also makes the index into the textures below valid.
    if (!GetModuleUV(module, uv, flip, kOwnImage)) {
        return;
    }
    // The first module added sets the node's texture and later ones leave it, so the modules put
    // into one node should share an image.
    if (!node.HasTexture()) {
        node.SetTexture(m_images[m_moduleImage[module]].get());
    }
    // The quad starts at 0, 0 with the scaled size and is moved by the vector. Sheet y becomes
    // negative depth: a module at 12, 30 is placed at 12, 0, -30.
    node.AddQuad(SQuadRect{0.0f, 0.0f, GetModuleWidth(module), GetModuleHeight(module)},
                 SQuadRect{uv[0], uv[1], uv[2], uv[3]}, vantor::core::vector3df(x, 0.0f, -y));
}
