// The photo of a day-view row when its widget is reused for another appointment: filters and
// scrolling hand rows' widgets to other patients, with and without photos.

#include "AppointmentsFixture.h"

#include "appointments/AppointmentTableViewCell.h"
#include "platform/ui/Assets.h"
#include "views/CachedImageView.h"

#include <QImage>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QWheelEvent>

using namespace vendara;
using namespace vendara::test;

namespace {

enum class Photo { None, Red, Blue };

// What a picture view shows, from the pixel in its middle.
QRgb middlePixel(QWidget *view) {
    const QImage shown = view->grab().toImage();
    return shown.pixel(shown.width() / 2, shown.height() / 2);
}

class RowPhotos : public AppointmentsFixture {
protected:
    void SetUp() override {
        AppointmentsFixture::SetUp();
        m_address[Photo::Red] = writePhoto(QStringLiteral("red.png"), Qt::red);
        m_address[Photo::Blue] = writePhoto(QStringLiteral("blue.png"), Qt::blue);
        // What each picture looks like in a row's photo view.
        const std::map<Photo, Image> pictures = {
            {Photo::None, Assets::image(QStringLiteral("PlaceHolder"), {})},
            {Photo::Red, Image::fromImage(solid(Qt::red))},
            {Photo::Blue, Image::fromImage(solid(Qt::blue))}};
        AppointmentTableViewCell reference;
        for (const auto &[photo, picture] : pictures) {
            reference.profileImageView->showPicture(picture);
            m_looks[photo] = middlePixel(reference.profileImageView);
        }
        ASSERT_NE(m_looks[Photo::None], m_looks[Photo::Red]);
        ASSERT_NE(m_looks[Photo::None], m_looks[Photo::Blue]);
        CachedImageView::clearCache(); // every photo is fetched, as on the first day
    }

    static QImage solid(const QColor &color) {
        QImage image(96, 96, QImage::Format_RGB32);
        image.fill(color);
        return image;
    }

    QString writePhoto(const QString &name, const QColor &color) {
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(solid(color).save(path));
        return QUrl::fromLocalFile(path).toString();
    }

    // An appointment with `photo`; None leaves "patient_image" out, or stores it empty.
    void putPatient(const QString &id, qint64 status, Photo photo, bool emptyAddress = false) {
        Value::Map fields = {{QStringLiteral("appointment_status"), Value(status)},
                             {QStringLiteral("patient_first_name"), Value(id)}};
        if (photo != Photo::None) {
            fields[QStringLiteral("patient_image")] = Value(m_address[photo]);
        } else if (emptyAddress) {
            fields[QStringLiteral("patient_image")] = Value(QString());
        }
        m_photos[id] = photo;
        putAppointment(id, fields);
    }

    Photo photoOf(int row) const {
        return m_photos.at(day->dataSourceArray().at(row)->appointmentId.value_or(QString()));
    }

    AppointmentTableViewCell *cell(int row) const {
        return qobject_cast<AppointmentTableViewCell *>(day->dataTableView->cellForRow({0, row}));
    }

    // Rows in sight (asking the table for a row's cell makes it, so only these are asked).
    QList<int> madeRows() const {
        QList<int> rows;
        const int top = day->dataTableView->verticalScrollBar()->value();
        const QRect shown(0, top, day->dataTableView->viewport()->width(),
                          day->dataTableView->viewport()->height());
        for (int row = 0; row < day->dataTableView->numberOfRows(0); ++row) {
            if (day->dataTableView->rectForRow({0, row}).intersects(shown)) {
                rows.append(row);
            }
        }
        return rows;
    }

