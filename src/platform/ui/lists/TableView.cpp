/*
 * Implements a scrolling table that places section headers, rows and footers on a content widget
 * and makes row widgets only when needed. reloadData rebuilds the sections from the data source,
 * and layoutRows works out every section's position and each row's frame, either by arithmetic for
 * a fixed height or as stored per-row frames. It then calls makeVisibleRows, which makes rows near
 * the visible band and releases the rest. Released rows whose cells carry a reuse identifier wait
 * in m_reusable; dequeueReusableCell hands such a cell to the data source and row() matches it
 * back through m_dequeued. Selection is a sorted list of index paths, and at most one row is open
 * for swiping, m_openRow.
 */
#include "platform/ui/lists/TableView.h"

#include "platform/ui/Style.h"
#include "platform/ui/Theme.h"
#include "platform/ui/lists/TableRow.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QScroller>
#include <QVariantAnimation>

#include <algorithm>

namespace vendara {

namespace {
// Corner radius of the white cards behind grouped sections.
constexpr int GroupRadius = 12;
// Height a title header takes.
constexpr int HeaderHeight = 44;
// Space before a section without a header, and after the last section.
constexpr int GroupGap = 24;

// The scrolled content: it paints the rounded groups of an inset-grouped table.
class TableContent : public QWidget {
public:
    explicit TableContent(QWidget *parent)
        : QWidget(parent) {}
    // Set by layoutRows: one rectangle per grouped section that has rows.
    QList<QRect> groups;

protected:
    // Paints white cards under the rows, whose own background is transparent in the inset-grouped
    // style.
    void paintEvent(QPaintEvent *) override {
        if (groups.isEmpty()) {
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        for (const QRect &group : groups) {
            painter.drawRoundedRect(group, GroupRadius, GroupRadius);
        }
    }
};
} // namespace

TableView::TableView(Style style, QWidget *parent)
    : QScrollArea(parent)
    , m_style(style)
    , m_content(new TableContent(this)) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content is sized by layoutRows, not by the scroll area.
    setWidgetResizable(false);
    setWidget(m_content);
    viewport()->setAutoFillBackground(false);
    m_content->setAutoFillBackground(false);
    // Grouped rows lie on the group's rounded white card.
    m_rowBackground = style == Style::InsetGrouped ? QColor(Qt::transparent) : QColor(Qt::white);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window,
                     style == Style::InsetGrouped ? Theme::groupedBackground() : QColor(Qt::white));
    setPalette(palette);
    // The palette's Window colour fills the area around the content.
    setAutoFillBackground(true);
    // Touch screens scroll the list with momentum.
    QScroller::grabGesture(viewport(), QScroller::TouchGesture);
}

int TableView::numberOfRows(int section) const {
    // An out-of-range section counts as having no rows.
    return section >= 0 && section < m_sections.size() ? m_sections[section].rowCount : 0;
}

bool TableView::isValid(const IndexPath &indexPath) const {
    return indexPath.section >= 0 && indexPath.section < m_sections.size() && indexPath.row >= 0 &&
           indexPath.row < m_sections[indexPath.section].rowCount;
}

void TableView::setRowHeight(int height) {
    // Avoids a full reload when nothing changes.
    if (height == m_rowHeight) {
        return;
    }
    // 0 means every row's height comes from the data source.
    m_rowHeight = qMax(0, height);
    reloadData();
}

