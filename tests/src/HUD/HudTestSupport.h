#pragma once

#include "Device/ScreenSize.h"
#include "GameThread/GameThreadState.h"
#include "HUD/CFont.h"
#include "HUD/CSprite.h"
#include "HUD/CSpriteManager.h"
#include "Level/ILevelHost.h"
#include "Sound/CSoundManager.h"
#include "tests/support/QuietDevice.h"
#include "tests/support/Recording2DDriver.h"
#include "tools/bsprite/SpriteSheetWriter.h"
#include "tools/vantor/StringWriteFile.h"

#include "vantor/io/CMemoryReadFile.h"

#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <string>
#include <vector>

// The screen size the controls are laid out on, put back afterwards.
class ScreenSizeScope {
public:
    ScreenSizeScope(int32_t width, int32_t height) : m_width(ScreenWidth), m_height(ScreenHeight) {
        ScreenWidth = width;
        ScreenHeight = height;
    }
    ~ScreenSizeScope() {
        ScreenWidth = m_width;
        ScreenHeight = m_height;
    }

private:
    int32_t m_width;
    int32_t m_height;
};

// A readable file over the bytes.
inline vantor::Ptr<vantor::io::IReadFile> ReadBytes(const std::string& bytes) {
    return vantor::io::createMemoryReadFile(bytes.data(), static_cast<int32_t>(bytes.size()), "memory", false);
}

// Notes the sounds played by name.
class SoundLog : public CSoundManager {
public:
    int64_t PlaySoundByName(const std::string& name, int /*loop*/, int /*fadeInMs*/) override {
        played.push_back(name);
        return 1;
    }
    std::vector<std::string> played;
};

// A sound manager whose voice streams last as the test says (0 for a file it does not know); it notes the
// streams played and how often the streams were stopped.
class VoiceSounds : public CSoundManager {
public:
    int32_t PlayStream(const std::string& fileName) override {
        streams.push_back(fileName);
        const auto found = durations.find(fileName);
        return found != durations.end() ? found->second : 0;
    }
    void StopStreamGroups() override { ++streamStops; }
    std::map<std::string, int32_t> durations;
    std::vector<std::string> streams;
    int streamStops = 0;
};

// A sheet whose frames the test gives (frame f one module of its size), noting every frame painted with its
// place, alpha and colour. The sheets share one recording driver, which is the engine device's driver only
// inside a PaintScope (the engine device of the fixture, or one made for the scope); each sheet's modules lie
// in a band of texels of its own, so a sheet finds its draws by their source.
class RecordingSprite : public CSprite {
public:
    struct SPaint {
        int32_t frame;
        int32_t x;
        int32_t y;
        int32_t alpha;
        uint32_t rgb; // the colour word's red, green and blue
    };

    // Frame f shows its module at each offset that layouts gives for it (a frame of several frame-modules, as a
    // layout's anchors), else once at (0, 0).
    using SLayouts = std::map<int32_t, std::vector<std::pair<int16_t, int16_t>>>;

    // With animated, animation 0 (and each further one up to animations) shows the first frame.
    explicit RecordingSprite(const std::vector<std::pair<int32_t, int32_t>>& frames = {}, bool animated = false,
                             int animations = 1, const SLayouts& layouts = {})
        : m_band(NextBand()), m_frameStride(FrameStride(frames.size())) {
        if (s_users++ == 0) {
            s_driver = new tests::Recording2DDriver(nullptr);
        }
        m_firstDraw = s_driver->draws.size();
        tools::SpriteSheet sheet;
        sheet.images = {"recorded.png"};
        std::vector<tools::SpriteSheet::Module> pictures;
        for (size_t frame = 0; frame < frames.size(); ++frame) {
            pictures.push_back({static_cast<int16_t>(static_cast<int>(frame) * m_frameStride), static_cast<int16_t>(m_band * kBand),
                                static_cast<int16_t>(frames[frame].first),
                                static_cast<int16_t>(frames[frame].second)});
        }
        for (size_t frame = 0; frame < pictures.size(); ++frame) {
            sheet.modules.push_back(pictures[frame]);
            const auto module = static_cast<uint16_t>(frame);
            const auto layout = layouts.find(static_cast<int32_t>(frame));
            std::vector<tools::SpriteSheet::FrameModule> entries;
            if (layout == layouts.end()) {
                entries.push_back({module, 0, 0, 0});
            }
            for (size_t entry = 0; layout != layouts.end() && entry < layout->second.size(); ++entry) {
                entries.push_back({module, layout->second[entry].first, layout->second[entry].second, 0});
            }
            sheet.AddFrame(entries);
        }
        for (int animation = 0; animated && animation < animations; ++animation) {
            sheet.AddAnimation({{0, 1}});
        }
        const std::string bytes = tools::WriteSpriteSheet(sheet);
        Load(ReadBytes(bytes).get());
        vantor::video::STextureDesc description;
        description.format = vantor::video::EPF_R8G8B8A8;
        description.width = 16;
        description.height = 16;
        SetTextures({s_driver->createTexture(("recorded" + std::to_string(m_band)).c_str(), description)});
    }
    ~RecordingSprite() override {
        SetTextures({});
        if (--s_users == 0) {
            s_driver = nullptr;
        }
    }

