#include "StepTable.h"

#include "platform/Assets.h"
#include "platform/ImageView.h"
#include "platform/MainQueue.h"
#include "platform/Theme.h"

#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QScroller>

#include <cmath>

namespace vendara {

namespace {
constexpr int SelectorDurationMs = 500;
constexpr qreal SelectorSeconds = SelectorDurationMs / 1000.0;
} // namespace

// A row of the list: the cell, the tap highlight and the separator below it.
class StepListView::Row : public QWidget {
public:
    Row(StepListView *list, QWidget *cell)
        : QWidget(list->m_content)
        , m_list(list)
        , m_cell(cell) {
        cell->setParent(this);
        cell->show();
    }
    QWidget *cell() const { return m_cell; }
    int row = -1;
    bool separator = true;

protected:
    void resizeEvent(QResizeEvent *) override { m_cell->setGeometry(rect()); }
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.fillRect(rect(), m_highlighted ? Theme::selection() : QColor(Qt::white));
        if (separator) {
            painter.fillRect(QRect(16, height() - 1, width() - 16, 1), Theme::separator());
        }
    }
    void mousePressEvent(QMouseEvent *event) override {
        if (event->button() != Qt::LeftButton) {
            return;
        }
        m_pressed = event->globalPosition().toPoint();
        m_tracking = true;
        setHighlighted(true);
    }
    void mouseMoveEvent(QMouseEvent *event) override {
        // A drag is a scroll, not a tap.
        if (m_tracking &&
            (event->globalPosition().toPoint() - m_pressed).manhattanLength() > TapSlop) {
            m_tracking = false;
            setHighlighted(false);
        }
    }
    void mouseReleaseEvent(QMouseEvent *event) override {
        const bool tapped = m_tracking && rect().contains(event->position().toPoint());
        m_tracking = false;
        setHighlighted(false);
        if (tapped) {
            m_list->m_table->tapRow(row);
        }
    }

private:
    static constexpr int TapSlop = 10;
    void setHighlighted(bool highlighted) {
        m_highlighted = highlighted;
        update();
    }

    StepListView *m_list;
    QWidget *m_cell;
    QPoint m_pressed;
    bool m_tracking = false;
    bool m_highlighted = false;
};

StepListView::StepListView(StepTable *table, QWidget *parent)
    : QScrollArea(parent)
    , m_table(table)
    , m_content(new QWidget) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    setWidget(m_content);
    viewport()->setAutoFillBackground(false);
    m_content->setAutoFillBackground(false);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    setAutoFillBackground(true);
    verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 7px; margin: 3px 2px 3px 0; }"
        "QScrollBar::handle:vertical { background: rgba(60, 60, 67, 80); border-radius: 2px;"
        " min-height: 28px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
    // Touch screens scroll the list with momentum.
    QScroller::grabGesture(viewport(), QScroller::TouchGesture);
}

QWidget *StepListView::cellForRow(int row) const {
    Row *shown = m_shown.value(row);
    return shown ? shown->cell() : nullptr;
}

QRect StepListView::rectForRow(int row) const {
    if (row < 0 || row >= m_count) {
        return {};
    }
    return QRect(0, row * m_table->rowHeight, m_content->width(), m_table->rowHeight);
}

std::optional<int> StepListView::rowForCell(const QWidget *cell) const {
    for (auto shown = m_shown.cbegin(); shown != m_shown.cend(); ++shown) {
        if (shown.value()->cell() == cell) {
            return shown.key();
        }
    }
    return std::nullopt;
}

void StepListView::scrollToRow(int row) {
    const QRect rect = rectForRow(row);
    if (rect.isNull()) {
        return;
    }
    QScrollBar *bar = verticalScrollBar();
    if (rect.top() < bar->value()) {
        bar->setValue(rect.top());
    } else if (rect.bottom() > bar->value() + viewport()->height()) {
        bar->setValue(rect.bottom() + 1 - viewport()->height());
    }
    layoutRows();
}

void StepListView::setBackgroundView(QWidget *view) {
    delete m_background;
    m_background = view;
    if (view) {
        view->setParent(this);
        view->setGeometry(viewport()->geometry());
        view->lower();
        view->show();
    }
}

void StepListView::setSeparatorsVisible(bool visible) {
    m_separators = visible;
    reload();
}

void StepListView::reload() {
    for (Row *row : std::as_const(m_shown)) {
        row->hide();
        m_spare.append(row);
    }
    m_shown.clear();
    m_count = m_table->rowCount ? qMax(0, m_table->rowCount()) : 0;
    m_content->resize(viewport()->width(), qMax(1, m_count * m_table->rowHeight));
    layoutRows();
}

void StepListView::refill(int row) {
    if (Row *shown = m_shown.value(row)) {
        m_table->fill(shown->cell(), row);
    }
}

