/*
 * Paints the current alert into a finished frame's pixel buffer. SetShown stores the contents
 * under a lock; PaintShown takes a copy, and Paint dims the frame, wraps the texts, works out the
 * panel's height from the line and button counts, then draws panel, texts and buttons through
 * Canvas. Canvas turns top-left coordinates into the bottom-up buffer and clips, while Typeface
 * measures and renders glyphs. The two font faces are shared and have their size reset at each
 * use, so the work on them runs under the lock in Paint.
 */
#include "platform/app/AlertPanelPainter.h"

#include "platform/app/Utf8Text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

namespace platform::app {

namespace {

constexpr const char* kRegularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// The panel's measures in points, as the device's alert has them.
constexpr float kPanelWidth = 270.0f;
constexpr float kScreenMargin = 16.0f;
constexpr float kPadding = 16.0f;
constexpr float kTitleSize = 17.0f;
constexpr float kMessageSize = 13.0f;
constexpr float kLineGap = 4.0f;
constexpr float kButtonHeight = 44.0f;
constexpr float kButtonTextSize = 17.0f;
constexpr float kCornerRadius = 13.0f;
// What the frame keeps of its brightness behind the alert.
constexpr float kDimming = 0.6f;

struct Colour {
    uint8_t r, g, b;
};
constexpr Colour kPanel{242, 242, 242};
constexpr Colour kText{0, 0, 0};
constexpr Colour kButtonText{0, 122, 255};
constexpr Colour kRule{200, 200, 204};

std::mutex& ShownLock() {
    static std::mutex lock;
    return lock;
}

std::optional<AlertPanelPainter::Contents>& ShownContents() {
    static std::optional<AlertPanelPainter::Contents> shown;
    return shown;
}

// The upright image being painted: pixel (x, y) counted from the top left.
class Canvas {
public:
    Canvas(int width, int height, std::vector<uint8_t>& bottomUpRgba)
        : m_width(width), m_height(height), m_rgba(bottomUpRgba) {}

    int width() const { return m_width; }
    int height() const { return m_height; }

    void Dim(float kept) {
        for (std::size_t i = 0; i + 3 < m_rgba.size(); i += 4) {
            for (std::size_t c = 0; c < 3; ++c) {
                m_rgba[i + c] = static_cast<uint8_t>(static_cast<float>(m_rgba[i + c]) * kept);
            }
        }
    }
    // Covers the pixel with the colour by the share (0 to 255).
    void Blend(int x, int y, Colour colour, int share) {
        // Fills and glyphs are clipped here, so callers may pass coordinates outside the image, as
        // a panel taller than the frame does.
        if (x < 0 || y < 0 || x >= m_width || y >= m_height || share <= 0) {
            return;
        }
        // Rows are stored bottom first, so y is flipped: in a 4 by 3 image, pixel (1, 0) starts at
        // byte ((3 - 1 - 0) * 4 + 1) * 4 = 36.
        uint8_t* pixel = &m_rgba[(static_cast<std::size_t>(m_height - 1 - y) * static_cast<std::size_t>(m_width) +
                                  static_cast<std::size_t>(x)) *
                                 4];
        // The old colour's part of 255: black at share 128 over a channel of 200 gives 200 * 127 /
        // 255 = 99.
        const int kept = 255 - std::min(share, 255);
        const uint8_t channels[3] = {colour.r, colour.g, colour.b};
        for (int c = 0; c < 3; ++c) {
            pixel[c] = static_cast<uint8_t>((pixel[c] * kept + channels[c] * (255 - kept)) / 255);
        }
    }
    void Fill(int left, int top, int right, int bottom, Colour colour) {
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                Blend(x, y, colour, 255);
            }
        }
    }
    // A filled rectangle whose corners are rounded by the radius (pixels).
    void FillRounded(int left, int top, int right, int bottom, int radius, Colour colour) {
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                // (cx, cy) is the nearest point of the rectangle spanned by the corner centres, so
                // away from the corners dx or dy is 0. With radius 13 the top left pixel has dx =
                // dy = -13, and 338 > 169 leaves it out; 13 rows lower dy is 0, and 169 <= 169
                // paints it. The - 1 makes the far sides mirror the near ones.
                const int cx = x < left + radius ? left + radius : x >= right - radius ? right - radius - 1 : x;
                const int cy = y < top + radius ? top + radius : y >= bottom - radius ? bottom - radius - 1 : y;
                const int dx = x - cx;
                const int dy = y - cy;
                if (dx * dx + dy * dy <= radius * radius) {
                    Blend(x, y, colour, 255);
                }
            }
        }
    }

