#pragma once

namespace vantor::gui {

// The built-in font "#DefaultFont": a marked bitmap-font image in the Windows bitmap format, generated at
// build time by tools/guifont.
extern const unsigned char kDefaultFontImage[];
extern const unsigned kDefaultFontImageSize;

} // namespace vantor::gui
