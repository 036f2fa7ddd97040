/*
 * Keeps a scrolling grid of cells whose columns come from a record and whose rows callers create
 * and fill. Loading stores the record, resolves the script hook, and PostLoad then derives the row
 * height, the touch rectangle and the sound from sprites and managers. The touch handlers move the
 * scroll offset and pick a row or a cell button, while Update turns the finger's movement into
 * velocity and lets the rows coast once it lifts. Cells sit in one flat array in row order, so
 * cell, row and click indices all depend on the record's column count. Hooks run from here may
 * change the rows, which is why widget loops go by index and removed widgets can outlive their
 * cells.
 */
#include "Menu/CMenuTable.h"

#include "Game/CGame.h"
#include "HUD/CFont.h"
#include "HUD/CSprite.h"
#include "Menu/CMenuAnimatedButton.h"
#include "Menu/CMenuManager.h"
#include "Menu/CMenuSpriteAnim.h"
#include "Menu/CMenuWalk.h"
#include "Menu/MenuTemplate.h"
#include "Menu/MenuWidgetText.h"
#include "Script/CScriptManager.h"
#include "Script/ScriptArg.h"
#include "Sound/CSoundManager.h"

#include "vantor/video/ITexture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Lives as long as the program, so getters can hand out its c_str() when there is no cell to read.
const std::string kEmptyText;

// The cell's icon takes the size and place of the sprite's frame.
void MeasureIcon(SMenuTableCell& cell, const CSprite& sprite, int32_t frame) {
    // The rectangle is asked for at position 0, 0, so left and top are the frame's own offset: a
    // frame spanning 4 to 36 across gives iconX 4 and iconW 32.
    SSpriteRect rect;
    sprite.GetFrameRect(rect, frame, 0, 0, 0, 0, 0);
    cell.iconW = rect.right - rect.left;
    cell.iconH = rect.bottom - rect.top;
    cell.iconX = rect.left;
    cell.iconY = rect.top;
}

} // namespace

// The table holds two animations on the same sprites: the visual, handed to the base class, shows
// the press animation, and the spinner shows the loading animation.
CMenuTable::CMenuTable(int32_t kind)
    : IMenuObject(kind), m_template(std::make_unique<CTemplateMenuTable>()),
      m_spinner(std::make_unique<CMenuSpriteAnim>(this)) {
    SetVisual(std::make_unique<CMenuSpriteAnim>(this));
}

// Template, spinner and cell widgets are duplicated because each table owns its own. The hook is
// looked up afresh instead of copied, since its name is built from the object's number and the
// copy has an id of its own. Widgets waiting in m_retired stay with the source.
CMenuTable::CMenuTable(const CMenuTable& other)
    : IMenuObject(other), m_template(std::make_unique<CTemplateMenuTable>(*other.m_template)),
      m_layoutSpriteId(other.m_layoutSpriteId), m_animSpriteId(other.m_animSpriteId),
      m_layoutFrame(other.m_layoutFrame), m_layoutModule(other.m_layoutModule),
      m_clipStartModule(other.m_clipStartModule), m_clipEndModule(other.m_clipEndModule),
      m_soundName(other.m_soundName), m_dragging(other.m_dragging), m_pressAnim(other.m_pressAnim),
      m_onSelChanged(GetHookRef("Obj%d_OnSelChanged")), m_headerFont(other.m_headerFont), m_left(other.m_left),
      m_top(other.m_top), m_right(other.m_right), m_bottom(other.m_bottom), m_scroll(other.m_scroll),
      m_prevScroll(other.m_prevScroll), m_velocity(other.m_velocity), m_lastY(other.m_lastY),
      m_touching(other.m_touching), m_tapCandidate(other.m_tapCandidate), m_tappedRow(other.m_tappedRow),
      m_selectedRow(other.m_selectedRow), m_rowCount(other.m_rowCount), m_rowHeight(other.m_rowHeight),
      m_sound(other.m_sound), m_scrollingTexts(other.m_scrollingTexts), m_rowFrames(other.m_rowFrames), m_rowStyles(other.m_rowStyles),
      m_spinner(other.m_spinner->Clone(this)), m_clickedCell(other.m_clickedCell) {
    // Cells hold a unique_ptr and cannot be copied as a whole, so they are filled field by field.
    m_cells.resize(other.m_cells.size());
    for (size_t index = 0; index < m_cells.size(); ++index) {
        const SMenuTableCell& from = other.m_cells[index];
        SMenuTableCell& to = m_cells[index];
        to.font = from.font;
        to.text = from.text;
        to.frame = from.frame;
        to.overlay = from.overlay;
        to.texture = from.texture;
        to.textW = from.textW;
        to.textH = from.textH;
        to.iconW = from.iconW;
        to.iconH = from.iconH;
        to.iconX = from.iconX;
        to.iconY = from.iconY;
        if (from.widget != nullptr) {
            // The kind of the source widget picks the class to create, and the source itself
            // serves as the prototype.
            to.widget.reset(CMenuManager::CreateMenuObject(from.widget->GetKind(), from.widget.get()));
        }
    }
}

