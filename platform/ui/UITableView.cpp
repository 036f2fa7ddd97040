/*
 * Shows fixed-height rows in sections, with cells made for the rows that meet the frame.
 * reloadData() reads counts, titles and section tops from the data source; layoutVisibleCells()
 * then picks the rows, recycles cells that left and asks for missing ones. Cells travel from
 * m_visible to m_pool and come back when the data source dequeues them. The per-section vectors
 * share one index and hold what the last reload read, so changed data needs a reload. A touch
 * either drags the content or, if it never moved, selects a row.
 */
#include "platform/ui/UITableView.h"

#include <algorithm>

namespace platform::ui {

UITableViewCell::UITableViewCell(UITableViewCellStyle style, std::string reuseIdentifier)
    : UITableViewCell(app::CGRect{0.0f, 0.0f, 320.0f, UITableView::kRowHeight}, std::move(reuseIdentifier)) {
    // Assigned here because a delegating constructor cannot initialize members itself.
    m_style = style;
}

UITableViewCell::UITableViewCell(const app::CGRect& frame, std::string reuseIdentifier)
    : m_reuseIdentifier(std::move(reuseIdentifier)), m_textLabel(std::make_shared<UILabel>()),
      m_contentView(std::make_shared<app::UIView>()) {
    addSubview(m_contentView);
    m_contentView->addSubview(m_textLabel);
    // Needs the content view and label to exist already. During construction this runs this
    // class's version, even for a subclass.
    initWithFrame(frame);
}

void UITableViewCell::initWithFrame(const app::CGRect& frame) {
    app::UIView::initWithFrame(frame);
    m_contentView->initWithFrame({0.0f, 0.0f, frame.width, frame.height});
    m_textLabel->initWithFrame({10.0f, 0.0f, std::max(0.0f, frame.width - 20.0f), frame.height});
    if (m_imageView) {
        m_imageView->initWithFrame({0.0f, 0.0f, frame.height, frame.height});
    }
}

UIImageView& UITableViewCell::imageView() {
    if (!m_imageView) {
        m_imageView = std::make_shared<UIImageView>();
        m_imageView->initWithFrame({0.0f, 0.0f, frame().height, frame().height});
        m_contentView->addSubview(m_imageView);
    }
    return *m_imageView;
}

void UITableView::initWithFrame(const app::CGRect& frame) {
    UIScrollView::initWithFrame(frame);
    layoutVisibleCells();
}

int UITableView::numberOfRowsInSection(int section) const {
    return section >= 0 && section < numberOfSections() ? m_rowCounts[static_cast<size_t>(section)] : 0;
}

void UITableView::reloadData() {
    ++m_reloadCount;
    // The old cells go to the pool first, so the data source can reuse them in the layout below.
    for (const auto& [path, cell] : m_visible) {
        recycle(cell);
    }
    m_visible.clear();
    m_rowCounts.clear();
    m_titles.clear();
    m_sectionTops.clear();
    m_indexTitles.reset();
    if (m_dataSource == nullptr) {
        setContentSize({frame().width, 0.0f});
        return;
    }
    const int sections = std::max(0, m_dataSource->numberOfSectionsInTableView(*this));
    float y = 0.0f;
    for (int section = 0; section < sections; ++section) {
        m_titles.push_back(m_dataSource->tableViewTitleForHeaderInSection(*this, section));
        // Two titled sections of 3 and 2 rows get tops 22 and 22 + 132 + 22 = 176, and a content
        // height of 264.
        if (!m_titles.back().empty()) {
            y += kHeaderHeight;
        }
        m_sectionTops.push_back(y);
        m_rowCounts.push_back(std::max(0, m_dataSource->tableViewNumberOfRowsInSection(*this, section)));
        y += static_cast<float>(m_rowCounts.back()) * kRowHeight;
    }
    m_indexTitles = m_dataSource->sectionIndexTitlesForTableView(*this);
    // Clamps the offset to the new height before the layout reads it, which matters when the table
    // has shrunk.
    setContentSize({frame().width, y});
    layoutVisibleCells();
}

float UITableView::rowTop(const NSIndexPath& path) const {
    // The section must be valid; it is not checked here.
    return m_sectionTops[static_cast<size_t>(path.section)] + static_cast<float>(path.row) * kRowHeight;
}

void UITableView::recycle(const std::shared_ptr<UITableViewCell>& cell) {
    cell->removeFromSuperview();
    m_pool[cell->reuseIdentifier()].push_back(cell);
}

void UITableView::layoutVisibleCells() {
    if (m_dataSource == nullptr) {
        return;
    }
    const float top = contentOffset().y;
    const float bottom = top + frame().height;
    std::vector<NSIndexPath> inFrame;
    for (int section = 0; section < numberOfSections(); ++section) {
        const float sectionTop = m_sectionTops[static_cast<size_t>(section)];
        const int rows = m_rowCounts[static_cast<size_t>(section)];
        if (sectionTop >= bottom || sectionTop + static_cast<float>(rows) * kRowHeight <= top) {
            continue;
        }
        // The first row that can reach into the frame: with top 100 and sectionTop 22, 78 / 44
        // gives row 1, which spans 66 to 110. A section starting below top would give a negative
        // number, hence the 0.
        const int first = std::max(0, static_cast<int>((top - sectionTop) / kRowHeight));
        for (int row = first; row < rows; ++row) {
            const NSIndexPath path{section, row};
            const float y = rowTop(path);
            if (y >= bottom) {
                break;
            }
            if (y + kRowHeight > top) {
                inFrame.push_back(path);
            }
        }
    }
    // The cells of rows that left go to the pool first, so the rows that came can have them.
    std::map<NSIndexPath, std::shared_ptr<UITableViewCell>> shown;
    for (auto& [path, cell] : m_visible) {
        // The search needs inFrame sorted; the loops above fill it by ascending section and row,
        // the order NSIndexPath compares by.
        if (std::binary_search(inFrame.begin(), inFrame.end(), path)) {
            shown.emplace(path, std::move(cell));
        } else {
            recycle(cell);
        }
    }
    // From here until the end m_visible is empty, so a data source calling cellForRowAtIndexPath()
    // while it makes a cell gets null.
    m_visible.clear();
    for (const NSIndexPath& path : inFrame) {
        auto kept = shown.find(path);
        std::shared_ptr<UITableViewCell> cell;
        if (kept != shown.end()) {
            cell = kept->second;
        } else {
            cell = m_dataSource->tableViewCellForRowAtIndexPath(*this, path);
            if (!cell) {
                // The row stays blank and is asked for again at the next layout.
                continue;
            }
            addSubview(cell);
            shown.emplace(path, cell);
        }
        // A table that has no width yet leaves the cell its own.
        const float width = frame().width > 0.0f ? frame().width : cell->frame().width;
        cell->initWithFrame({0.0f, rowTop(path), width, kRowHeight});
    }
    m_visible = std::move(shown);
}

std::shared_ptr<UITableViewCell> UITableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
    auto found = m_pool.find(identifier);
    if (found == m_pool.end() || found->second.empty()) {
        return nullptr;
    }
    // The cell returns with the contents of its former row, so the data source has to set them
    // anew.
    std::shared_ptr<UITableViewCell> cell = std::move(found->second.back());
    found->second.pop_back();
    return cell;
}