    // While it lives the sheets' driver draws for the engine device.
    class PaintScope {
    public:
        PaintScope() {
            m_device = dynamic_cast<tests::QuietDevice*>(GetEngineDevice());
            if (m_device == nullptr) {
                m_device = new tests::QuietDevice;
                SetEngineDevice(m_device);
                m_ownDevice = true;
            }
            m_previousDriver = m_device->SwapVideoDriver(s_driver);
        }
        ~PaintScope() {
            m_device->SwapVideoDriver(m_previousDriver);
            if (m_ownDevice) {
                SetEngineDevice(nullptr);
            }
        }
        PaintScope(const PaintScope&) = delete;
        PaintScope& operator=(const PaintScope&) = delete;

    private:
        vantor::Ptr<tests::QuietDevice> m_device;
        vantor::Ptr<vantor::video::IVideoDriver> m_previousDriver;
        bool m_ownDevice = false;
    };

    // The frames painted since the sheet was made or last cleared.
    std::vector<SPaint> Paints() const {
        std::vector<SPaint> paints;
        const auto& draws = s_driver->draws;
        for (size_t index = m_firstDraw; index < draws.size(); ++index) {
            const tests::Recording2DDriver::SDraw& draw = draws[index];
            if (draw.kind != tests::Recording2DDriver::kRectangle ||
                draw.source.UpperLeftCorner.Y / kBand != m_band) {
                continue;
            }
            paints.push_back({draw.source.UpperLeftCorner.X / m_frameStride,
                              static_cast<int32_t>(draw.destination.UpperLeftCorner.X),
                              static_cast<int32_t>(draw.destination.UpperLeftCorner.Y),
                              static_cast<int32_t>(draw.colors[0].getAlpha()), draw.colors[0].color & 0xFFFFFFu});
        }
        return paints;
    }
    void ClearPaints() { m_firstDraw = s_driver->draws.size(); }

private:
    // Frames sit side by side in the module space (16-bit): sheets of many frames space them more narrowly,
    // so that their frames stay below 128 pixels wide.
    static constexpr int kFrameStride = 256;
    static constexpr int kNarrowFrameStride = 128;
    static constexpr size_t kMaxWideFrames = 127;
    // Sheets of more frames than fit at the narrow stride space them closer still: a paint is told by its
    // frame's left edge alone, so a wider frame may reach into its neighbours' space.
    static constexpr int kNarrowestFrameStride = 64;
    static constexpr size_t kMaxNarrowFrames = 255;
    static int FrameStride(size_t frames) {
        if (frames > kMaxNarrowFrames) {
            return kNarrowestFrameStride;
        }
        return frames > kMaxWideFrames ? kNarrowFrameStride : kFrameStride;
    }
    static constexpr int kBand = 128;
    static int NextBand() {
        static int next = 0;
        next = (next + 1) % 200;
        return next;
    }

    static inline int s_users = 0;
    static inline vantor::Ptr<tests::Recording2DDriver> s_driver;
    int m_band;
    int m_frameStride;
    size_t m_firstDraw = 0;
};