// Defaulted here, where CMenuSpriteAnim.h is included, because unique_ptr needs the complete type
// to delete the spinner.
CMenuTable::~CMenuTable() = default;

bool CMenuTable::Load(CDataStream& stream) {
    // The 2 is the smallest number of font ids a record may have: one for the headers and one for
    // new cells.
    return LoadKeptMenuWidget<CTemplateMenuTable>(stream, *this, "menu_table", 2);
}

void CMenuTable::ApplyTemplate(std::unique_ptr<CTemplateMenuTable> record) {
    m_template = std::move(record);
    // Read through m_template from here on, as the move has left record empty.
    const CTemplateMenuTable& t = *m_template;
    // The id must be in place before the hook is looked up below, because the hook's name contains
    // it.
    JoinParentOfRecord(t.id, t.parentId);
    m_layoutSpriteId = t.sprites.value1;
    m_animSpriteId = t.sprites.value2;
    m_layoutFrame = t.layoutFrame;
    m_layoutModule = t.layoutModule;
    m_headerFont = t.fonts.fonts.empty() ? 0 : t.fonts.fonts[0].font;
    m_scrollingTexts = t.scrollingTexts;
    m_clipStartModule = t.clipStartModule;
    m_clipEndModule = t.clipEndModule;
    m_pressAnim = t.pressAnim;
    m_soundName = t.soundName.c_str();
    CScriptManager* host = CScriptManager::GetInstance();
    if (host != nullptr && !t.script.empty()) {
        // The record's script is loaded before the hook is resolved, so a handler defined in that
        // script can be found.
        host->LoadChunk(t.script.c_str(), t.script.size(), "menu_button", true);
    }
    m_onSelChanged = GetHookRef("Obj%d_OnSelChanged");
}

// Needs the values ApplyTemplate stored and the menu sprites. Running it again clears the
// selection and the drag but leaves rows, cells and scroll as they are.
void CMenuTable::PostLoad() {
    m_selectedRow = -1;
    CSprite* layout = CMenuManager::GetMenuSprite(m_layoutSpriteId);
    CSprite* anim = CMenuManager::GetMenuSprite(m_animSpriteId);
    CMenuSpriteAnim* visual = GetVisual();
    visual->Setup(layout, anim, m_layoutFrame, m_layoutModule);
    m_spinner->Setup(layout, anim, m_layoutFrame, m_layoutModule);
    m_spinner->SetAnimation(kLoadingAnim, true);
    visual->SetAnimation(m_pressAnim, true);
    m_dragging = false;
    // Stays 0 without an animation sprite, which TapRow takes to mean that no row can be hit.
    m_rowHeight = 0;
    if (anim != nullptr) {
        SSpriteRect row;
        anim->GetFrameRect(row, m_template->rowFrame, 0, 0, 0, 0, 0);
        m_rowHeight = row.bottom - row.top;
    }
    // Both corner modules and the layout sprite are needed; if one is absent, the visual's touch
    // rectangle is used, so the visual has to be set up before this point.
    if (m_clipStartModule < 0 || m_clipEndModule < 0 || layout == nullptr) {
        const SSpriteRect touch = visual->GetTouchRect();
        m_left = touch.left;
        m_top = touch.top;
        m_right = touch.right;
        m_bottom = touch.bottom;
    } else {
        SSpriteRect start;
        SSpriteRect end;
        layout->GetFModuleRect(start, m_layoutFrame, m_clipStartModule, 0, 0, 0);
        layout->GetFModuleRect(end, m_layoutFrame, m_clipEndModule, 0, 0, 0);
        // The start module gives the left and top edges and the end module the right and bottom.
        // Modules at 10, 20 to 30, 40 and at 200, 300 to 220, 320 give the rectangle 10, 20 to
        // 220, 320.
        m_left = start.left;
        m_top = start.top;
        m_right = end.right;
        m_bottom = end.bottom;
    }
    CSoundManager* sound = CSoundManager::Get();
    m_sound = sound != nullptr ? sound->GetSoundId(m_soundName) : -1;
}

