/*
 * Renders the exercise plan into a PdfDocument. The header band holds the logo, an optional
 * letterhead widget and the title with patient and date. Numbered rows follow, with footers and
 * page breaks. pageCount and createPdf both size pages through rowsOnFirstPage and
 * rowsOnLaterPages, so the "Page x of y" in each footer agrees with the pages actually drawn.
 */
#include "therapy/ExercisePlanHandout.h"

#include "platform/ui/Assets.h"
#include "platform/ui/Theme.h"
#include "views/PdfDocument.h"

#include <QRegularExpression>
#include <QWidget>

namespace vendara {

namespace {
constexpr qreal LogoBand = 70;
constexpr qreal TitleBlock = 78;
constexpr qreal FooterBlock = 40;

// Example without a letterhead: 70 + 0 + 78 = 148 points.
qreal headerHeight(const ExercisePlanHandout &handout) {
    return LogoBand + (handout.letterhead ? handout.letterhead->height() : 0) + TitleBlock;
}

// Example without a letterhead: 842 - 148 - 40 - 40 = 614 points, or 6 rows of 96. qMax keeps at
// least one row, even under a very tall letterhead.
int rowsOnFirstPage(const ExercisePlanHandout &handout) {
    const qreal room = ExercisePlanHandout::PageSize.height() - headerHeight(handout) -
                       FooterBlock - ExercisePlanHandout::Margin;
    return qMax(1, int(room / ExercisePlanHandout::RowHeight));
}

// 842 - 80 - 40 = 722 points, or 7 rows of 96.
int rowsOnLaterPages() {
    const qreal room =
        ExercisePlanHandout::PageSize.height() - 2 * ExercisePlanHandout::Margin - FooterBlock;
    return qMax(1, int(room / ExercisePlanHandout::RowHeight));
}

void drawRow(QPainter &painter, const exerciseObjectRef &exercise, int number, qreal top) {
    const qreal left = ExercisePlanHandout::Margin;
    const qreal width = ExercisePlanHandout::PageSize.width() - 2 * left;
    const QRectF picture(left, top + 10, 76, 76);
    painter.setPen(QPen(Theme::separator(), 0.8));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(picture, 8, 8);
    // A missing thumbnail address falls back to the asset "exerciseThumbnail-9". If no picture
    // comes back, only the rounded frame is drawn.
    const Image thumbnail =
        Assets::image(exercise->thumbnailUrlString.value_or(QStringLiteral("exerciseThumbnail-9")),
                      QStringLiteral("exerciseThumbnail-9"));
    if (!thumbnail.isNull()) {
        thumbnail.draw(painter, picture.adjusted(2, 2, -2, -2));
    }
    const qreal textLeft = picture.right() + 18;
    painter.setPen(Theme::label());
    painter.setFont(Theme::font(15, QFont::DemiBold));
    painter.drawText(QRectF(textLeft, top + 12, width - (textLeft - left), 24),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("%1. %2").arg(number).arg(
                         exercise->exerciseName.value_or(QStringLiteral("Exercise Name"))));
    // Room for the therapist's pen.
    painter.setFont(Theme::font(11));
    painter.setPen(Theme::secondaryLabel());
    const QStringList fields{QObject::tr("Sets"), QObject::tr("Repetitions"),
                             QObject::tr("Times a day")};
    // Example: content width 515 and text left at 134 leave 421 points, about 140 per field. Each
    // field gets a caption and a writing line under it.
    const qreal fieldWidth = (width - (textLeft - left)) / fields.size();
    for (int i = 0; i < fields.size(); ++i) {
        const qreal x = textLeft + i * fieldWidth;
        painter.drawText(QRectF(x, top + 46, fieldWidth - 12, 16), Qt::AlignLeft, fields[i]);
        painter.fillRect(QRectF(x, top + 78, fieldWidth - 18, 0.8), Theme::secondaryLabel());
    }
    painter.fillRect(QRectF(left, top + ExercisePlanHandout::RowHeight - 0.5, width, 0.5),
                     Theme::separator());
}

void drawFooter(QPainter &painter, int page, int pages) {
    const qreal left = ExercisePlanHandout::Margin;
    const qreal width = ExercisePlanHandout::PageSize.width() - 2 * left;
    // The footer sits 20 points high, just inside the bottom margin, in the band that the row
    // capacities leave free.
    const qreal top = ExercisePlanHandout::PageSize.height() - ExercisePlanHandout::Margin - 20;
    painter.setFont(Theme::font(10));
    painter.setPen(Theme::secondaryLabel());
    painter.drawText(QRectF(left, top, width * 0.8, 20), Qt::AlignLeft | Qt::AlignVCenter,
                     QObject::tr("Move gently and stop if an exercise hurts; tell your therapist "
                                 "at your next visit."));
    painter.drawText(QRectF(left, top, width, 20), Qt::AlignRight | Qt::AlignVCenter,
                     QObject::tr("Page %1 of %2").arg(page).arg(pages));
}
} // namespace

// Example: 20 rows with 6 on the first page and 7 on later ones give 1 + (14 + 6) / 7 = 3 pages.
// An empty plan still takes one page.
int ExercisePlanHandout::pageCount() const {
    const int rows = int(plan.size());
    const int first = rowsOnFirstPage(*this);
    if (rows <= first) {
        return 1;
    }
    const int later = rowsOnLaterPages();
    return 1 + (rows - first + later - 1) / later;
}

QByteArray ExercisePlanHandout::createPdf() const {
    PdfDocument document(PageSize);
    QPainter &painter = document.painter();
    const qreal width = PageSize.width() - 2 * Margin;
    const int pages = pageCount();

    if (!logo.isNull()) {
        QSizeF size = logo.size();
        // A logo taller than 54 points is scaled down with its aspect kept, then centred
        // horizontally in the 70-point band.
        if (size.height() > LogoBand - 16) {
            size *= (LogoBand - 16) / size.height();
        }
        logo.draw(painter, QRectF(QPointF((PageSize.width() - size.width()) / 2,
                                          (LogoBand - size.height()) / 2 + 8),
                                  size));
    }
    qreal y = LogoBand;
    if (letterhead) {
        // The letterhead is drawn at the content width with its own height, and later content
        // moves down by that height.
        letterhead->resize(int(width), letterhead->height());
        document.drawWidget(letterhead, QPointF(Margin, y));
        y += letterhead->height();
    }
    painter.setPen(Theme::tintDark());
    painter.setFont(Theme::font(22, QFont::DemiBold));
    painter.drawText(QRectF(Margin, y + 10, width, 32), Qt::AlignLeft | Qt::AlignVCenter,
                     QObject::tr("Exercise plan"));
    painter.setPen(Theme::label());
    painter.setFont(Theme::font(13));
    painter.drawText(QRectF(Margin, y + 44, width * 0.65, 22), Qt::AlignLeft | Qt::AlignVCenter,
                     QObject::tr("Patient: %1").arg(patientName));
    painter.drawText(QRectF(Margin, y + 44, width, 22), Qt::AlignRight | Qt::AlignVCenter,
                     QObject::tr("Date: %1").arg(dateText));
    y += TitleBlock;

    int page = 1;
    int onPage = 0;
    int capacity = rowsOnFirstPage(*this);
    for (size_t i = 0; i < plan.size(); ++i) {
        // The page breaks before the row that would overflow, so the footer and page number go on
        // the page just filled.
        if (onPage == capacity) {
            drawFooter(painter, page, pages);
            document.newPage();
            ++page;
            onPage = 0;
            capacity = rowsOnLaterPages();
            y = Margin;
        }
        drawRow(painter, plan[i], int(i) + 1, y);
        y += RowHeight;
        ++onPage;
    }
    // An empty plan gets a note under the title instead of rows.
    if (plan.empty()) {
        painter.setPen(Theme::secondaryLabel());
        painter.setFont(Theme::font(13));
        painter.drawText(QRectF(Margin, y + 10, width, 24), Qt::AlignLeft | Qt::AlignVCenter,
                         QObject::tr("No exercises in this plan."));
    }
    drawFooter(painter, page, pages);
    return document.finish();
}

QString ExercisePlanHandout::objectName(const QString &appointmentId) {
    // Anything outside 1 to 128 letters, digits, "_" or "-" gives an empty name.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]{1,128}$"));
    if (!plain.match(appointmentId).hasMatch()) {
        return {};
    }
    return appointmentId + QStringLiteral("-exercise-plan.pdf");
}

} // namespace vendara