void StepListView::layoutRows() {
    const int height = m_table->rowHeight;
    const int width = viewport()->width();
    if (m_content->width() != width) {
        m_content->resize(width, m_content->height());
    }
    if (m_count == 0 || height <= 0) {
        return;
    }
    // The rows in sight, and two more at each end for a smooth scroll.
    const int top = verticalScrollBar()->value();
    const int first = qMax(0, top / height - 2);
    const int last = qMin(m_count - 1, (top + viewport()->height()) / height + 2);
    for (auto shown = m_shown.begin(); shown != m_shown.end();) {
        if (shown.key() < first || shown.key() > last) {
            shown.value()->hide();
            m_spare.append(shown.value());
            shown = m_shown.erase(shown);
        } else {
            ++shown;
        }
    }
    for (int index = first; index <= last; ++index) {
        Row *row = m_shown.value(index);
        if (!row) {
            row = m_spare.isEmpty() ? new Row(this, m_table->newCell(index)) : m_spare.takeLast();
            row->row = index;
            m_shown.insert(index, row);
            m_table->fill(row->cell(), index);
        }
        row->separator = m_separators && index < m_count - 1;
        row->setGeometry(0, index * height, width, height);
        row->show();
        row->update();
    }
}

void StepListView::resizeEvent(QResizeEvent *event) {
    QScrollArea::resizeEvent(event);
    if (m_background) {
        m_background->setGeometry(viewport()->geometry());
    }
    layoutRows();
}

void StepListView::scrollContentsBy(int dx, int dy) {
    QScrollArea::scrollContentsBy(dx, dy);
    layoutRows();
}

StepTable::StepTable(const QString &name, Selection selection, QWidget *parent)
    : QObject(parent)
    , m_view(new StepListView(this, parent))
    , m_selection(selection) {
    setObjectName(name);
    m_view->setObjectName(name);
}

QWidget *StepTable::newCell(int row) {
    QWidget *cell = makeCell ? makeCell(row) : new QWidget;
    cell->setObjectName(reuseIdentifier);
    return cell;
}

void StepTable::fill(QWidget *cell, int row) {
    if (configure) {
        configure(cell, row);
    }
    if (showSelected) {
        showSelected(cell, isRowSelected(row));
    }
}

void StepTable::reloadData() {
    m_marks.clear();
    m_view->reload();
}

void StepTable::reloadRow(int row) {
    setMark(row, false);
    m_view->refill(row);
}

void StepTable::selectRow(int row) {
    if (row < 0 || row >= rows()) {
        return;
    }
    if (m_selection == Selection::Single) {
        for (int marked : QSet<int>(m_marks)) {
            if (marked != row) {
                setMark(marked, false);
            }
        }
    }
    setMark(row, true);
}

void StepTable::deselectRow(int row) {
    setMark(row, false);
}

std::optional<int> StepTable::selectedRow() const {
    if (m_marks.isEmpty()) {
        return std::nullopt;
    }
    return *std::min_element(m_marks.begin(), m_marks.end());
}

void StepTable::setMark(int row, bool marked) {
    if (marked == m_marks.contains(row)) {
        return;
    }
    if (marked) {
        m_marks.insert(row);
    } else {
        m_marks.remove(row);
    }
    if (showSelected) {
        if (QWidget *rowCell = cell(row)) {
            showSelected(rowCell, marked);
        }
    }
}

void StepTable::scrollToTop() {
    m_view->verticalScrollBar()->setValue(0);
    m_view->layoutRows();
}

void StepTable::tapRow(int row) {
    if (row < 0 || row >= rows()) {
        return;
    }
    if (m_selection == Selection::Multiple && isRowSelected(row)) {
        setMark(row, false);
        if (didDeselect) {
            didDeselect(row);
        }
        return;
    }
    selectRow(row);
    if (didSelect) {
        didSelect(row);
    }
}

qreal springProgress(qreal t) {
    // Damping ratio 1 with an initial velocity of the whole distance per second, tuned to
    // come to rest within the animation's half second.
    constexpr qreal omega = 14.0;
    constexpr qreal velocity = 1.0;
    const qreal s = qBound(0.0, t, 1.0) * SelectorSeconds;
    return 1.0 - std::exp(-omega * s) * (1.0 + (omega - velocity) * s);
}

SelectorBar::SelectorBar(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("selectorBar"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Theme::tint());
    setPalette(palette);
    m_animation.setDuration(SelectorDurationMs);
    QEasingCurve curve;
    curve.setCustomType([](qreal t) { return t >= 1.0 ? 1.0 : springProgress(t); });
    m_animation.setEasingCurve(curve);
    connect(&m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { place(value.toReal()); });
}

void SelectorBar::setSelectorTopConstraint(qreal top, bool animated) {
    m_top = top;
    m_animation.stop();
    if (!animated) {
        place(top);
        return;
    }
    m_animation.setStartValue(qreal(y()));
    m_animation.setEndValue(top);
    m_animation.start();
}

void SelectorBar::moveBeside(StepTable *table, int row, bool animated) {
    const QRect rowRect = table->view()->rectForRow(row);
    if (rowRect.isNull()) {
        hide();
        return;
    }
    // The row's rectangle in the table's superview.
    QWidget *content = table->view()->widget();
    const QPoint topLeft = content->mapTo(parentWidget(), rowRect.topLeft());
    setFixedHeight(rowRect.height());
    show();
    raise();
    setSelectorTopConstraint(topLeft.y(), animated);
}