void TableView::reloadData() {
    // The open row is closed before its row is released.
    hideSwipeActions();
    m_selection.clear();
    for (Section &section : m_sections) {
        // The table deletes header and footer widgets, including those it was given by the data
        // source.
        delete section.headerLabel;
        delete section.footer;
        // Rows with a reuse identifier survive the reload in m_reusable; the rest are deleted.
        for (TableRow *row : std::as_const(section.made)) {
            releaseRow(row);
        }
    }
    m_sections.clear();
    if (!m_dataSource) {
        layoutRows();
        return;
    }
    const int sections = m_dataSource->numberOfSections();
    for (int s = 0; s < sections; ++s) {
        Section section;
        // A header view wins: titleForHeader is not asked when one exists.
        if (QWidget *header = m_dataSource->viewForHeader(s)) {
            header->setParent(m_content);
            header->show();
            section.headerLabel = header;
            section.ownHeader = true;
            // Negative heights become 0.
            section.headerHeight = qMax(0, qRound(m_dataSource->heightForHeader(s)));
        }
        if (QWidget *footer = m_dataSource->viewForFooter(s)) {
            footer->setParent(m_content);
            footer->show();
            section.footer = footer;
            section.footerHeight = qMax(0, qRound(m_dataSource->heightForFooter(s)));
        }
        section.header = section.ownHeader ? QString() : m_dataSource->titleForHeader(s);
        // A title becomes an upper-case label with the fixed HeaderHeight.
        if (!section.header.isEmpty()) {
            auto *label = new QLabel(section.header.toUpper(), m_content);
            label->setFont(Theme::font(13));
            vendara::Style::setLook(label, "secondaryText");
            label->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
            label->show();
            section.headerLabel = label;
            section.headerHeight = HeaderHeight;
        }
        // Rows are made when they come near the visible area (or are asked for).
        section.rowCount = qMax(0, m_dataSource->numberOfRows(s));
        if (m_rowHeight <= 0) {
            // Per-row frames exist only for varying heights, one empty rectangle per row until
            // layoutRows fills them.
            section.rowFrames = QList<QRect>(section.rowCount);
        }
        m_sections.append(section);
    }
    layoutRows();
}

void TableView::reloadRows(const QList<IndexPath> &indexPaths) {
    bool heightsChanged = false;
    for (const IndexPath &path : indexPaths) {
        // Paths outside the table are skipped.
        if (!isValid(path)) {
            continue;
        }
        // A reloaded row loses its selection.
        setRowSelected(path, false);
        Section &section = m_sections[path.section];
        // Taken out of made, so the next pass asks the data source for a fresh cell.
        if (TableRow *made = section.made.take(path.row)) {
            if (made == m_openRow) {
                m_openRow = nullptr;
            }
            releaseRow(made);
        }
        // With a fixed height no frame can change.
        if (m_rowHeight > 0) {
            continue;
        }
        const qreal height = m_dataSource ? m_dataSource->heightForRow(path) : 44;
        // An automatic height always relayouts, since only the new cell can tell its height;
        // others compare against the stored frame.
        heightsChanged = heightsChanged || height == TableViewDataSource::AutomaticDimension ||
                         qMax(0, qRound(height)) != section.rowFrames[path.row].height();
    }
    if (heightsChanged) {
        layoutRows();
    } else {
        // Heights unchanged: only the released rows are made again.
        makeVisibleRows();
    }
}

QRect TableView::frameOf(const Section &section, int r) const {
    if (m_rowHeight > 0) {
        // For example, rowsTop 100, height 44, row 3: the frame starts at y 232.
        return QRect(m_rowLeft, section.rowsTop + r * m_rowHeight, m_rowWidth, m_rowHeight);
    }
    return section.rowFrames[r];
}