UITableViewCell* UITableView::cellForRowAtIndexPath(const NSIndexPath& path) const {
    auto found = m_visible.find(path);
    return found == m_visible.end() ? nullptr : found->second.get();
}

std::optional<NSIndexPath> UITableView::indexPathForRowAtPoint(app::CGPoint point) const {
    // Going from the last section up, the first one whose top is not below the point decides. With
    // tops 22 and 176 and 3 rows in the first section, y = 160 gives row 3 there, past its end, so
    // the point lies on the next header and there is no row.
    for (int section = numberOfSections() - 1; section >= 0; --section) {
        const float sectionTop = m_sectionTops[static_cast<size_t>(section)];
        if (point.y < sectionTop) {
            continue;
        }
        const int row = static_cast<int>((point.y - sectionTop) / kRowHeight);
        if (row < m_rowCounts[static_cast<size_t>(section)]) {
            return NSIndexPath{section, row};
        }
        return std::nullopt;
    }
    return std::nullopt;
}

void UITableView::scrollToRowAtIndexPath(const NSIndexPath& path) {
    if (path.section < 0 || path.section >= numberOfSections() || path.row < 0 ||
        path.row >= numberOfRowsInSection(path.section)) {
        return;
    }
    const float y = rowTop(path);
    const float top = contentOffset().y;
    if (y < top) {
        setContentOffset({0.0f, y});
    } else if (y + kRowHeight > top + frame().height) {
        // Scrolls just far enough to show the whole row at the bottom: a row at 500 in a frame of
        // 480 needs offset 64.
        setContentOffset({0.0f, y + kRowHeight - frame().height});
    }
    // Changing the offset does not lay out cells by itself.
    layoutVisibleCells();
}

void UITableView::selectRowByTap(const NSIndexPath& path) {
    if (m_delegate == nullptr) {
        return;
    }
    const std::optional<NSIndexPath> taken = m_delegate->tableViewWillSelectRowAtIndexPath(*this, path);
    // The delegate may answer with a different row, and that one is selected.
    if (taken) {
        m_delegate->tableViewDidSelectRowAtIndexPath(*this, *taken);
    }
}

void UITableView::touchesBegan(const app::UITouchSet& touches, const app::UIEvent*) {
    m_touchMoved = false;
    if (!touches.empty()) {
        m_touchStart = touches.front()->locationInView(this);
    }
}

void UITableView::touchesMoved(const app::UITouchSet& touches, const app::UIEvent*) {
    if (touches.empty()) {
        return;
    }
    const app::CGPoint now = touches.front()->locationInView(this);
    // Set even when scrolling is off, so a moved touch never ends as a tap.
    m_touchMoved = true;
    drag({0.0f, now.y - m_touchStart.y});
    // The next move is measured from here, so each call drags by its own step alone.
    m_touchStart = now;
    layoutVisibleCells();
}

void UITableView::touchesEnded(const app::UITouchSet& touches, const app::UIEvent*) {
    if (m_touchMoved || touches.empty()) {
        return;
    }
    const app::CGPoint at = touches.front()->locationInView(this);
    if (auto path = indexPathForRowAtPoint({at.x + contentOffset().x, at.y + contentOffset().y})) {
        selectRowByTap(*path);
    }
}

std::string UITableView::describeContents() const {
    std::string text = UIScrollView::describeContents() + " sections=" + std::to_string(numberOfSections());
    if (m_indexTitles) {
        text += " index=" + std::to_string(m_indexTitles->size());
    }
    return text;
}

} // namespace platform::ui