// Texts by key and id in the level's tables (table 2 holds the speakers), noting the tables selected.
class LevelTextHost : public ILevelHost {
public:
    LevelTextHost() { SetLevelHost(this); }
    ~LevelTextHost() override { SetLevelHost(nullptr); }

    void LoadLevelSprites() override {}
    void ApplyDeviceMotionSetting() override {}
    void UnloadTutorialSprites() override {}
    void UnloadLevelResources() override {}
    bool IsTopStateOfKind(int32_t /*kind*/) const override { return false; }
    void PushMissionCompleteState() override {}
    void PushMissionFailedState() override {}
    bool SaveLevelCheckpoint() override { return false; }
    void SelectTextTable(int index) override {
        table = index;
        tables.push_back(index);
    }
    std::string GetText(int32_t textId) const override {
        const auto found = texts.find({table, textId});
        return found != texts.end() ? found->second : std::string();
    }
    int32_t GetTextIdByKey(const char* key) const override {
        const auto found = ids.find(key);
        return table == kLevelTextTable && found != ids.end() ? found->second : -1;
    }
    std::string GetTextKey(int32_t textId) const override {
        const auto found = keys.find({table, textId});
        return found != keys.end() ? found->second : std::string();
    }

    std::map<std::string, int32_t> ids;
    std::map<std::pair<int, int32_t>, std::string> texts;
    std::map<std::pair<int, int32_t>, std::string> keys;
    int table = kMainTextTable;
    std::vector<int> tables;
};

// A font of 6 x 8 pixel characters that wraps at blanks and notes what it draws with its outline switch
// and colour at the time.
class RecordingFont : public CFont {
public:
    struct SDraw {
        std::string text;
        int x;
        int y;
        int anchor;
        int alpha;
        uint8_t outline;
        int end;
        std::string caret;
        uint32_t color;
    };
    static constexpr int kCharWidth = 6;
    static constexpr int kLineHeight = 8;

    uint32_t DrawString(const char* text, int x, int y, int anchor, int alpha, int /*first*/, int end,
                        const char* caret, bool /*fade*/) override {
        draws.push_back({text, x, y, anchor, alpha, m_outline, end, caret != nullptr ? caret : "", m_color});
        return 0;
    }
    void WrapText(const char* source, char* destination, size_t capacity, int width, char separator) override {
        std::string text = source;
        const size_t perLine = static_cast<size_t>(width / kCharWidth);
        size_t lineStart = 0;
        size_t lastBreak = std::string::npos;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == separator) {
                lastBreak = i;
            }
            if (i - lineStart >= perLine && lastBreak != std::string::npos && lastBreak > lineStart) {
                text[lastBreak] = '\n';
                lineStart = lastBreak + 1;
            }
        }
        text.copy(destination, std::min(text.size(), capacity - 1));
        destination[std::min(text.size(), capacity - 1)] = '\0';
    }
    int GetTextSize(const char* text, int& width, int& height, std::vector<int>* /*lineWidths*/) override {
        const std::string s = text;
        const int lines = 1 + static_cast<int>(std::count(s.begin(), s.end(), '\n'));
        width = static_cast<int>(s.size()) * kCharWidth;
        height = lines * kLineHeight;
        return lines;
    }
    void SetOutline(uint8_t on) override { m_outline = on; }
    uint8_t GetOutline() const override { return m_outline; }
    void SetColor(uint32_t color) override { m_color = color; }
    uint32_t GetColor() const override { return m_color; }
    void SetLineSpacing(int16_t pixels) override { m_lineSpacing = pixels; }
    int GetLineSpacing() const override { return m_lineSpacing; }

    std::vector<SDraw> draws;

private:
    uint8_t m_outline = 7;
    uint32_t m_color = 0xFFFFFFFFu;
    int m_lineSpacing = 0;
};

// A new object of the type made of the arguments, cached under the name (the cache owns it); the object.
template <class T, class... Args> T* CacheNew(CSpriteManager& sprites, const char* name, Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* object = owned.get();
    sprites.AdoptSprite(name, std::move(owned));
    return object;
}