void SelectorBar::place(qreal top) {
    move(x(), qRound(top));
}

RegionColumn::RegionColumn(StepTable *regions, QWidget *parent)
    : QWidget(parent)
    , m_regions(regions)
    , m_bar(new SelectorBar(this)) {
    regions->view()->setParent(this);
    m_bar->hide();
    // While the list scrolls the bar stays beside the chosen row (row 0 when none is).
    connect(regions->view()->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { moveSelector(m_regions->selectedRow().value_or(0), false); });
}

void RegionColumn::moveSelector(int row, bool animated) {
    m_bar->moveBeside(m_regions, row, animated);
}

void RegionColumn::resizeEvent(QResizeEvent *) {
    m_regions->view()->setGeometry(rect());
    m_bar->setGeometry(0, m_bar->y(), 4, m_bar->height());
}

RegionCell::RegionCell(QWidget *parent)
    : QWidget(parent)
    , m_label(new QLabel(this)) {
    m_label->setFont(Theme::font(16));
    m_label->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::label().name()));
    m_label->setWordWrap(true);
}

void RegionCell::setSelectedBackground(bool selected) {
    m_selected = selected;
    m_label->setFont(Theme::font(16, selected ? QFont::DemiBold : QFont::Normal));
    update();
}

void RegionCell::paintEvent(QPaintEvent *) {
    if (m_selected) {
        QPainter(this).fillRect(rect(), QColor(245, 245, 245));
    }
}

void RegionCell::resizeEvent(QResizeEvent *) {
    m_label->setGeometry(20, 0, qMax(0, width() - 28), height());
}

CatalogItemCell::CatalogItemCell(QWidget *parent)
    : QWidget(parent)
    , m_image(new ImageView(this))
    , m_label(new QLabel(this)) {
    m_image->setObjectName(QStringLiteral("imageView"));
    m_image->setContentMode(ImageView::ContentMode::AspectFit);
    m_label->setObjectName(QStringLiteral("textLabel"));
    m_label->setFont(Theme::font(16));
    m_label->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::label().name()));
    m_label->setWordWrap(true);
}

void CatalogItemCell::setImageName(const QString &name) {
    m_imageName = name;
    m_image->setImage(stepImage(name));
}

void CatalogItemCell::setAccessoryView(QWidget *view) {
    delete m_accessory;
    m_accessory = view;
    if (view) {
        view->setParent(this);
        view->show();
    }
    resizeEvent(nullptr);
}

void CatalogItemCell::resizeEvent(QResizeEvent *) {
    m_image->setGeometry(16, (height() - 24) / 2, 24, 24);
    const int right = m_accessory ? width() - 60 : width() - 12;
    m_label->setGeometry(52, 0, qMax(0, right - 52), height());
    if (m_accessory) {
        m_accessory->setGeometry(accessoryFrame(size()));
    }
}

SelectedItemCell::SelectedItemCell(QWidget *parent)
    : QWidget(parent)
    , m_label(new QLabel(this))
    , m_delete(makeAccessoryButton(QStringLiteral("deleteCell"))) {
    m_label->setObjectName(QStringLiteral("textLabel"));
    m_label->setFont(Theme::font(16));
    m_label->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::label().name()));
    m_label->setWordWrap(true);
    m_delete->setParent(this);
    m_delete->setObjectName(QStringLiteral("deleteButton"));
}

void SelectedItemCell::resizeEvent(QResizeEvent *) {
    m_label->setGeometry(20, 0, qMax(0, width() - 20 - 60), height());
    m_delete->setGeometry(accessoryFrame(size()));
}

QRect accessoryFrame(const QSize &rowSize) {
    return QRect(rowSize.width() - 55, (rowSize.height() - 35) / 2, 35, 35);
}

Image stepImage(const QString &name) {
    return Assets::image(name).value_or(Image());
}

ImageButton::ImageButton(const QString &imageName, const QString &selectedImageName,
                         QWidget *parent)
    : QPushButton(parent)
    , m_normal(stepImage(imageName))
    , m_selectedImage(selectedImageName.isEmpty() ? m_normal : stepImage(selectedImageName)) {
    setFixedSize(35, 35);
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void ImageButton::setSelected(bool selected) {
    m_selected = selected;
    update();
}

void ImageButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Image &image = m_selected ? m_selectedImage : m_normal;
    const QRectF target = QRectF(rect()).adjusted(4, 4, -4, -4);
    if (isDown()) {
        painter.setOpacity(0.5);
    }
    image.draw(painter,
               ImageView::imageRect(image.size(), target, ImageView::ContentMode::AspectFit));
}

ImageButton *makeAccessoryButton(const QString &imageName, const QString &selectedImageName) {
    return new ImageButton(imageName, selectedImageName);
}

void ElidedLabel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const QRect area = contentsRect();
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
}

QLabel *makeCaption(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text.toUpper(), parent);
    label->setFont(Theme::font(12, QFont::DemiBold));
    label->setStyleSheet(
        QStringLiteral("color: %1; letter-spacing: 1px;").arg(Theme::secondaryLabel().name()));
    return label;
}

} // namespace vendara