void TableView::layoutRows() {
    const int width = viewport()->width();
    const bool grouped = m_style == Style::InsetGrouped;
    // Inset-grouped rows get at least 20 on each side and center a 760-wide column in wider views:
    // width 1000 gives margin 120; width 400 gives 20.
    const int margin = grouped ? qMax(20, (width - 760) / 2) : 0;
    m_rowLeft = margin;
    m_rowWidth = width - 2 * margin;
    int y = 0;
    if (m_header) {
        const int h = m_header->sizeHint().height();
        m_header->setGeometry(0, 0, width, h);
        y += h;
    }
    auto *content = static_cast<TableContent *>(m_content);
    content->groups.clear();
    for (int s = 0; s < m_sections.size(); ++s) {
        Section &section = m_sections[s];
        if (grouped) {
            // The gap appears only before sections without a header.
            y += section.headerLabel ? 0 : GroupGap;
        }
        if (section.ownHeader) {
            section.headerLabel->setGeometry(margin, y, width - 2 * margin, section.headerHeight);
            y += section.headerHeight;
        } else if (section.headerLabel) {
            // A title label is inset 16 on each side and 8 shorter than the space it takes.
            section.headerLabel->setGeometry(margin + 16, y, width - 2 * margin - 32,
                                             HeaderHeight - 8);
            y += HeaderHeight;
        }
        const int top = y;
        // rowsTop is read by frameOf and makeVisibleRows.
        section.rowsTop = y;
        if (m_rowHeight > 0) {
            y += section.rowCount * m_rowHeight;
        } else {
            for (int r = 0; r < section.rowCount; ++r) {
                const qreal height = m_dataSource ? m_dataSource->heightForRow({s, r}) : 44;
                int h = qMax(0, qRound(height));
                if (height == TableViewDataSource::AutomaticDimension) {
                    // The row's widget decides, so it is made now.
                    const QWidget *cell = row(s, r)->cell();
                    h = cell->hasHeightForWidth() ? cell->heightForWidth(width - 2 * margin)
                                                  : cell->sizeHint().height();
                }
                section.rowFrames[r] = QRect(margin, y, width - 2 * margin, h);
                y += h;
            }
        }
        for (auto made = section.made.cbegin(); made != section.made.cend(); ++made) {
            // Every made row gets its new frame, including those just made for automatic heights.
            made.value()->setFrame(frameOf(section, made.key()));
        }
        // Sections without rows get no card.
        if (grouped && y > top) {
            content->groups.append(QRect(margin, top, width - 2 * margin, y - top));
        }
        if (section.footer) {
            section.footer->setGeometry(margin, y, width - 2 * margin, section.footerHeight);
            y += section.footerHeight;
        }
    }
    if (grouped) {
        y += GroupGap;
    }
    if (m_footer) {
        const int h = m_footer->sizeHint().height();
        m_footer->setGeometry(0, y, width, qMax(0, h));
        y += qMax(0, h);
    }
    // At least one pixel high.
    m_content->resize(width, qMax(y, 1));
    if (m_background) {
        // Covers the viewport and lies below the content.
        m_background->setGeometry(viewport()->geometry());
        m_background->lower();
    }
    makeVisibleRows();
}

void TableView::setReuseIdentifier(QWidget *cell, const QString &identifier) {
    // Read back by releaseRow to decide whether a row is kept for reuse.
    cell->setProperty("reuseIdentifier", identifier);
}

// Returns a waiting row's cell, or nullptr. The row is remembered by its cell so row() reuses the
// row widget when the data source returns this cell.
QWidget *TableView::dequeueReusableCell(const QString &identifier) {
    QList<TableRow *> &pool = m_reusable[identifier];
    if (pool.isEmpty()) {
        return nullptr;
    }
    TableRow *waiting = pool.takeLast();
    m_dequeued.insert(waiting->cell(), waiting);
    return waiting->cell();
}

void TableView::releaseRow(TableRow *row) {
    if (!row) {
        return;
    }
    // A row whose cell has a reuse identifier waits for the next row that asks for one; it
    // stays shown until makeVisibleRows is done, so a row reused at once is not hidden and
    // shown again (makeVisibleRows hides the surplus). The others go.
    const QString identifier = row->cell()->property("reuseIdentifier").toString();
    // Rows without an identifier are deleted.
    if (identifier.isEmpty()) {
        row->hide();
        row->deleteLater();
        return;
    }
    // Reset to a closed, unhighlighted row before it waits.
    row->reset();
    m_reusable[identifier].append(row);
}

TableRow *TableView::madeRow(const IndexPath &indexPath) const {
    // Only looks; never makes a row.
    return isValid(indexPath) ? m_sections[indexPath.section].made.value(indexPath.row) : nullptr;
}

