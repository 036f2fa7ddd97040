#pragma once

#include "Menu/IMenuObject.h"
#include "Objects/Records/CComponentMenuFonts.h"
#include "Objects/Records/CComponentMenuSprites.h"
#include "Objects/Records/CComponentMenuTableProps.h"
#include "vantor/IReferenceCounted.h"
#include "vantor/core/stringc.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vantor::video {
class ITexture;
}

// The record of a table, in stream order. The table keeps it for its whole life: columns, frames, flags
// and the text speed are read from it while drawing.
struct CTemplateMenuTable {
    // Font 0 draws the headers, font 1 is the font of new cells.
    CComponentMenuFonts fonts;
    // The layout sprite and the sprite of the frames and animations.
    CComponentMenuSprites sprites;
    CComponentMenuTableProps columns;
    int32_t layoutFrame = 0;
    int32_t layoutModule = 0;
    // Painted over the rows; -1 for none.
    int32_t overlayModule = -1;
    // Painted at every inner column border; -1 for none.
    int32_t separatorFrame = -1;
    // Row frame 0 is the background of even rows without a frame of their own; all four are offered to
    // callers.
    std::array<int32_t, 4> rowFrames{-1, -1, -1, -1};
    bool highlightTappedRow = false;
    // Its height is the row height; it is also the highlight.
    int32_t rowFrame = 0;
    vantor::core::stringc soundName;
    int32_t pressAnim = 0;
    bool scrollingTexts = false;
    float textScrollSpeed = 0.0f;
    // Corners of the table rectangle in the layout frame; -1 for the visual's touch rectangle.
    int32_t clipStartModule = -1;
    int32_t clipEndModule = -1;
    vantor::core::stringc script;
    int32_t id = 0;
    int32_t parentId = 0;
    static constexpr auto Fields() {
        using T = CTemplateMenuTable;
        return RecordFields<&T::fonts, &T::sprites, &T::columns, &T::layoutFrame, &T::layoutModule,
                            &T::overlayModule, &T::separatorFrame, &T::rowFrames, &T::highlightTappedRow,
                            &T::rowFrame, &T::soundName, &T::pressAnim, &T::scrollingTexts, &T::textScrollSpeed,
                            &T::clipStartModule, &T::clipEndModule, &T::script, &T::id, &T::parentId>();
    }
};

// One cell of a table: a text, an icon (a frame or the loading spinner of the column's icon sprite, or a
// texture) and a copy of the column's button, each optional.
struct SMenuTableCell {
    int32_t font = 0;
    std::string text;
    // The text's colour (red, green, blue, alpha); the font's own while hasTextColour is off.
    std::array<uint8_t, 4> textColour{};
    bool hasTextColour = false;
    int32_t frame = -1;
    // A second frame of the column's icon sprite, or kLoadingAnim for the spinner; -1 for none.
    int32_t overlay = -1;
    vantor::Ptr<vantor::video::ITexture> texture;
    std::unique_ptr<IMenuObject> widget;
    // The text width is already scaled.
    int32_t textW = 0;
    int32_t textH = 0;
    int32_t iconW = 0;
    int32_t iconH = 0;
    int32_t iconX = 0;
    int32_t iconY = 0;
};

// The menus' scrolling list of rows and columns (player lists and the like). The columns come from the
// record; screens and scripts make the rows and fill the cells. A finger flicks the rows with momentum and
// a springy edge; a tap on a row selects it, playing the sound and running "Obj%d_OnSelChanged" with the
// row number when the selection changes. A tap while the rows coast toward larger scroll values only
// stops them.
class CMenuTable : public IMenuObject {
public:
    static constexpr int32_t kKind = 4110;
    // The spinner's animation, and the overlay value that draws it.
    static constexpr int32_t kLoadingAnim = 286;
    // Menu reference width over the designers' 480-wide units.
    static constexpr float kScale = 960.0f / 480.0f;
    // Below this velocity (px/ms, signed) a touch may still select a row.
    static constexpr float kTapVelocity = 0.05f;
    static constexpr float kFriction = 0.0005f;
    static constexpr float kEdgeSpring = 0.00005f;
    static constexpr float kEdgeDamping = 0.0049f;

    explicit CMenuTable(int32_t kind = kKind);
    // The copy owns its own template, spinner and cell widgets (copies with ids of their own).
    CMenuTable(const CMenuTable& other);
    ~CMenuTable() override;

    // Refuses a record with fewer than two font ids.
    bool Load(CDataStream& stream) override;
    void PostLoad() override;
    void Update(int dtMs) override;
    void Draw() override;
    void OnTouchBegan(float x, float y) override;
    void OnTouchMoved(float x, float y) override;
    void OnTouchEnded(float x, float y) override;
    void OnTouchCancelled() override;
    // "SetSelected": the highlight (tapped row) moves to the value read as a float; no hook.
    void OnCommand(const std::string& command, int value) override;
    // White when enabled, black when disabled, on the visual and the spinner.
    void SetEnabled(bool enabled) override;
    void SetVisible(bool visible) override;

    // Takes the record and keeps it.
    void ApplyTemplate(std::unique_ptr<CTemplateMenuTable> record);

