/*
 * Writes a label's state as one line of text, with "bold" and "fits" only when set and the
 * alignment as its number.
 */
#include "platform/ui/UILabel.h"

#include "platform/ui/ViewTreeDump.h"

namespace platform::ui {

std::string UILabel::describeContents() const {
    return "text=\"" + m_text + "\" font=" + (m_font.bold ? "bold " : "") + FormatNumber(m_font.size) +
           " color=" + FormatColor(m_textColor) + " align=" + std::to_string(static_cast<int>(m_alignment)) +
           (m_adjustsFontSize ? " fits" : "");
}

} // namespace platform::ui