int32_t CMenuTable::GetColumnCount() const {
    return static_cast<int32_t>(m_template->columns.columns.size());
}

CMenuTable::Column CMenuTable::GetColumn(int32_t column) const {
    // An index outside the record gives the default column: width 0, icon sprite 0 and prototype
    // -1, so callers need no check of their own.
    if (column < 0 || column >= GetColumnCount()) {
        return {};
    }
    const auto& values = m_template->columns.columns[static_cast<size_t>(column)].values;
    return {values[0], values[1], values[2], values[3], values[4], values[5]};
}

SMenuTableCell* CMenuTable::CellAt(int32_t row, int32_t column) {
    // Every write to a cell passes this check, so the setters quietly do nothing for a bad row or
    // column.
    if (row < 0 || row >= m_rowCount || column < 0 || column >= GetColumnCount()) {
        return nullptr;
    }
    // Cells are stored row by row: with 5 columns, row 2 and column 3 give 2 * 5 + 3 = 13.
    const size_t index = static_cast<size_t>(row) * static_cast<size_t>(GetColumnCount()) + static_cast<size_t>(column);
    return index < m_cells.size() ? &m_cells[index] : nullptr;
}

const SMenuTableCell* CMenuTable::GetCell(int32_t row, int32_t column) const {
    // CellAt changes nothing itself; the cast lets both versions share one bounds check, and the
    // result is const again.
    return const_cast<CMenuTable*>(this)->CellAt(row, column);
}

int32_t CMenuTable::ColumnStart(int32_t column) const {
    // Column widths are in the record's units and are doubled by kScale. With the left edge at 10
    // and widths of 50 and 30, column 2 starts at 10 + 100 + 60 = 170.
    auto start = static_cast<int32_t>(m_left);
    for (int32_t j = 0; j < column; ++j) {
        start = static_cast<int32_t>(static_cast<float>(start) + static_cast<float>(GetColumn(j).width) * kScale);
    }
    return start;
}

// --- Rows and cells ---------------------------------------------------------------------------------

void CMenuTable::RetireWidget(std::unique_ptr<IMenuObject> widget) {
    if (widget == nullptr) {
        return;
    }
    // A cell button's own hook may be what changes the rows: it is still inside its operation then.
    if (CMenuWalk::IsWalking()) {
        // During a walk the widget is kept until the next Update of a visible table. Otherwise it
        // is destroyed when this method returns.
        m_retired.push_back(std::move(widget));
    }
}

void CMenuTable::SetRowCount(int32_t rows) {
    if (rows < 0) {
        return;
    }
    const auto columns = static_cast<size_t>(GetColumnCount());
    const size_t oldCells = static_cast<size_t>(m_rowCount) * columns;
    const size_t newCells = static_cast<size_t>(rows) * columns;
    m_rowCount = rows;
    // A change in the number of cells takes the widgets out of all cells, also those that stay;
    // SetCellWidgetVisible makes them again on demand. Going from 3 to 5 rows of 4 columns, cells
    // 0 to 11 keep their text and icons but lose their buttons.
    if (oldCells != newCells && oldCells != 0) {
        for (SMenuTableCell& cell : m_cells) {
            RetireWidget(std::move(cell.widget));
        }
        // The old index may now lie outside the table, so the last click is forgotten along with
        // the buttons.
        m_clickedCell = -1;
    }
    const size_t kept = std::min(m_cells.size(), newCells);
    m_cells.resize(newCells);
    const int32_t newCellFont = m_template->fonts.fonts.size() > 1 ? m_template->fonts.fonts[1].font : 0;
    // Cells that were already there keep their font; in the example above just cells 12 to 19 get
    // one here.
    for (size_t index = kept; index < newCells; ++index) {
        m_cells[index].font = newCellFont;
    }
    // Rows that stay keep their frame and style, and added rows start with -1 for both.
    m_rowFrames.resize(static_cast<size_t>(rows), -1);
    m_rowStyles.resize(static_cast<size_t>(rows), -1);
}

