/*
 * A screen for writing a new progress note or looking at a kept one, chosen by pageType ("view",
 * or any other value to write), which the presenter sets before viewDidLoad. A two-row table shows
 * a ruled page holding a CanvasView in row 0 and a fixed explanation in row 1. On Save,
 * cropProgressNote cuts the canvas picture down to the written height,
 * timelineController->addProgressNote receives it, and the screen pops. cropProgressNote picks one
 * of three ways to build that picture, depending on how closely the canvas raster matches the
 * note's scale and size.
 */
#include "timeline/ProgressNoteViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/Theme.h"
#include "platform/ui/ViewTag.h"
#include "timeline/CanvasView.h"
#include "timeline/timeLineProgressNoteDelegae.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <cmath>

namespace vendara {

namespace {

// Each call makes a flat, unfocusable button with tint-coloured 17-point text; the Save/Close
// button is the bold one.
QPushButton *barButton(QWidget *parent, bool bold) {
    auto *button = new QPushButton(parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFont(Theme::font(17, bold ? QFont::DemiBold : QFont::Normal));
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, Theme::tint());
    button->setPalette(palette);
    return button;
}

// The fixed second row of each mode.
QWidget *modeRow(const QString &pageType) {
    // A new row is built on each call; the label takes pageType as its object name, and any value
    // other than "view" shows the writing help.
    auto *row = new QWidget;
    row->setAutoFillBackground(true);
    QPalette palette = row->palette();
    palette.setColor(QPalette::Window, Theme::groupedBackground());
    row->setPalette(palette);
    auto *label = new QLabel(row);
    label->setObjectName(pageType);
    label->setWordWrap(true);
    label->setFont(Theme::font(14));
    palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::secondaryLabel());
    label->setPalette(palette);
    label->setText(pageType == QLatin1String("view")
                       ? QStringLiteral("A hand-written progress note, kept as it was written.")
                       : QStringLiteral("Write with the stylus; rub out with a finger. Save keeps "
                                        "the note down to the lowest line written."));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(40, 12, 40, 12);
    layout->addWidget(label);
    return row;
}

// A page of ruled paper behind the canvas, so the doctor can write in lines.
class NotePaper : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Rules fall every 40 px from y = 40 and run from x = 40 to 30 px short of the right edge, so
    // a 160-high page gets lines at 40, 80 and 120; the red margin line sits at x = 30.
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.setPen(QPen(QColor(226, 234, 244), 1));
        for (int y = 40; y < height(); y += 40) {
            painter.drawLine(40, y, width() - 30, y);
        }
        painter.setPen(QPen(QColor(246, 200, 200), 1));
        painter.drawLine(30, 0, 30, height());
    }
};

} // namespace

QImage cropProgressNote(const CanvasView &canvas) {
    // The height is the lowest point written, and the pixel size rounds up: width 300, height
    // 101.5 at scale 2 gives 600 x 203.
    const qreal height = canvas.maxFrameHeight();
    const qreal width = canvas.width();
    const qreal scale = canvas.contentScaleFactor();
    // With nothing written, the result is a null image, which png() later stores as a 1 x 1
    // transparent picture.
    if (height <= 0 || width <= 0) {
        return QImage();
    }
    const QSize pixels(int(std::ceil(width * scale)), int(std::ceil(height * scale)));
    const QImage picture = canvas.image();
    if (picture.isNull() || picture.format() != QImage::Format_ARGB32_Premultiplied ||
        picture.devicePixelRatio() != scale) {
        // Not the canvas's own raster (a picture set from outside): drawn at the note's scale.
        QImage note(pixels, QImage::Format_ARGB32_Premultiplied);
        note.setDevicePixelRatio(scale);
        note.fill(Qt::transparent);
        QPainter painter(&note);
        // Source composition copies the picture's alpha as it is, instead of blending it onto the
        // transparent fill.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPointF(0, 0), picture);
        return note;
    }
    if (pixels.width() > picture.width() || pixels.height() > picture.height()) {
        // Ink reached below the canvas's raster: the rows past it come out transparent.
        QImage note = picture.copy(QRect(QPoint(0, 0), pixels));
        note.setDevicePixelRatio(scale);
        return note;
    }
    // The written rows are the top of the canvas's own pixels: the note is a read-only view
    // of them, kept alive with the canvas's picture, so nothing is copied or drawn. Either side
    // that writes afterwards gets its own copy first.
    auto *pixelsOwner = new QImage(picture);
    QImage note(
        pixelsOwner->constBits(), pixels.width(), pixels.height(), pixelsOwner->bytesPerLine(),
        pixelsOwner->format(), [](void *owner) { delete static_cast<QImage *>(owner); },
        pixelsOwner);
    note.setDevicePixelRatio(scale);
    return note;
}

