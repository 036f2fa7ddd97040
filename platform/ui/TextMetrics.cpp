/*
 * Measures a line of UTF-8 text by adding up its glyph advances, and shortens text that is too
 * wide by measuring ever shorter prefixes. One shared metrics object serves the callers: it is
 * built on first request under a lock and handed out as a shared pointer, so replacing it leaves a
 * caller that still holds the old one unharmed. A library or font that fails to open leaves a null
 * face, whose text measures 0 and so fits a width of 0 or more.
 */
#include "platform/ui/TextMetrics.h"

#include "platform/app/Utf8Text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <mutex>

namespace platform::ui {

namespace {

constexpr const char* kEllipsis = "\xE2\x80\xA6";
constexpr const char* kRegularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Byte length of the first n code points.
std::size_t PrefixBytes(const std::string& text, std::size_t codePoints) {
    // Each round takes one lead byte and then its continuation bytes (10xxxxxx), so a cut never
    // splits a character: for "aé" and 2 code points, i goes 0, 1, 3.
    std::size_t i = 0;
    for (std::size_t n = 0; n < codePoints && i < text.size(); ++n) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) {
            ++i;
        }
    }
    return i;
}

class FreeTypeTextMetrics final : public TextMetrics {
public:
    FreeTypeTextMetrics() {
        if (FT_Init_FreeType(&m_library) != 0) {
            m_library = nullptr;
            std::fprintf(stderr, "TextMetrics: FreeType could not start; text measures 0\n");
            return;
        }
        m_faces[0] = Open(kRegularFont);
        m_faces[1] = Open(kBoldFont);
    }
    ~FreeTypeTextMetrics() override {
        // The faces go before the library, because FT_Done_FreeType frees the faces still open and
        // would leave these pointers dangling.
        for (FT_Face face : m_faces) {
            if (face != nullptr) {
                FT_Done_Face(face);
            }
        }
        if (m_library != nullptr) {
            FT_Done_FreeType(m_library);
        }
    }

    float widthOf(const std::string& text, const UIFont& font) const override {
        FT_Face face = m_faces[font.bold ? 1 : 0];
        if (face == nullptr || font.size <= 0.0f) {
            return 0.0f;
        }
        // A face is not safe to use from two threads at once.
        std::lock_guard<std::mutex> hold(m_lock);
        // 26.6 fixed point, at 72 dots per inch: one pixel per point.
        FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(font.size * 64.0f), 72, 72);
        FT_Pos advance = 0;
        for (char32_t point : platform::app::Utf8CodePoints(text)) {
            // Without hinting the advances keep their fractions of a pixel. A character that fails
            // to load adds nothing.
            if (FT_Load_Char(face, point, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0) {
                advance += face->glyph->advance.x;
            }
        }
        return static_cast<float>(advance) / 64.0f;
    }

private:
    FT_Face Open(const char* path) {
        FT_Face face = nullptr;
        if (m_library == nullptr || FT_New_Face(m_library, path, 0, &face) != 0) {
            std::fprintf(stderr, "TextMetrics: font %s cannot be read; its text measures 0\n", path);
            return nullptr;
        }
        return face;
    }

    FT_Library m_library = nullptr;
    FT_Face m_faces[2] = {nullptr, nullptr};
    // Mutable because widthOf is const yet sets the size of a shared face and loads into its
    // single glyph slot.
    mutable std::mutex m_lock;
};

std::mutex g_metricsLock;
std::shared_ptr<const TextMetrics> g_metrics;

} // namespace

std::unique_ptr<TextMetrics> MakeFreeTypeTextMetrics() {
    return std::make_unique<FreeTypeTextMetrics>();
}

// Counts characters, not bytes: "été" at size 10 with a ratio of 0.5 measures 15.
float FixedAdvanceTextMetrics::widthOf(const std::string& text, const UIFont& font) const {
    return static_cast<float>(platform::app::Utf8CodePoints(text).size()) * font.size * m_advancePerPoint;
}

std::shared_ptr<const TextMetrics> CurrentTextMetrics() {
    std::lock_guard<std::mutex> hold(g_metricsLock);
    // Also true after SetTextMetrics was given null, which is how FreeType's metrics come back.
    if (!g_metrics) {
        g_metrics = MakeFreeTypeTextMetrics();
    }
    return g_metrics;
}

void SetTextMetrics(std::shared_ptr<const TextMetrics> metrics) {
    std::lock_guard<std::mutex> hold(g_metricsLock);
    g_metrics = std::move(metrics);
}

std::string TruncateTail(const std::string& text, const UIFont& font, float width, const TextMetrics& metrics) {
    if (metrics.widthOf(text, font) <= width) {
        return text;
    }
    const std::size_t points = platform::app::Utf8CodePoints(text).size();
    // The test comes before the decrement, so 3 characters try 2, 1 and 0 kept, the last being the
    // ellipsis alone. Each try is measured whole, ellipsis included.
    for (std::size_t keep = points; keep-- > 0;) {
        const std::string cut = text.substr(0, PrefixBytes(text, keep)) + kEllipsis;
        if (metrics.widthOf(cut, font) <= width) {
            return cut;
        }
    }
    return {};
}

} // namespace platform::ui