private:
    int m_width;
    int m_height;
    std::vector<uint8_t>& m_rgba;
};

// DejaVu Sans and its bold face, opened once; a face that cannot be opened draws nothing (logged once).
class Typeface {
public:
    static Typeface& Get() {
        static Typeface typeface;
        return typeface;
    }

    // The width of the line in pixels at the size.
    int WidthOf(const std::u32string& line, int sizePixels, bool bold) {
        FT_Face face = Prepare(sizePixels, bold);
        int width = 0;
        // Must step as Draw does, in whole pixels per glyph, or centred lines would sit off
        // centre. Advances are in 1/64 pixel: 640 >> 6 is 10. A glyph that fails to load adds
        // nothing, and Draw likewise does not move on for it.
        for (const char32_t point : line) {
            if (face != nullptr && FT_Load_Char(face, point, FT_LOAD_DEFAULT) == 0) {
                width += static_cast<int>(face->glyph->advance.x >> 6);
            }
        }
        return width;
    }
    // Draws the line with its baseline at y, from x.
    void Draw(Canvas& canvas, const std::u32string& line, int x, int baseline, int sizePixels, bool bold,
              Colour colour) {
        FT_Face face = Prepare(sizePixels, bold);
        if (face == nullptr) {
            return;
        }
        for (const char32_t point : line) {
            // FT_LOAD_RENDER leaves the coverage bitmap in the face's glyph slot, which the next
            // load overwrites, so the glyph is blended before moving on.
            if (FT_Load_Char(face, point, FT_LOAD_RENDER) != 0) {
                continue;
            }
            const FT_GlyphSlot glyph = face->glyph;
            const FT_Bitmap& bitmap = glyph->bitmap;
            for (unsigned row = 0; row < bitmap.rows; ++row) {
                for (unsigned column = 0; column < bitmap.width; ++column) {
                    const uint8_t coverage = bitmap.buffer[static_cast<std::ptrdiff_t>(row) * bitmap.pitch +
                                                           static_cast<std::ptrdiff_t>(column)];
                    // bitmap_left is measured to the right of the pen and bitmap_top upwards from
                    // the baseline, so the latter is subtracted, as y grows downwards.
                    canvas.Blend(x + glyph->bitmap_left + static_cast<int>(column),
                                 baseline - glyph->bitmap_top + static_cast<int>(row), colour, coverage);
                }
            }
            x += static_cast<int>(glyph->advance.x >> 6);
        }
    }
    // The ascent of the face at the size, in pixels.
    int Ascent(int sizePixels, bool bold) {
        FT_Face face = Prepare(sizePixels, bold);
        return face != nullptr ? static_cast<int>(face->size->metrics.ascender >> 6) : sizePixels;
    }

private:
    Typeface() {
        if (FT_Init_FreeType(&m_library) != 0) {
            m_library = nullptr;
            std::fprintf(stderr, "[app] alerts: FreeType could not start; their texts are not drawn\n");
            return;
        }
        m_faces[0] = Open(kRegularFont);
        m_faces[1] = Open(kBoldFont);
    }
    ~Typeface() {
        // Faces go before the library, since FT_Done_FreeType also frees the faces still open, and
        // they must not be released after it.
        for (FT_Face face : m_faces) {
            if (face != nullptr) {
                FT_Done_Face(face);
            }
        }
        if (m_library != nullptr) {
            FT_Done_FreeType(m_library);
        }
    }
    FT_Face Open(const char* path) {
        FT_Face face = nullptr;
        if (m_library == nullptr || FT_New_Face(m_library, path, 0, &face) != 0) {
            std::fprintf(stderr, "[app] alerts: the font %s cannot be read; its texts are not drawn\n", path);
            return nullptr;
        }
        return face;
    }
    FT_Face Prepare(int sizePixels, bool bold) {
        FT_Face face = m_faces[bold ? 1 : 0];
        // Message and buttons use the same regular face at different sizes, so the size is set on
        // every call. Width 0 means the same as the height; a small scale can round a size to 0,
        // which is raised to 1.
        if (face != nullptr && FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::max(sizePixels, 1))) != 0) {
            return nullptr;
        }
        return face;
    }

    FT_Library m_library = nullptr;
    FT_Face m_faces[2] = {nullptr, nullptr};
};

