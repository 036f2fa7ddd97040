#pragma once

#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScrollView.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {

class UITableView;

// A row of a table: its section and its row inside the section.
struct NSIndexPath {
    int section = 0;
    int row = 0;
    bool operator==(const NSIndexPath&) const = default;
    auto operator<=>(const NSIndexPath&) const = default;
};

enum class UITableViewStyle { Plain, Grouped };
enum class UITableViewCellStyle { Default = 0, Subtitle = 3 };
enum class UITableViewCellSelectionStyle { None, Blue, Gray };

// One row's view: a text label over a content view that owners add their own subviews to. Cells are
// kept by the table and handed out again for another row once theirs leaves the screen.
class UITableViewCell : public app::UIView {
public:
    UITableViewCell(UITableViewCellStyle style, std::string reuseIdentifier);
    // The cell of a system before 3.0: a frame and an identifier, the text set on the cell itself.
    UITableViewCell(const app::CGRect& frame, std::string reuseIdentifier);

    UITableViewCellStyle style() const { return m_style; }
    const std::string& reuseIdentifier() const { return m_reuseIdentifier; }
    // The picture at the row's left, made (empty) in the content view when first asked for.
    UIImageView& imageView();
    // The picture shown; null when the cell has none.
    std::shared_ptr<const UIImage> image() const { return m_imageView ? m_imageView->image() : nullptr; }
    UILabel& textLabel() { return *m_textLabel; }
    const UILabel& textLabel() const { return *m_textLabel; }
    // The old systems' text property: the same label.
    void setText(const std::string& text) { m_textLabel->setText(text); }
    app::UIView& contentView() { return *m_contentView; }
    UITableViewCellSelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setSelectionStyle(UITableViewCellSelectionStyle style) { m_selectionStyle = style; }

    void initWithFrame(const app::CGRect& frame) override;
    const char* className() const override { return "UITableViewCell"; }

private:
    UITableViewCellStyle m_style = UITableViewCellStyle::Default;
    std::string m_reuseIdentifier;
    std::shared_ptr<UILabel> m_textLabel;
    std::shared_ptr<UIImageView> m_imageView;
    std::shared_ptr<app::UIView> m_contentView;
    UITableViewCellSelectionStyle m_selectionStyle = UITableViewCellSelectionStyle::Blue;
};

// What a table shows: counts, titles, the section index and the cells.
class UITableViewDataSource {
public:
    virtual ~UITableViewDataSource() = default;
    virtual int numberOfSectionsInTableView(UITableView&) { return 1; }
    virtual int tableViewNumberOfRowsInSection(UITableView& table, int section) = 0;
    virtual std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& table,
                                                                            const NSIndexPath& path) = 0;
    // Empty: the section has no header.
    virtual std::string tableViewTitleForHeaderInSection(UITableView&, int) { return {}; }
    // None: the table shows no index at its side.
    virtual std::optional<std::vector<std::string>> sectionIndexTitlesForTableView(UITableView&) {
        return std::nullopt;
    }
};

// Hears row taps: willSelect may refuse one (none), didSelect acts on it.
class UITableViewDelegate {
public:
    virtual ~UITableViewDelegate() = default;
    virtual std::optional<NSIndexPath> tableViewWillSelectRowAtIndexPath(UITableView&, const NSIndexPath& path) {
        return path;
    }
    virtual void tableViewDidSelectRowAtIndexPath(UITableView&, const NSIndexPath&) {}
};

// A scrolling list of rows in sections. reloadData asks the data source again and makes cells for the
// rows that lie in the frame; the cells of rows that leave it go to a pool per reuse identifier, which
// dequeueReusableCellWithIdentifier hands out. Rows are kRowHeight high under headers of
// kHeaderHeight (titled sections only). Main thread only; data source and delegate are not owned.
class UITableView : public UIScrollView {
public:
    static constexpr float kRowHeight = 44.0f;
    static constexpr float kHeaderHeight = 22.0f;

    explicit UITableView(UITableViewStyle style = UITableViewStyle::Plain) : m_style(style) {}

    UITableViewStyle style() const { return m_style; }
    void setDataSource(UITableViewDataSource* source) { m_dataSource = source; }
    void setDelegate(UITableViewDelegate* delegate) { m_delegate = delegate; }
    UITableViewDataSource* dataSource() const { return m_dataSource; }

    void reloadData();
    int reloadCount() const { return m_reloadCount; }
    std::shared_ptr<UITableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
    // The cell showing the row; null when the row is not on screen.
    UITableViewCell* cellForRowAtIndexPath(const NSIndexPath& path) const;
    // The cells on screen by row, and what the last reload read.
    const std::map<NSIndexPath, std::shared_ptr<UITableViewCell>>& visibleCells() const { return m_visible; }
    int numberOfSections() const { return static_cast<int>(m_rowCounts.size()); }
    int numberOfRowsInSection(int section) const;
    const std::vector<std::string>& sectionTitles() const { return m_titles; }
    const std::optional<std::vector<std::string>>& sectionIndexTitles() const { return m_indexTitles; }
    // The row under a point of the content; none between rows or below the last.
    std::optional<NSIndexPath> indexPathForRowAtPoint(app::CGPoint point) const;
    // Brings the row into the frame (cells made as needed).
    void scrollToRowAtIndexPath(const NSIndexPath& path);

    // A tap on a row: the delegate may refuse it, else it hears the selection.
    void selectRowByTap(const NSIndexPath& path);

    // A touch that ends where it began taps the row under it; a moved touch drags when scrolling is on.
    void touchesBegan(const app::UITouchSet& touches, const app::UIEvent* event) override;
    void touchesMoved(const app::UITouchSet& touches, const app::UIEvent* event) override;
    void touchesEnded(const app::UITouchSet& touches, const app::UIEvent* event) override;

    void initWithFrame(const app::CGRect& frame) override;
    const char* className() const override { return "UITableView"; }
    std::string describeContents() const override;

private:
    float rowTop(const NSIndexPath& path) const;
    void layoutVisibleCells();
    void recycle(const std::shared_ptr<UITableViewCell>& cell);

    UITableViewStyle m_style;
    UITableViewDataSource* m_dataSource = nullptr;
    UITableViewDelegate* m_delegate = nullptr;
    std::vector<int> m_rowCounts;
    std::vector<std::string> m_titles;
    // The content y of each section's first row.
    std::vector<float> m_sectionTops;
    std::optional<std::vector<std::string>> m_indexTitles;
    std::map<NSIndexPath, std::shared_ptr<UITableViewCell>> m_visible;
    std::map<std::string, std::vector<std::shared_ptr<UITableViewCell>>> m_pool;
    int m_reloadCount = 0;
    bool m_touchMoved = false;
    app::CGPoint m_touchStart;
};

} // namespace platform::ui