TableRow *TableView::row(int section, int r) const {
    // Making rows changes the table, though callers reach this through const methods.
    auto *self = const_cast<TableView *>(this);
    if (TableRow *made = m_sections[section].made.value(r)) {
        return made;
    }
    QWidget *cell = m_dataSource ? m_dataSource->cellForRow({section, r}) : nullptr;
    if (!cell) {
        // A plain widget stands in when there is no data source or no cell.
        cell = new QWidget;
    }
    // A dequeued cell brings its row widget back; any other cell gets a new row.
    TableRow *made = self->m_dequeued.take(cell);
    if (made) {
        made->setIndexPath({section, r});
    } else {
        made = new TableRow(self, m_content, {section, r}, cell);
    }
    Section &sec = self->m_sections[section];
    made->setBackground(m_rowBackground);
    // The last row of a section has no separator.
    made->setShowsSeparator(m_separators && r < sec.rowCount - 1);
    const QRect frame = frameOf(sec, r);
    // An automatic-height row not yet measured has a null frame and gets one from layoutRows.
    if (!frame.isNull()) {
        made->setFrame(frame);
    }
    sec.made.insert(r, made);
    made->show();
    // The delegate styles the new or reused cell for its selection state.
    self->showSelection({section, r});
    return made;
}

void TableView::makeVisibleRows() {
    // Rows within half a screen above and below the visible part exist; the rest are
    // released, so a long list costs only what shows. A table not yet shown keeps a
    // screenful made.
    const int top = verticalScrollBar()->value();
    const int span = isVisible() ? viewport()->height() : qMax(viewport()->height(), 1000);
    // For example top 500, span 600: rows meeting 200 to 1400 are kept.
    const int keepFrom = top - span / 2;
    const int keepTo = top + span + span / 2;
    for (int s = 0; s < m_sections.size(); ++s) {
        Section &section = m_sections[s];
        if (section.rowCount == 0) {
            continue;
        }
        // The first and last rows that meet the kept band.
        int first = 0;
        int last = -1;
        // With m_keepsAllRows set, every row is kept.
        if (m_keepsAllRows) {
            last = section.rowCount - 1;
        } else if (m_rowHeight > 0) {
            // For example rowsTop 0, height 44, band 200 to 1400: rows 4 to 31.
            first = qMax(0, (keepFrom - section.rowsTop) / m_rowHeight);
            last = qMin(section.rowCount - 1, (keepTo - section.rowsTop) / m_rowHeight);
            // A section wholly below the band keeps no rows.
            if (keepTo < section.rowsTop) {
                last = -1;
            }
        } else {
            const auto begin = section.rowFrames.cbegin();
            const auto end = section.rowFrames.cend();
            // Binary searches work because layoutRows stores frames in rising y; first is the
            // first frame ending at or below keepFrom, last the last one starting at or above
            // keepTo.
            first =
                int(std::lower_bound(begin, end, keepFrom,
                                     [](const QRect &frame, int y) { return frame.bottom() < y; }) -
                    begin);
            last = int(std::upper_bound(begin, end, keepTo,
                                        [](int y, const QRect &frame) { return y < frame.top(); }) -
                       begin) -
                   1;
        }
        for (auto made = section.made.begin(); made != section.made.end();) {
            // The open row is kept so it can still be closed.
            if ((made.key() < first || made.key() > last) && made.value() != m_openRow) {
                releaseRow(made.value());
                made = section.made.erase(made);
            } else {
                ++made;
            }
        }
        // row() does nothing for rows already made.
        for (int r = first; r <= last; ++r) {
            row(s, r);
        }
    }
    // Rows released above and not reused go out of sight, and so does a row whose cell was
    // dequeued but not handed back (row() shows it again if it comes).
    for (const QList<TableRow *> &pool : std::as_const(m_reusable)) {
        for (TableRow *waiting : pool) {
            if (!waiting->isHidden()) {
                waiting->hide();
            }
        }
    }
    // These entries stay in m_dequeued.
    for (TableRow *unclaimed : std::as_const(m_dequeued)) {
        unclaimed->hide();
    }
}