void CMenuTable::SetCellText(int32_t row, int32_t column, const std::string& text) {
    SMenuTableCell* cell = CellAt(row, column);
    if (cell == nullptr) {
        return;
    }
    cell->text = text;
    // The size is measured once, here, so it stays as it is until the text is set again. Without a
    // font both sizes are 0.
    int width = 0;
    int height = 0;
    if (CFont* font = CMenuManager::GetMenuFont(cell->font)) {
        font->GetTextSize(cell->text.c_str(), width, height, nullptr);
    }
    // The width is stored scaled and the height is not: a text measured as 100 by 20 is kept as
    // 200 by 20.
    cell->textW = static_cast<int32_t>(static_cast<float>(width) * kScale);
    cell->textH = height;
}

void CMenuTable::SetCellFrame(int32_t row, int32_t column, int32_t frame, bool measure) {
    SMenuTableCell* cell = CellAt(row, column);
    if (cell == nullptr) {
        return;
    }
    cell->frame = frame;
    // A frame and a texture exclude each other, so setting one drops the other. The overlay is
    // left alone.
    cell->texture = nullptr;
    CSprite* icons = CMenuManager::GetMenuSprite(GetColumn(column).iconSpriteId);
    // Without measure, or with a negative frame, the icon keeps the rectangle it had before.
    if (frame >= 0 && measure && icons != nullptr) {
        MeasureIcon(*cell, *icons, frame);
    }
}

void CMenuTable::SetCellOverlay(int32_t row, int32_t column, int32_t index, bool measure) {
    SMenuTableCell* cell = CellAt(row, column);
    if (cell == nullptr) {
        return;
    }
    cell->overlay = index;
    cell->texture = nullptr;
    CSprite* anim = m_spinner->GetAnimSprite();
    if (index >= 0 && measure && anim != nullptr) {
        // An overlay is an animation of the spinner's sprite, not a frame number, so its first
        // animation frame stands for its size.
        MeasureIcon(*cell, *anim, anim->GetAFrameFrame(index, 0));
    }
}

void CMenuTable::SetCellTextColour(int32_t row, int32_t column, const std::array<uint8_t, 4>& colour) {
    if (SMenuTableCell* cell = CellAt(row, column)) {
        cell->textColour = colour;
        cell->hasTextColour = true;
    }
}

void CMenuTable::SetCellTexture(int32_t row, int32_t column, vantor::video::ITexture* texture) {
    SMenuTableCell* cell = CellAt(row, column);
    if (cell == nullptr) {
        return;
    }
    // The texture replaces both the frame and the overlay.
    cell->frame = -1;
    cell->overlay = -1;
    cell->texture = texture;
    // Size and x come from an earlier measurement; just y is set anew, to centre the icon in the
    // row. A row height of 40 and an icon height of 24 give 8.
    cell->iconY = (m_rowHeight - cell->iconH) / 2;
}

void CMenuTable::SetCellWidgetVisible(int32_t row, int32_t column, bool visible) {
    SMenuTableCell* cell = CellAt(row, column);
    if (cell == nullptr) {
        return;
    }
    // The copy is made on the first call, even when that call hides it, and then stays in the cell
    // until the number of cells changes.
    if (cell->widget == nullptr) {
        const int32_t prototypeId = GetColumn(column).prototypeId;
        CMenuManager* manager = CMenuManager::Get();
        IMenuObject* prototype = prototypeId == -1 || manager == nullptr ? nullptr : manager->FindWidget(prototypeId);
        // Only an animated button is copied into cells.
        if (prototype == nullptr || prototype->GetKind() != CMenuAnimatedButton::kKind) {
            return;
        }
        cell->widget.reset(CMenuManager::CreateMenuObject(CMenuAnimatedButton::kKind, prototype));
        if (cell->widget == nullptr) {
            return;
        }
        // The table's container maps the copy's touches as it maps the table's; it does not own the copy.
        cell->widget->SetParent(GetParent());
    }
    cell->widget->SetVisible(visible);
}