// The text broken into lines at spaces so that each fits the width (a word wider than the width stands alone).
std::vector<std::u32string> WrapLines(const std::string& text, int width, int sizePixels, bool bold) {
    std::vector<std::u32string> paragraphs(1);
    for (const char32_t point : Utf8CodePoints(text)) {
        if (point == U'\n') {
            paragraphs.emplace_back();
        } else {
            paragraphs.back().push_back(point);
        }
    }
    Typeface& typeface = Typeface::Get();
    std::vector<std::u32string> lines;
    for (const std::u32string& paragraph : paragraphs) {
        std::u32string line;
        std::size_t at = 0;
        // The <= admits an empty last word after a trailing space; at the paragraph's end at
        // becomes size + 1, which ends the loop.
        while (at <= paragraph.size()) {
            const std::size_t space = std::min(paragraph.find(U' ', at), paragraph.size());
            const std::u32string word = paragraph.substr(at, space - at);
            const std::u32string joined = line.empty() ? word : line + U' ' + word;
            // With glyphs 10 wide and a width of 80, "one two" (70) fits but "one two three" (130)
            // does not: "one two" is stored and "three" opens the next line. Testing for an empty
            // line first keeps a too wide word from storing an empty line before it.
            if (!line.empty() && typeface.WidthOf(joined, sizePixels, bold) > width) {
                lines.push_back(line);
                line = word;
            } else {
                line = joined;
            }
            at = space + 1;
        }
        // An empty paragraph yields no line, so blank lines in the text take no height.
        if (!line.empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

} // namespace

void AlertPanelPainter::SetShown(std::optional<Contents> contents) {
    const std::lock_guard<std::mutex> hold(ShownLock());
    ShownContents() = std::move(contents);
}

std::optional<AlertPanelPainter::Contents> AlertPanelPainter::Shown() {
    const std::lock_guard<std::mutex> hold(ShownLock());
    return ShownContents();
}

bool AlertPanelPainter::PaintShown(int width, int height, float scale, std::vector<uint8_t>& bottomUpRgba) {
    const std::optional<Contents> shown = Shown();
    if (!shown) {
        return false;
    }
    // Works on the copy, so SetShown does not have to wait for a whole paint. The result says that
    // an alert is up: it is true even when Paint returns early.
    Paint(*shown, width, height, scale, bottomUpRgba);
    return true;
}

void AlertPanelPainter::Paint(const Contents& alert, int width, int height, float scale,
                              std::vector<uint8_t>& bottomUpRgba) {
    // Canvas checks coordinates against width and height, not against the buffer, so the buffer
    // must hold four bytes for each pixel; a larger one is accepted.
    if (width <= 0 || height <= 0 || bottomUpRgba.size() < static_cast<std::size_t>(width) * height * 4) {
        return;
    }
    // FreeType's faces are not to be used by two threads at once (two screens may present on two).
    static std::mutex paintLock;
    const std::lock_guard<std::mutex> hold(paintLock);
    const float points = scale > 0.0f ? scale : 1.0f;
    const auto px = [points](float value) { return static_cast<int>(std::lround(value * points)); };
    Canvas canvas(width, height, bottomUpRgba);
    // Done before the width test below, so a frame too narrow for text is dimmed but gets no
    // panel.
    canvas.Dim(kDimming);

    Typeface& typeface = Typeface::Get();
    // At scale 2 a frame 640 wide gives min(540, 640 - 64) = 540, a text width of 540 - 64 = 476
    // and a left edge at 50.
    const int panelWidth = std::min(px(kPanelWidth), width - 2 * px(kScreenMargin));
    const int textWidth = panelWidth - 2 * px(kPadding);
    if (textWidth <= 0) {
        return;
    }
    const std::vector<std::u32string> title = WrapLines(alert.title, textWidth, px(kTitleSize), true);
    const std::vector<std::u32string> message = WrapLines(alert.message, textWidth, px(kMessageSize), false);
    const int titleLine = px(kTitleSize + kLineGap);
    const int messageLine = px(kMessageSize + kLineGap);
    // Having no buttons also counts as side by side, but buttonRows is then 0 and the loop below,
    // which divides by the count, does not run.
    const bool buttonsSideBySide = alert.buttons.size() <= 2;
    const int buttonRows = alert.buttons.empty() ? 0 : buttonsSideBySide ? 1 : static_cast<int>(alert.buttons.size());
    // At scale 1, one title line, two message lines and two buttons give 21 + 4 + 34 = 59 of text
    // and 32 + 59 + 44 = 135 in all; in a height of 480, top is 172. The drawing below must
    // advance by the same amounts, or the texts would run into the buttons.
    const int textHeight = static_cast<int>(title.size()) * titleLine +
                           (title.empty() || message.empty() ? 0 : px(kLineGap)) +
                           static_cast<int>(message.size()) * messageLine;
    const int panelHeight = 2 * px(kPadding) + textHeight + buttonRows * px(kButtonHeight);
    const int left = (width - panelWidth) / 2;
    const int top = std::max(0, (height - panelHeight) / 2);
    canvas.FillRounded(left, top, left + panelWidth, top + panelHeight, px(kCornerRadius), kPanel);

    int y = top + px(kPadding);
    const auto drawCentred = [&](const std::u32string& line, int sizePixels, bool bold, int lineTop, Colour colour) {
        const int lineWidth = typeface.WidthOf(line, sizePixels, bold);
        typeface.Draw(canvas, line, left + (panelWidth - lineWidth) / 2, lineTop + typeface.Ascent(sizePixels, bold),
                      sizePixels, bold, colour);
    };
    for (const std::u32string& line : title) {
        drawCentred(line, px(kTitleSize), true, y, kText);
        y += titleLine;
    }
    if (!title.empty() && !message.empty()) {
        y += px(kLineGap);
    }
    for (const std::u32string& line : message) {
        drawCentred(line, px(kMessageSize), false, y, kText);
        y += messageLine;
    }

    y = top + panelHeight - buttonRows * px(kButtonHeight);
    // Half a point, yet at least one pixel, so that it still shows at small scales.
    const int rule = std::max(1, px(0.5f));
    const int buttonTextTop = (px(kButtonHeight) - px(kButtonTextSize)) / 2;
    for (std::size_t i = 0; i < alert.buttons.size(); ++i) {
        const std::u32string text = Utf8CodePoints(alert.buttons[i]);
        int buttonLeft = left;
        int buttonWidth = panelWidth;
        int buttonTop = y + static_cast<int>(i) * px(kButtonHeight);
        if (buttonsSideBySide) {
            buttonWidth = panelWidth / static_cast<int>(alert.buttons.size());
            buttonLeft = left + static_cast<int>(i) * buttonWidth;
            buttonTop = y;
            if (i > 0) {
                canvas.Fill(buttonLeft, buttonTop, buttonLeft + rule, buttonTop + px(kButtonHeight), kRule);
            }
        }
        // Side by side, one rule spans the panel; stacked, each button has its own on top.
        if (!buttonsSideBySide || i == 0) {
            canvas.Fill(left, buttonTop, left + panelWidth, buttonTop + rule, kRule);
        }
        const int lineWidth = typeface.WidthOf(text, px(kButtonTextSize), false);
        typeface.Draw(canvas, text, buttonLeft + (buttonWidth - lineWidth) / 2,
                      buttonTop + buttonTextTop + typeface.Ascent(px(kButtonTextSize), false), px(kButtonTextSize),
                      false, kButtonText);
    }
}

} // namespace platform::app