QWidget *TableView::cellForRow(const IndexPath &indexPath) const {
    // Makes the row when it is not made yet.
    return isValid(indexPath) ? row(indexPath.section, indexPath.row)->cell() : nullptr;
}

QWidget *TableView::headerView(int section) const {
    return section >= 0 && section < m_sections.size() ? m_sections[section].headerLabel : nullptr;
}

QWidget *TableView::footerView(int section) const {
    return section >= 0 && section < m_sections.size() ? m_sections[section].footer : nullptr;
}

QRect TableView::rectForRow(const IndexPath &indexPath) const {
    return isValid(indexPath) ? frameOf(m_sections[indexPath.section], indexPath.row) : QRect();
}

void TableView::scrollToRow(const IndexPath &indexPath) {
    scrollToRow(indexPath, ScrollPosition::None, false);
}

// Only made rows are searched, so a released row's cell gives nullopt.
std::optional<IndexPath> TableView::indexPathForCell(const QWidget *cell) const {
    for (const Section &section : m_sections) {
        for (TableRow *row : section.made) {
            if (row->cell() == cell) {
                return row->indexPath();
            }
        }
    }
    return std::nullopt;
}

void TableView::setBackgroundView(QWidget *view) {
    // The previous view is deleted; the table takes the new one.
    delete m_background;
    m_background = view;
    if (view) {
        // Parented to the table, not the content, so it does not scroll.
        view->setParent(this);
        view->show();
    }
    layoutRows();
}

void TableView::setTableHeaderView(QWidget *view) {
    delete m_header;
    m_header = view;
    if (view) {
        view->setParent(m_content);
        view->show();
    }
    layoutRows();
}

void TableView::setTableFooterView(QWidget *view) {
    delete m_footer;
    m_footer = view;
    if (view) {
        view->setParent(m_content);
        view->show();
    }
    layoutRows();
}

void TableView::setRowBackground(const QColor &color) {
    // Rows made later take the colour in row().
    m_rowBackground = color;
    for (Section &section : m_sections) {
        for (TableRow *row : std::as_const(section.made)) {
            row->setBackground(color);
        }
    }
}

void TableView::setSeparatorsVisible(bool visible) {
    m_separators = visible;
    for (Section &section : m_sections) {
        for (auto made = section.made.cbegin(); made != section.made.cend(); ++made) {
            // Each section's last row keeps no separator.
            made.value()->setShowsSeparator(visible && made.key() < section.rowCount - 1);
        }
    }
}