    // Every row made shows its own patient's photo, or the placeholder while that photo is on
    // its way, and never the photo of another patient. Then each shows its own photo.
    void expectOwnPhotos(const QString &when) {
        const QList<int> rows = madeRows();
        ASSERT_FALSE(rows.isEmpty()) << when.toStdString();
        for (int row : rows) {
            const QRgb shown = middlePixel(cell(row)->profileImageView);
            EXPECT_TRUE(shown == m_looks[photoOf(row)] || shown == m_looks[Photo::None])
                << when.toStdString() << ": row " << row << " shows another patient's photo";
        }
        for (int row : rows) {
            EXPECT_TRUE(waitUntil([&] {
                return middlePixel(cell(row)->profileImageView) == m_looks[photoOf(row)];
            })) << when.toStdString()
                << ": row " << row << " ("
                << day->dataSourceArray().at(row)->appointmentId->toStdString() << ")";
        }
    }

    QSet<QWidget *> cells() const {
        QSet<QWidget *> made;
        for (int row : madeRows()) {
            made.insert(cell(row));
        }
        return made;
    }

    // Wheel notches over the list, as a mouse would scroll it, until the bar stops.
    void scrollTo(bool bottom) {
        QWidget *viewport = day->dataTableView->viewport();
        QScrollBar *bar = day->dataTableView->verticalScrollBar();
        const QPoint at = viewport->rect().center();
        for (int notch = 0; notch < 400; ++notch) {
            if (bar->value() == (bottom ? bar->maximum() : bar->minimum())) {
                break;
            }
            QWheelEvent wheel(at, viewport->mapToGlobal(at), {}, QPoint(0, bottom ? -120 : 120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &wheel);
            QCoreApplication::processEvents();
        }
        ASSERT_EQ(bar->value(), bottom ? bar->maximum() : bar->minimum());
    }

    std::map<Photo, QString> m_address;
    std::map<Photo, QRgb> m_looks;
    std::map<QString, Photo> m_photos;
};

} // namespace

TEST_F(RowPhotos, AReusedRowShowsItsOwnPhotoOrThePlaceholderAcrossFilters) {
    putPatient(QStringLiteral("p1"), 4, Photo::Red);
    putPatient(QStringLiteral("p2"), 2, Photo::None);
    putPatient(QStringLiteral("p3"), 2, Photo::Blue);
    putPatient(QStringLiteral("p4"), 5, Photo::None, true);
    putPatient(QStringLiteral("p5"), 4, Photo::Blue);
    putPatient(QStringLiteral("p6"), 5, Photo::Red);
    showDayView();
    ASSERT_TRUE(waitUntil([&] { return day->dataSourceArray().size() == 6; }));
    expectOwnPhotos(QStringLiteral("all"));

    // Each filter hands the rows' widgets to other patients; the first row of "Checked In"
    // has no photo, "No Show" starts with an empty address.
    QSet<QWidget *> used = cells();
    for (QPushButton *filter : {day->completedButton, day->checkdInButton, day->noShowButton,
                                day->allButton, day->checkdInButton}) {
        tap(filter);
        const QSet<QWidget *> now = cells();
        EXPECT_TRUE(now.intersects(used)) << "the rows' widgets are reused";
        expectOwnPhotos(filter->text());
        used.unite(now);
    }
}

TEST_F(RowPhotos, RowsReusedWhileScrollingShowTheirOwnPhotoOrThePlaceholder) {
    const Photo cycle[] = {Photo::Red, Photo::None, Photo::Blue, Photo::None};
    for (int i = 0; i < 40; ++i) {
        putPatient(QStringLiteral("r%1").arg(i, 2, 10, QLatin1Char('0')), 1, cycle[i % 4],
                   i % 8 == 3);
    }
    showDayView();
    ASSERT_TRUE(waitUntil([&] { return day->dataSourceArray().size() == 40; }));
    expectOwnPhotos(QStringLiteral("top"));
    const QSet<QWidget *> top = cells();

    scrollTo(true);
    EXPECT_TRUE(cells().intersects(top)) << "rows at the end reuse the first rows' widgets";
    expectOwnPhotos(QStringLiteral("bottom"));

    scrollTo(false);
    expectOwnPhotos(QStringLiteral("top again"));
}
