#pragma once

#include "Menu/CMenuTextBox.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CFont;

// The rolling information text: a text box that shows the run of string-table entries from the first
// to the last information text, one after the other with an empty line between them, as a column that
// rolls through the box on its own and can be dragged along y. The version entry gets the game's version.
// It reads the text box's record and takes its touch handling. The wrapped entries are kept from frame to
// frame and wrapped again only when the language, the box width, the font or the run of entries changes.
class CMenuInfoText : public CMenuTextBox {
public:
    static constexpr int32_t kKind = 31012;
    static constexpr int32_t kFirstText = 818;
    static constexpr int32_t kVersionText = 820;
    static constexpr int32_t kLastText = 895;
    // Shown after the last text when the menus were entered directly.
    static constexpr int32_t kDirectEntryText = 896;
    // Room of an entry with its additions, and of its wrapped form, with the terminator.
    static constexpr size_t kEntryCapacity = 1024;

    explicit CMenuInfoText(int32_t kind = kKind) : CMenuTextBox(kind) {}
    CMenuInfoText(const CMenuInfoText& other) = default;

    // Rolls the column when no finger holds it and brings it round once it has left either way.
    void Update(int dtMs) override;
    // Every entry is wrapped and measured; only those that overlap the box are drawn.
    void Draw() override;

    // The entry as shown: the text, the version after one blank for the version entry, an empty line
    // after all but the last; cut to the entry's room.
    static std::string EntryText(const char* text, int32_t id, bool last);

    int32_t GetContentHeight() const { return m_contentHeight; }

    // One entry wrapped to the box and its height.
    struct SWrappedBlock {
        std::string text;
        int32_t height = 0;
    };
    // Wraps the entries from the first information text to last (their texts from textOf) at blanks to
    // width and measures them, replacing blocks.
    static void WrapEntries(CFont& font, const std::function<const char*(int32_t)>& textOf, int32_t last, int32_t width,
                            std::vector<SWrappedBlock>& blocks);

private:
    // What the kept blocks were wrapped for.
    struct SBlocksKey {
        int32_t language = 0;
        int32_t width = 0;
        int32_t last = 0;
        const CFont* font = nullptr;

        bool operator==(const SBlocksKey&) const = default;
    };

    // The kept blocks, wrapped again when the key changes.
    const std::vector<SWrappedBlock>& WrappedBlocks(CFont& font, int32_t last);

    // The height of the whole column as last drawn.
    int32_t m_contentHeight = 0;
    std::vector<SWrappedBlock> m_blocks;
    SBlocksKey m_blocksKey;
    bool m_blocksKept = false;
};