void TableView::scrollToRow(const IndexPath &indexPath, ScrollPosition position, bool animated) {
    const QRect frame = rectForRow(indexPath);
    // Invalid paths give a null rectangle.
    if (frame.isNull()) {
        return;
    }
    QScrollBar *bar = verticalScrollBar();
    const int visible = viewport()->height();
    int target = bar->value();
    switch (position) {
    case ScrollPosition::Top:
        target = frame.top();
        break;
    case ScrollPosition::Middle:
        // For example top 500, height 44, visible 600: target 222.
        target = frame.top() + frame.height() / 2 - visible / 2;
        break;
    case ScrollPosition::Bottom:
        target = frame.bottom() + 1 - visible;
        break;
    case ScrollPosition::None:
        // None scrolls only as far as needed to show the whole row; a visible row does not move.
        if (frame.top() < target) {
            target = frame.top();
        } else if (frame.bottom() + 1 > target + visible) {
            target = frame.bottom() + 1 - visible;
        }
        break;
    }
    // Clamped to the scroll range.
    target = qBound(bar->minimum(), target, bar->maximum());
    if (!animated || !isVisible()) {
        bar->setValue(target);
        // The rows for the new position are made at once.
        makeVisibleRows();
        return;
    }
    auto *slide = new QVariantAnimation(this);
    slide->setStartValue(bar->value());
    slide->setEndValue(target);
    slide->setDuration(250);
    slide->setEasingCurve(QEasingCurve::OutCubic);
    // Each step moves the scroll bar, and so the content.
    connect(slide, &QVariantAnimation::valueChanged, bar,
            [bar](const QVariant &value) { bar->setValue(value.toInt()); });
    // Deletes itself when it stops.
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void TableView::selectRow(const IndexPath &indexPath) {
    if (!isValid(indexPath)) {
        return;
    }
    // With multiple selection, selecting a selected row deselects it.
    if (m_multipleSelection && isRowSelected(indexPath)) {
        setRowSelected(indexPath, false);
        if (m_delegate) {
            m_delegate->didDeselectRow(indexPath);
        }
        return;
    }
    // Without multiple selection, a selected row tapped again is told as selected again.
    setRowSelected(indexPath, true);
    if (m_delegate) {
        m_delegate->didSelectRow(indexPath);
    }
}

bool TableView::isRowSelected(const IndexPath &indexPath) const {
    // Relies on m_selection staying sorted, which setRowSelected keeps by inserting at
    // lower_bound.
    return std::binary_search(m_selection.cbegin(), m_selection.cend(), indexPath);
}

void TableView::setRowSelected(const IndexPath &indexPath, bool selected) {
    if (!isValid(indexPath)) {
        return;
    }
    if (selected && !m_multipleSelection) {
        // A copy, as the recursive calls erase from m_selection.
        const QList<IndexPath> others = m_selection;
        for (const IndexPath &other : others) {
            if (!(other == indexPath)) {
                setRowSelected(other, false);
            }
        }
    }
    const auto at = std::lower_bound(m_selection.begin(), m_selection.end(), indexPath);
    const bool was = at != m_selection.end() && *at == indexPath;
    // No change, no delegate call.
    if (was == selected) {
        return;
    }
    if (selected) {
        m_selection.insert(at, indexPath);
    } else {
        m_selection.erase(at);
    }
    showSelection(indexPath);
}

void TableView::showSelection(const IndexPath &indexPath) {
    if (!m_delegate) {
        return;
    }
    // Rows not made get their state when row() makes them.
    if (TableRow *made = madeRow(indexPath)) {
        m_delegate->setCellSelected(made->cell(), indexPath, isRowSelected(indexPath));
    }
}

std::optional<SwipeActionsConfiguration> TableView::swipeActions(const IndexPath &indexPath,
                                                                 Edge edge) {
    if (!m_delegate) {
        return std::nullopt;
    }
    return edge == Edge::Leading ? m_delegate->leadingSwipeActions(indexPath)
                                 : m_delegate->trailingSwipeActions(indexPath);
}

void TableView::rowOpened(TableRow *row) {
    // Only one row stays open.
    if (m_openRow && m_openRow != row) {
        m_openRow->close(true);
    }
    m_openRow = row;
}

bool TableView::showSwipeActions(const IndexPath &indexPath, Edge edge) {
    if (!isValid(indexPath)) {
        return false;
    }
    // Makes the row if needed and opens it without sliding; false when it has no actions for that
    // side.
    return row(indexPath.section, indexPath.row)->open(edge, false);
}

void TableView::hideSwipeActions() {
    if (m_openRow) {
        m_openRow->close(true);
    }
    m_openRow = nullptr;
}

QList<QPushButton *> TableView::swipeActionButtons() const {
    return m_openRow ? m_openRow->actionButtons() : QList<QPushButton *>();
}

void TableView::resizeEvent(QResizeEvent *event) {
    QScrollArea::resizeEvent(event);
    // Row widths and card margins follow the new width.
    layoutRows();
}

void TableView::scrollContentsBy(int dx, int dy) {
    QScrollArea::scrollContentsBy(dx, dy);
    if (m_openRow) {
        // Any scroll closes the open row.
        hideSwipeActions();
    }
    makeVisibleRows();
    if (m_delegate) {
        m_delegate->didScroll();
    }
}

} // namespace vendara