const char* CMenuTable::GetCellText(int32_t row, int32_t column) const {
    const SMenuTableCell* cell = GetCell(row, column);
    // The pointer belongs to the cell's string, so it holds until that text is changed or the rows
    // are resized.
    return cell != nullptr ? cell->text.c_str() : kEmptyText.c_str();
}

const char* CMenuTable::GetClickedRowText(int32_t column) const {
    const int32_t columns = GetColumnCount();
    if (m_clickedCell < 0 || columns <= 0) {
        return kEmptyText.c_str();
    }
    // Dividing by the column count drops the column: cell 13 in a table of 5 columns lies in row
    // 2.
    return GetCellText(m_clickedCell / columns, column);
}

void CMenuTable::SetRowFrame(int32_t row, int32_t frame) {
    if (row >= 0 && static_cast<size_t>(row) < m_rowFrames.size()) {
        m_rowFrames[static_cast<size_t>(row)] = frame;
        // A frame set directly ends the row's style, so GetRowStyle then reports -1.
        m_rowStyles[static_cast<size_t>(row)] = -1;
    }
}

void CMenuTable::SetRowStyle(int32_t row, int32_t style) {
    if (style < 0 || style >= static_cast<int32_t>(m_template->rowFrames.size())) {
        return;
    }
    // SetRowFrame clears the style, so the style has to be written after it.
    SetRowFrame(row, GetTableFrame(style));
    if (row >= 0 && static_cast<size_t>(row) < m_rowStyles.size()) {
        m_rowStyles[static_cast<size_t>(row)] = style;
    }
}

int32_t CMenuTable::GetRowStyle(int32_t row) const {
    return row >= 0 && static_cast<size_t>(row) < m_rowStyles.size() ? m_rowStyles[static_cast<size_t>(row)] : -1;
}

int32_t CMenuTable::GetTableFrame(int32_t index) const {
    if (index < 0 || index >= static_cast<int32_t>(m_template->rowFrames.size())) {
        return -1;
    }
    return m_template->rowFrames[static_cast<size_t>(index)];
}

// --- Touches ------------------------------------------------------------------------------------------

bool CMenuTable::IsInside(float x, float y) const {
    // Coordinates are cut to whole pixels and both edges count as inside: with a right edge of
    // 220, 220.9 is still a hit.
    const auto px = static_cast<int32_t>(x);
    const auto py = static_cast<int32_t>(y);
    return px >= m_left && px <= m_right && py >= m_top && py <= m_bottom;
}

void CMenuTable::Rest() {
    GetVisual()->SetAnimation(m_pressAnim, true);
    m_dragging = false;
}

void CMenuTable::OnTouchBegan(float x, float y) {
    float mappedX = 0.0f;
    float mappedY = 0.0f;
    // A touch that starts outside the rectangle is not passed on to the cell widgets and starts no
    // drag.
    if (!MapTouchToScreen(x, y, mappedX, mappedY) || !IsInside(mappedX, mappedY)) {
        Rest();
        return;
    }
    GetVisual()->SetAnimation(m_pressAnim, false);
    m_dragging = true;
    m_lastY = static_cast<int32_t>(mappedY);
    // Signed: rows coasting toward negative scroll at any speed still take the tap.
    m_tapCandidate = m_velocity < kTapVelocity;
    // Lets the first velocity measured in UpdateScroll cover just the movement since this touch.
    m_prevScroll = m_scroll;
    // Stops coasting rows under the finger. It must come after the tap test above, which needs the
    // velocity from before the touch.
    m_velocity = 0.0f;
    m_touching = true;
    for (size_t index = 0; index < m_cells.size(); ++index) {
        if (IMenuObject* widget = m_cells[index].widget.get()) {
            // Widgets get the unmapped coordinates, since they do their own mapping through the
            // parent they were given.
            widget->OnTouchBegan(x, y);
        }
    }
}

