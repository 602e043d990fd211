/*
 * StepTable wraps a TableView and feeds it through the ClosureTableSource closures. Its rowCell
 * dequeues a cell by reuseIdentifier and calls makeCell only when none is free. It then always
 * runs configure, so configure must fully reset a reused cell. SelectorBar slides beside a row
 * using a QVariantAnimation eased by springProgress. RegionColumn makes the table fill it and
 * keeps the bar on its left edge, placing the bar again without animation whenever the list
 * scrolls. The cell classes lay out their children by hand in resizeEvent.
 */
#include "consultation/StepTable.h"

#include "platform/ui/Assets.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Style.h"
#include "platform/ui/Theme.h"
#include "platform/ui/ThinScrollBar.h"

#include <QEasingCurve>
#include <QPainter>
#include <QScrollBar>

#include <cmath>

namespace vendara {

namespace {
// One duration drives both the animation and springProgress's time scale, so they stay in step.
constexpr int SelectorDurationMs = 500;
constexpr qreal SelectorSeconds = SelectorDurationMs / 1000.0;
} // namespace

StepTable::StepTable(const QString &name, Selection selection, QWidget *parent)
    : QObject(parent)
    , m_view(new TableView(TableView::Style::Plain, parent)) {
    setObjectName(name);
    m_view->setObjectName(name);
    m_view->setAllowsMultipleSelection(selection == Selection::Multiple);
    thinScrollBar(m_view);
    // The height reaches the view only in reloadData, so a change takes effect at the next reload.
    rowHeight = 52;
    // makeCell and configure are read when each row is built, so they may be set after
    // construction.
    rowCell = [this](int row) { return reusedCell(row); };
    attach(m_view);
}

QWidget *StepTable::reusedCell(int row) {
    QWidget *cell = m_view->dequeueReusableCell(reuseIdentifier);
    if (!cell) {
        // Without makeCell the row gets a blank QWidget.
        cell = makeCell ? makeCell(row) : new QWidget;
        cell->setObjectName(reuseIdentifier);
        // Only new cells are tagged; dequeued ones already carry the identifier.
        TableView::setReuseIdentifier(cell, reuseIdentifier);
    }
    if (configure) {
        configure(cell, row);
    }
    return cell;
}

void StepTable::reloadData() {
    m_view->setRowHeight(int(rowHeight));
    m_view->reloadData();
}

void StepTable::reloadRow(int row) {
    // Section 0 only: every step table has a single section.
    m_view->reloadRows({{0, row}});
}

std::optional<int> StepTable::rowForCell(const QWidget *cell) const {
    if (auto path = m_view->indexPathForCell(cell)) {
        return path->row;
    }
    return std::nullopt;
}

std::optional<int> StepTable::selectedRow() const {
    const QList<IndexPath> selected = m_view->indexPathsForSelectedRows();
    if (selected.isEmpty()) {
        return std::nullopt;
    }
    // In a table allowing several selections this is simply the first path the view reports.
    return selected.first().row;
}

void StepTable::scrollToTop() {
    m_view->verticalScrollBar()->setValue(0);
}

qreal springProgress(qreal t) {
    // Damping ratio 1 with an initial velocity of the whole distance per second, tuned to
    // come to rest within the animation's half second.
    constexpr qreal omega = 14.0;
    constexpr qreal velocity = 1.0;
    const qreal s = qBound(0.0, t, 1.0) * SelectorSeconds;
    // At t = 0 this gives 0. At t = 1, s = 0.5 and exp(-7) × 7.5 ≈ 0.0068, giving about 0.993.
    // That is why the easing curve forces exactly 1 at the end.
    return 1.0 - std::exp(-omega * s) * (1.0 + (omega - velocity) * s);
}

SelectorBar::SelectorBar(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("selectorBar"));
    // Taps pass through the bar to the rows under it.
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
    // Stopping first lets a new move start from the bar's current y, even mid-flight.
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
    const QRect rowRect = table->view()->rectForRow({0, row});
    // When the view gives no rectangle for the row, the bar is hidden rather than left beside the
    // wrong one.
    if (rowRect.isNull()) {
        hide();
        return;
    }
    // The row's rectangle in the table's superview.
    QWidget *content = table->view()->widget();
    // The rectangle is in the content widget's coordinates and is mapped into the bar's parent,
    // which must be an ancestor of that content.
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
    // Hidden until the first moveSelector places it.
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
    // The bar stays at x 0 and 4 wide, keeping the y and height moveBeside gave it.
    m_bar->setGeometry(0, m_bar->y(), 4, m_bar->height());
}

RegionCell::RegionCell(QWidget *parent)
    : QWidget(parent)
    , m_label(new QLabel(this)) {
    m_label->setFont(Theme::font(16));
    Style::setLook(m_label, "labelText");
    m_label->setWordWrap(true);
}

void RegionCell::setSelectedBackground(bool selected) {
    m_selected = selected;
    // A selected row gets both a DemiBold label and the grey fill painted below.
    m_label->setFont(Theme::font(16, selected ? QFont::DemiBold : QFont::Normal));
    update();
}

void RegionCell::paintEvent(QPaintEvent *) {
    if (m_selected) {
        QPainter(this).fillRect(rect(), QColor(245, 245, 245));
    }
}

void RegionCell::resizeEvent(QResizeEvent *) {
    // 20 inset on the left, 8 on the right.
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
    Style::setLook(m_label, "labelText");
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
    // Lays out again at once so the label makes room for, or reclaims, the accessory's space.
    resizeEvent(nullptr);
}

void CatalogItemCell::resizeEvent(QResizeEvent *) {
    m_image->setGeometry(16, (height() - 24) / 2, 24, 24);
    // With an accessory the label stops 60 before the trailing edge.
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
    Style::setLook(m_label, "labelText");
    m_label->setWordWrap(true);
    // makeAccessoryButton creates the button without a parent; here the cell adopts it.
    m_delete->setParent(this);
    m_delete->setObjectName(QStringLiteral("deleteButton"));
}

void SelectedItemCell::resizeEvent(QResizeEvent *) {
    m_label->setGeometry(20, 0, qMax(0, width() - 20 - 60), height());
    m_delete->setGeometry(accessoryFrame(size()));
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
    // A 4-point inset draws the image in a 27 × 27 area of the 35 × 35 button.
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
    // Text is cut to the contents width with a trailing ellipsis. Together with a minimum width of
    // 0, this lets layouts shrink the label freely.
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
}

QLabel *makeCaption(const QString &text, QWidget *parent) {
    // The stored text itself is upper-cased, so text() returns it in capitals.
    auto *label = new QLabel(text.toUpper(), parent);
    label->setFont(Theme::font(12, QFont::DemiBold));
    Style::setLook(label, "listCaption");
    return label;
}

} // namespace vendara