    // Row and column operations ignore indices outside the table; getters give the default for them.
    void SetRowCount(int32_t rows);
    void SetCellText(int32_t row, int32_t column, const std::string& text);
    void SetCellTextColour(int32_t row, int32_t column, const std::array<uint8_t, 4>& colour);
    void SetCellFrame(int32_t row, int32_t column, int32_t frame, bool measure);
    void SetCellOverlay(int32_t row, int32_t column, int32_t index, bool measure);
    void SetCellTexture(int32_t row, int32_t column, vantor::video::ITexture* texture);
    // Copies the column's button into the cell on first use; nothing for a column without one.
    void SetCellWidgetVisible(int32_t row, int32_t column, bool visible);
    // Empty for a cell outside the table.
    const char* GetCellText(int32_t row, int32_t column) const;
    // The text of the column in the row whose cell button was clicked last; empty before any click.
    const char* GetClickedRowText(int32_t column) const;
    const SMenuTableCell* GetCell(int32_t row, int32_t column) const;
    int32_t GetTappedRow() const { return m_tappedRow; }
    void SetTappedRow(int32_t row) { m_tappedRow = row; }
    int32_t GetSelectedRow() const { return m_selectedRow; }
    // Callers clear it (-1), so that the next tap on any row counts as a change.
    void SetSelectedRow(int32_t row) { m_selectedRow = row; }
    void SetRowFrame(int32_t row, int32_t frame);
    // A row drawn with one of the record's four row frames (0..3); -1 for a row outside the table or one
    // given a frame of its own.
    void SetRowStyle(int32_t row, int32_t style);
    int32_t GetRowStyle(int32_t row) const;
    // Row frames 0 to 3 of the record; -1 for any other index.
    int32_t GetTableFrame(int32_t index) const;

    int32_t GetRowCount() const { return m_rowCount; }
    int32_t GetColumnCount() const;
    int32_t GetRowHeight() const { return m_rowHeight; }
    float GetScroll() const { return m_scroll; }
    void SetScroll(float scroll) { m_scroll = scroll; }
    float GetVelocity() const { return m_velocity; }
    void SetVelocity(float velocity) { m_velocity = velocity; }
    bool IsTouching() const { return m_touching; }
    int32_t GetClickedCell() const { return m_clickedCell; }
    int16_t GetLeft() const { return m_left; }
    int16_t GetTop() const { return m_top; }
    int16_t GetRight() const { return m_right; }
    int16_t GetBottom() const { return m_bottom; }
    CMenuSpriteAnim* GetSpinner() const { return m_spinner.get(); }
    const CTemplateMenuTable& GetTemplate() const { return *m_template; }

    // The scroll motion over one frame of t ms (the game's frame time).
    void UpdateScroll(float frameMs);

private:
    // A column's fields, by the order of the record's values.
    struct Column {
        int32_t width = 0;
        int32_t alignment = 0;
        int32_t xOffset = 0;
        int32_t yOffset = 0;
        int32_t iconSpriteId = 0;
        int32_t prototypeId = -1;
    };
    Column GetColumn(int32_t column) const;
    // The cell of a row and column, or null outside the table.
    SMenuTableCell* CellAt(int32_t row, int32_t column);
    // The x where each column starts.
    int32_t ColumnStart(int32_t column) const;
    bool IsInside(float x, float y) const;
    void Rest();
    // Selects the row under y, playing the sound and running the hook on a change.
    void TapRow(float y);
    // Cell widgets taken out of cells while a walk may still be in one of their operations.
    void RetireWidget(std::unique_ptr<IMenuObject> widget);
    void DrawHeaders();
    void DrawRow(int32_t row, int32_t rowY);
    void DrawCell(const SMenuTableCell& cell, int32_t column, int32_t rowY);

    std::unique_ptr<CTemplateMenuTable> m_template;
    int32_t m_layoutSpriteId = 0;
    int32_t m_animSpriteId = 0;
    int32_t m_layoutFrame = 0;
    int32_t m_layoutModule = 0;
    int32_t m_clipStartModule = -1;
    int32_t m_clipEndModule = -1;
    std::string m_soundName;
    bool m_dragging = false;
    int32_t m_pressAnim = 0;
    ScriptRef m_onSelChanged;
    int32_t m_headerFont = 0;
    int16_t m_left = 0;
    int16_t m_top = 0;
    int16_t m_right = 0;
    int16_t m_bottom = 0;
    float m_scroll = 0.0f;
    float m_prevScroll = 0.0f;
    float m_velocity = 0.0f;
    int32_t m_lastY = 0;
    bool m_touching = false;
    bool m_tapCandidate = false;
    int32_t m_tappedRow = -1;
    int32_t m_selectedRow = -1;
    int32_t m_rowCount = 0;
    int32_t m_rowHeight = 0;
    int32_t m_sound = -1;
    bool m_scrollingTexts = false;
    std::vector<SMenuTableCell> m_cells;
    std::vector<int32_t> m_rowFrames;
    std::vector<int32_t> m_rowStyles;
    std::unique_ptr<CMenuSpriteAnim> m_spinner;
    int32_t m_clickedCell = -1;
    std::vector<std::unique_ptr<IMenuObject>> m_retired;
};