void CMenuTable::OnTouchMoved(float x, float y) {
    for (size_t index = 0; index < m_cells.size(); ++index) {
        if (IMenuObject* widget = m_cells[index].widget.get()) {
            widget->OnTouchMoved(x, y);
        }
    }
    float mappedX = 0.0f;
    float mappedY = 0.0f;
    // There is no test against the rectangle here, so a drag that began inside goes on when the
    // finger leaves the table.
    if (MapTouchToScreen(x, y, mappedX, mappedY) && m_dragging) {
        m_scroll += mappedY - static_cast<float>(m_lastY);
        m_lastY = static_cast<int32_t>(mappedY);
        return;
    }
    Rest();
}

void CMenuTable::TapRow(float y) {
    // Without a row frame there are no rows to hit.
    if (m_rowHeight <= 0) {
        return;
    }
    // Scroll is added to the table's top to find where row 0 starts. With top 100, scroll -60 and
    // rows of 40, a touch at y 150 gives (150 - 40) / 40 = 2.75, which is row 2.
    const auto row = static_cast<int32_t>((y - (m_scroll + static_cast<float>(m_top))) / static_cast<float>(m_rowHeight));
    m_tappedRow = row;
    if (row < 0 || row >= m_rowCount) {
        // A tap beside the rows clears highlight and selection without sound or hook, so the next
        // tap on the same row counts as a change again.
        m_tappedRow = -1;
        m_selectedRow = -1;
        return;
    }
    const int32_t previous = m_selectedRow;
    // Stored before the script starts, so a hook that asks for the selected row gets the new one.
    m_selectedRow = row;
    if (row == previous) {
        return;
    }
    if (CSoundManager* sound = CSoundManager::Get()) {
        int32_t soundId = m_sound;
        sound->PlaySound(soundId, -1, 0, false);
    }
    CScriptManager* host = CScriptManager::GetInstance();
    if (host != nullptr && m_onSelChanged.IsFunction()) {
        const ScriptArg args[] = {ScriptArg::Integer(row)};
        host->StartThread(m_onSelChanged.Get(), 1, args, GetId());
    }
}

void CMenuTable::OnTouchEnded(float x, float y) {
    float mappedX = 0.0f;
    float mappedY = 0.0f;
    if (MapTouchToScreen(x, y, mappedX, mappedY) && IsInside(mappedX, mappedY)) {
        Rest();
        if (m_tapCandidate) {
            // The row is handled before the cell buttons, so a hook started here may already have
            // changed the cells the loop below goes through.
            TapRow(mappedY);
        }
    }
    Rest();
    m_touching = false;
    for (size_t index = 0; index < m_cells.size(); ++index) {
        // Gives null both for a cell without a widget and for a widget of another kind.
        auto* button = dynamic_cast<CMenuAnimatedButton*>(m_cells[index].widget.get());
        if (button == nullptr) {
            continue;
        }
        button->OnTouchEnded(x, y);
        // The button's own hook may have removed rows, so the index is tested again before it is
        // recorded. The first button found pressed ends the loop, and the buttons after it do not
        // get this touch end.
        if (index < m_cells.size() && button->GetState() == CMenuAnimatedButton::kPressed) {
            m_clickedCell = static_cast<int32_t>(index);
            break;
        }
    }
}

void CMenuTable::OnTouchCancelled() {
    // No row is selected; the rows coast on with the velocity last measured.
    m_touching = false;
    for (size_t index = 0; index < m_cells.size(); ++index) {
        if (IMenuObject* widget = m_cells[index].widget.get()) {
            widget->OnTouchCancelled();
        }
    }
}

void CMenuTable::OnCommand(const std::string& command, int value) {
    if (command != "SetSelected") {
        return;
    }
    // The value word carries the float's bits.
    float asFloat = 0.0f;
    static_assert(sizeof(asFloat) == sizeof(value));
    std::memcpy(&asFloat, &value, sizeof(asFloat));
    // Converting a float that does not fit into an int is undefined, so NaN, infinity and huge
    // values are dropped. The bound of 2.0e9 lies just below the int limit of 2147483647. The row
    // is not compared with the row count.
    if (std::isfinite(asFloat) && std::fabs(asFloat) < 2.0e9f) {
        m_tappedRow = static_cast<int32_t>(asFloat);
    }
}