// The buttons are built in the initializer list, so they exist before the navigation item is given
// them.
ProgressNoteViewController::ProgressNoteViewController(QWidget *parent)
    : ViewController(parent)
    , backButton(barButton(this, false))
    , closeButton(barButton(this, true))
    , progressTableView(new TableView(TableView::Style::Plain, this)) {
    setObjectName(QStringLiteral("ProgressNoteViewController"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Theme::groupedBackground());
    setPalette(palette);
    progressTableView->setSeparatorsVisible(false);
    progressTableView->setRowBackground(Qt::white);
    progressTableView->setTableFooterView(new QWidget);
    // The default back button is hidden, so the custom backButton is the only item on the left.
    navigationItem().setHidesBackButton(true);
    navigationItem().setLeftBarButtonItem(backButton);
    navigationItem().setRightBarButtonItem(closeButton);
    connect(backButton, &QPushButton::clicked, this, &ProgressNoteViewController::back);
    // The lambda passes the button itself, so saveOrCloseAction can tell Save from Close by its
    // text.
    connect(closeButton, &QPushButton::clicked, this, [this] { saveOrCloseAction(closeButton); });
}

void ProgressNoteViewController::viewDidLoad() {
    // pageType must already be set here: the titles and the table rows both depend on it.
    const bool viewing = pageType == QLatin1String("view");
    backButton->setText(viewing ? QStringLiteral("‹ Progress Note")
                                : QStringLiteral("‹ Add Progress Note"));
    closeButton->setText(viewing ? QStringLiteral("Close") : QStringLiteral("Save"));
    setTitle(viewing ? QStringLiteral("Progress Note") : QStringLiteral("New Progress Note"));
    // The data source is set only here, so the rows are built after pageType is known.
    progressTableView->setDataSource(this);
    progressTableView->setDelegate(this);
    progressTableView->setGeometry(rect());
    progressTableView->reloadData();
}

void ProgressNoteViewController::resizeEvent(QResizeEvent *event) {
    ViewController::resizeEvent(event);
    progressTableView->setGeometry(rect());
}

void ProgressNoteViewController::back() {
    if (NavigationController *navigation = navigationController()) {
        navigation->popViewController(true);
    }
}

void ProgressNoteViewController::saveOrCloseAction(QAbstractButton *sender) {
    // Only a button reading "Save" keeps the note; if the canvas is already gone, a null picture
    // is kept.
    if (sender && sender->text() == QLatin1String("Save") && timelineController) {
        timelineController->addProgressNote(m_canvas ? cropProgressNote(*m_canvas) : QImage());
    }
    back();
}

// Every section has two rows: the page, then the mode text.
int ProgressNoteViewController::numberOfRows(int) {
    return 2;
}

qreal ProgressNoteViewController::heightForRow(const IndexPath &indexPath) {
    if (indexPath.row == 1) {
        return 64;
    }
    if (pageType != QLatin1String("view")) {
        return NewNoteHeight;
    }
    // The view height is the picture's height in device-independent pixels: a 600-pixel-high
    // picture at ratio 2 gives 300 + 40 = 340, while a 100-pixel-high one gives 90 and is raised
    // to 160.
    const qreal shown = progressNote && !progressNote->isNull()
                            ? progressNote->height() / progressNote->devicePixelRatio()
                            : 0;
    // Paper continues a little below the note, so its last line does not sit on the edge.
    return std::max<qreal>(shown + 40, 160);
}

QWidget *ProgressNoteViewController::cellForRow(const IndexPath &indexPath) {
    if (indexPath.row == 1) {
        return modeRow(pageType);
    }
    // "imageOnlyCell": the canvas under tag 1 on a page of ruled paper.
    auto *row = new NotePaper;
    row->setObjectName(QStringLiteral("imageOnlyCell"));
    // Each call builds a new canvas, and m_canvas ends up pointing at the most recent one.
    auto *canvas = new CanvasView(row);
    setViewTag(canvas, 1);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(canvas);
    // The canvas is looked up by its tag 1, which points to the widget just added.
    m_canvas = qobject_cast<CanvasView *>(viewWithTag(row, 1));
    m_canvas->setFingerWrites(fingerDrawing);
    const bool viewing = pageType == QLatin1String("view");
    m_canvas->setUserInteractionEnabled(!viewing);
    if (!viewing) {
        const qreal scale = m_canvas->contentScaleFactor();
        // The blank page is as wide as the controller and NewNoteHeight high, at the canvas's
        // scale and in premultiplied ARGB, so a raster the canvas keeps in that form passes
        // cropProgressNote's format and scale check.
        QImage blank(QSize(int(std::ceil(width() * scale)), int(std::ceil(NewNoteHeight * scale))),
                     QImage::Format_ARGB32_Premultiplied);
        blank.setDevicePixelRatio(scale);
        blank.fill(Qt::transparent);
        m_canvas->setImage(blank);
    } else if (progressNote) {
        m_canvas->setImage(*progressNote);
    }
    return row;
}

} // namespace vendara
