/*
 * Gives menu widget tests a font of fixed size, so that wraps and positions can be worked out by
 * hand, and a fixture that installs it. Drawing puts nothing on the screen: it notes the text,
 * place and colours together with the clip rectangle of that moment, in two lists that share their
 * index. The fixture hands the font over to the sprites and keeps a plain pointer, through which a
 * test reads the notes.
 */
#pragma once

#include "Game/GameFonts.h"
#include "HUD/CFont.h"
#include "HUD/SpriteClipRect.h"

#include "MenuWidgetTestSupport.h"

#include <algorithm>
#include <memory>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace menutest {

// A font whose characters are 10 by 10 pixels: it wraps at blanks, measures lines and notes its draws.
class BoxFont : public CFont {
public:
    struct SDrawn {
        std::string text;
        int x;
        int y;
        uint32_t colour;
        uint32_t gradientColour;
        uint8_t gradient;
    };

    // Fills lines greedily and breaks at separators alone, so a word wider than the width stays
    // whole on its own line.
    void WrapText(const char* source, char* destination, size_t capacity, int width, char separator) override {
        wrapWidths.push_back(width);
        std::string out;
        size_t lineStart = 0;
        std::istringstream words(source);
        std::string word;
        while (std::getline(words, word, separator)) {
            const size_t lineLength = out.size() - lineStart;
            // The 1 stands for the separator. "hello world" needs (5 + 1 + 5) * 10 = 110 pixels:
            // it breaks at width 100 and stays on one line at 110.
            if (lineLength > 0 && static_cast<int>((lineLength + 1 + word.size()) * 10) > width) {
                out += '\n';
                lineStart = out.size();
            } else if (lineLength > 0) {
                out += separator;
            }
            out += word;
        }
        // Text that is too long is cut to leave room for the terminator. The capacity must be at
        // least 1, since 0 - 1 wraps round to a huge size.
        const size_t length = std::min(out.size(), capacity - 1);
        std::memcpy(destination, out.data(), length);
        destination[length] = '\0';
    }
    int GetTextSize(const char* text, int& width, int& height, std::vector<int>* /*lineWidths*/) override {
        width = 0;
        height = 0;
        std::istringstream lines(text);
        std::string line;
        // The width is that of the longest line. Empty text has no line and so height 0, and a
        // newline at the end adds none.
        while (std::getline(lines, line)) {
            width = std::max(width, static_cast<int>(line.size()) * 10);
            height += 10;
        }
        return width;
    }
    uint32_t DrawString(const char* text, int x, int y, int /*anchor*/, int /*alpha*/, int /*first*/, int /*end*/,
                        const char* /*caret*/, bool /*fade*/) override {
        // The colours are copied, so a later SetColor leaves this entry as it was. The position is
        // noted as passed, without applying the anchor.
        drawn.push_back({text, x, y, colour, gradientColour, gradient});
        clipsWhileDrawing.push_back(SpriteClipRect);
        return 0;
    }
    void SetColor(uint32_t value) override { colour = value; }
    uint32_t GetColor() const override { return colour; }
    void SetGradientColor(uint32_t value) override { gradientColour = value; }
    uint32_t GetGradientColor() const override { return gradientColour; }
    void SetUseGradient(uint8_t on) override { gradient = on; }
    uint8_t GetUseGradient() const override { return gradient; }

    uint32_t colour = 0x11111111u;
    uint32_t gradientColour = 0x22222222u;
    uint8_t gradient = 0;
    std::vector<int> wrapWidths;
    std::vector<SDrawn> drawn;
    std::vector<SClipRect> clipsWhileDrawing;
};

// A widget test whose menu font 0 is a box font and whose clip is the 480 x 320 screen, as it was before
// afterwards.
class MenuTextWidgetTest : public MenuWidgetTest {
protected:
    void SetUp() override {
        MenuWidgetTest::SetUp();
        auto owned = std::make_unique<BoxFont>();
        // Taken before the move, which leaves owned empty.
        font = owned.get();
        sprites.AdoptSprite(GetFontName(0, false), std::move(owned));
        m_savedClip = SpriteClipRect;
        SetClipRect(0, 0, 480, 320);
    }
    void TearDown() override {
        // The clip rectangle is shared by the whole program, so without this the next test would
        // start with this one's.
        SetClipRectFrom(m_savedClip);
        MenuWidgetTest::TearDown();
    }

    BoxFont* font = nullptr;
    SClipRect m_savedClip;
};

} // namespace menutest