void CMenuTable::SetEnabled(bool enabled) {
    const uint32_t colour = enabled ? menutext::ColourWord(menutext::kWhite) : menutext::ColourWord(menutext::kBlack);
    GetVisual()->SetColour(colour);
    m_spinner->SetColour(colour);
    IMenuObject::SetEnabled(enabled);
}

void CMenuTable::SetVisible(bool visible) {
    IMenuObject::SetVisible(visible);
}

// --- Motion -------------------------------------------------------------------------------------------

void CMenuTable::Update(int dtMs) {
    // A hidden table neither moves nor animates, and its retired widgets wait until it is updated
    // while visible.
    if (!IsVisible()) {
        return;
    }
    // Nothing of this table is inside an operation now: the widgets the rows let go can go.
    m_retired.clear();
    // A widget's update may change the rows, so the size and the pointer are read again on each
    // pass.
    for (size_t index = 0; index < m_cells.size(); ++index) {
        IMenuObject* widget = m_cells[index].widget.get();
        if (widget != nullptr && widget->IsVisible()) {
            widget->Update(dtMs);
        }
    }
    GetVisual()->Update(dtMs);
    m_spinner->Update(dtMs);
    // Animations run on dtMs but the scroll runs on the game's frame time; without a game it is 0
    // and the rows stand still.
    const CGame* game = GetGameIfCreated();
    UpdateScroll(static_cast<float>(game != nullptr ? game->GetFrameTime() : 0));
}

void CMenuTable::UpdateScroll(float frameMs) {
    if (m_touching) {
        // A frame of no time keeps the velocity the finger gave.
        if (frameMs > 0.0f) {
            // The touch handlers move m_scroll between frames, and the difference becomes the
            // speed: 8 pixels in 16 ms give 0.5 px/ms, which the rows keep when the finger lifts.
            m_velocity = (m_scroll - m_prevScroll) / frameMs;
        }
        m_prevScroll = m_scroll;
        return;
    }
    const auto viewH = static_cast<float>(m_bottom - m_top);
    // At least the view's height, so a short list rests at scroll 0. Ten rows of 40 in a view of
    // 300 may rest anywhere from 0 to -100.
    const float contentH = std::max(viewH, static_cast<float>(m_rowHeight) * static_cast<float>(m_rowCount));
    // Half a pixel of tolerance at both edges keeps the spring from working on tiny remainders.
    if (m_scroll > 0.5f) {
        // Pulled down beyond the first row: a spring toward 0, damped while it returns.
        m_velocity += frameMs * m_scroll * -kEdgeSpring;
        // Damping applies just on the way back. At scroll 20, a 16 ms frame adds 16 * 20 *
        // -0.00005 = -0.016 px/ms to rows at rest, and damping takes about 7.8 percent of that
        // off.
        if (m_velocity < 0.0f) {
            m_velocity -= m_velocity * std::min(1.0f, frameMs * kEdgeDamping);
        }
    } else if (m_scroll + contentH - viewH < -0.5f) {
        // Pushed up beyond the last row.
        m_velocity += frameMs * (viewH - (m_scroll + contentH)) * kEdgeSpring;
        if (m_velocity > 0.0f) {
            // The factor is capped at 1, so a long frame can stop the rows but not reverse them.
            m_velocity -= m_velocity * std::min(1.0f, frameMs * kEdgeDamping);
        }
    } else {
        // Between the edges friction alone slows the rows: a 16 ms frame takes off 0.8 percent, so
        // 1.0 becomes 0.992.
        m_velocity -= m_velocity * std::min(1.0f, frameMs * kFriction);
        // Friction takes a share of what is left and would not reach 0 by itself, so slow movement
        // is cut off here.
        if (std::fabs(m_velocity) < 0.005f) {
            m_velocity = 0.0f;
        }
    }
    // The position moves with the velocity just updated, so the spring and the friction act within
    // the same frame.
    m_scroll += m_velocity * frameMs;
    m_prevScroll = m_scroll;
}
