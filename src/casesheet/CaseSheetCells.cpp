/*
 * Builds the widgets of the case sheet's rows: the patient block, rounded chips and the wrapping
 * row that places them, drug rows, the signature block and a read-only drawing row. Each chip is
 * sized once from its title in the chip font and is afterwards only moved. The chips row positions
 * its chips by hand, and the same placement walk gives both its height for a width and, on resize,
 * the actual positions. The patient block, the chips row, the signature block and the drawing row
 * each fill a white background; a chip paints its own.
 */
#include "casesheet/CaseSheetCells.h"

#include "model/Configuration.h"
#include "platform/ui/Assets.h"
#include "platform/ui/Theme.h"
#include "platform/ui/ViewTag.h"
#include "platform/ui/ink/ScribbleCanvas.h"
#include "views/PaletteColours.h"

#include <QDate>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QtMath>

namespace vendara {

PatientDetailCell::PatientDetailCell(QWidget *parent)
    : QWidget(parent)
    , nameLabel(makePaletteLabel(this, 20, true, Theme::label()))
    , ageLabel(makePaletteLabel(this, 15, false, Theme::secondaryLabel()))
    , patienIdLabel(makePaletteLabel(this, 15, false, Theme::secondaryLabel()))
    , dateLabel(makePaletteLabel(this, 15, false, Theme::secondaryLabel()))
    , complaintTitleLabel(makePaletteLabel(this, 13, true, Theme::tint()))
    , complaintLabel(makePaletteLabel(this, 16, false, Theme::label())) {
    fillPaletteBackground(this, Qt::white);
    complaintLabel->setWordWrap(true);
    dateLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    patienIdLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Two columns: the name over the age on the left, the date over the patient id right-aligned
    // on the right, then an 8-point spacer row and the complaint title and text spanning both
    // columns.
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(16, 12, 16, 12);
    grid->setVerticalSpacing(4);
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(dateLabel, 0, 1);
    grid->addWidget(ageLabel, 1, 0);
    grid->addWidget(patienIdLabel, 1, 1);
    grid->addItem(new QSpacerItem(0, 8), 2, 0);
    grid->addWidget(complaintTitleLabel, 3, 0, 1, 2);
    grid->addWidget(complaintLabel, 4, 0, 1, 2);
    // Only the left column stretches, so the date and id hug the right margin.
    grid->setColumnStretch(0, 1);
}

void PatientDetailCell::configure(const caseSheetPatientDetails *patientDetails) {
    const auto text = [](const std::optional<QString> &value, const QString &fallback) {
        return value ? *value : fallback;
    };
    // A null record leaves every label as it was.
    if (!patientDetails) {
        return;
    }
    nameLabel->setText(text(patientDetails->name(), QString()));
    // No gender and an age of "34" give "Male, 34 Years".
    ageLabel->setText(text(patientDetails->gender(), QStringLiteral("Male")) +
                      QStringLiteral(", ") + text(patientDetails->age(), QStringLiteral("18")) +
                      QStringLiteral(" Years"));
    patienIdLabel->setText(text(patientDetails->patientViewableId(), QString()));
    // The appointment time is converted to local time before its date is taken, so the day shown
    // is the local one; the text has a two-digit day and month and a four-digit year.
    const QDate date = patientDetails->appointmentDate()
                           ? patientDetails->appointmentDate()->toLocalTime().date()
                           : QDate::currentDate();
    dateLabel->setText(date.toString(QStringLiteral("dd/MM/yyyy")));
    // A diagnosis list that is present but empty switches the title to COMPLAINT and returns
    // before complaintLabel is set, so that label keeps any earlier text; an absent list still
    // shows DIAGNOSIS with empty text.
    if (patientDetails->diagnosis && patientDetails->diagnosis->empty()) {
        complaintTitleLabel->setText(QStringLiteral("COMPLAINT"));
        return;
    }
    complaintTitleLabel->setText(QStringLiteral("DIAGNOSIS"));
    QStringList names;
    if (patientDetails->diagnosis) {
        for (const Diagnosis &diagnosis : *patientDetails->diagnosis) {
            // A diagnosis without a name adds an empty entry, so "Fever", an unnamed one and
            // "Cough" join as "Fever, , Cough".
            names.append(diagnosis.diagnosisName.value_or(QString()));
        }
    }
    complaintLabel->setText(names.join(QStringLiteral(", ")));
}

CaseSheetCollectionCell::CaseSheetCollectionCell(const QString &title, QWidget *parent)
    : QWidget(parent)
    , titleLabel(new QLabel(title, this)) {
    // The label uses the same font that sizeFor measures with, so the text fits the width fixed
    // below.
    titleLabel->setFont(font());
    titleLabel->setAlignment(Qt::AlignCenter);
    QPalette palette = titleLabel->palette();
    palette.setColor(QPalette::WindowText, Theme::tintDark());
    titleLabel->setPalette(palette);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(titleLabel);
    // The fixed size comes from sizeFor, rounded up: a title 63.4 wide gives 113.4, so a chip 114
    // by 40.
    const QSizeF size = sizeFor(title);
    setFixedSize(qCeil(size.width()), qCeil(size.height()));
}

QFont CaseSheetCollectionCell::font() {
    QFont font(QStringLiteral("SF Pro Display"));
    font.setPixelSize(16);
    font.setWeight(QFont::Medium);
    return font;
}

QSizeF CaseSheetCollectionCell::sizeFor(const QString &title) {
    return {QFontMetricsF(font()).horizontalAdvance(title) + 50, Height};
}

void CaseSheetCollectionCell::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by one so the 1-point pen lies wholly inside the widget; a radius of half the height
    // makes both ends full semicircles, filled with the tint at 10% opacity.
    const QRectF chip = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor fill = Theme::tint();
    fill.setAlphaF(0.1);
    painter.setBrush(fill);
    painter.setPen(QPen(Theme::tint(), 1));
    painter.drawRoundedRect(chip, chip.height() / 2, chip.height() / 2);
}

namespace {
constexpr int ChipSpacing = 8;
constexpr int ChipsPadding = 10;
} // namespace

CaseSheetChipsRow::CaseSheetChipsRow(const QStringList &names, QWidget *parent)
    : QWidget(parent) {
    fillPaletteBackground(this, Qt::white);
    setViewTag(this, 1);
    for (const QString &name : names) {
        // Chips are children without a layout: nothing positions them until place runs with move
        // set, from resizeEvent.
        m_chips.append(new CaseSheetCollectionCell(name, this));
    }
}

// Lays the chips left to right from x 16, y 10, and wraps when a chip that is not first on its
// line would pass width - 10; a chip wider than the row stays alone on its line. Returns the last
// line's bottom plus the padding. At width 300 with chips 114, 114 and 90 wide, the first two sit
// at x 16 and 138; then 260 + 90 > 290 wraps the third to y 58, giving 58 + 40 + 10 = 108. With no
// chips it gives 60.
int CaseSheetChipsRow::place(int width, bool move) const {
    int x = ChipsPadding + 6;
    int y = ChipsPadding;
    for (CaseSheetCollectionCell *chip : m_chips) {
        if (x > ChipsPadding + 6 && x + chip->width() > width - ChipsPadding) {
            x = ChipsPadding + 6;
            y += chip->height() + ChipSpacing;
        }
        if (move) {
            chip->move(x, y);
        }
        x += chip->width() + ChipSpacing;
    }
    return y + int(CaseSheetCollectionCell::Height) + ChipsPadding;
}

int CaseSheetChipsRow::heightForWidth(int width) const {
    // Measures without moving, so a layout can ask about any width without disturbing the chips.
    return place(width, false);
}

QSize CaseSheetChipsRow::sizeHint() const {
    // Before the row has a width, 600 is assumed both for the width and for the height it implies.
    return {width() > 0 ? width() : 600, heightForWidth(width() > 0 ? width() : 600)};
}

void CaseSheetChipsRow::resizeEvent(QResizeEvent *) {
    // Repositions every chip for the new width, matching what heightForWidth reported for it.
    place(width(), true);
}

void configureDrugRow(prescriptionCell &cell, const Drug &drug, int serialNumber) {
    cell.configureRow(serialNumber, drug.drugName().value_or(QString()),
                      drug.morningCount.value_or(QString()),
                      drug.afterNoonCount.value_or(QString()),
                      drug.eveningCount.value_or(QString()), drug.nightCount.value_or(QString()),
                      drug.takingType.value_or(QString()), drug.course.value_or(QString()));
}

namespace {
class ImageView : public QWidget {
public:
    ImageView(Image image, QWidget *parent)
        : QWidget(parent)
        , m_image(std::move(image)) {
        // A null image still takes 160 by 60, so the block keeps its room; a real image gets its
        // own size.
        const QSizeF size = m_image.isNull() ? QSizeF(160, 60) : m_image.size();
        setFixedSize(size.toSize());
    }

protected:
    void paintEvent(QPaintEvent *) override {
        if (!m_image.isNull()) {
            QPainter painter(this);
            // The widget is fixed at the image's size, so drawing into rect() shows the image
            // unscaled.
            m_image.draw(painter, rect());
        }
    }

private:
    Image m_image;
};
} // namespace

QWidget *makeSignatureView(QWidget *parent) {
    auto *view = new QWidget(parent);
    fillPaletteBackground(view, Qt::white);
    auto *layout = new QVBoxLayout(view);
    // The wider right margin and the right alignment set the signature, with its caption under it,
    // against the right side.
    layout->setContentsMargins(16, 16, 32, 16);
    layout->setSpacing(4);
    auto *signature = new ImageView(
        Assets::image(QStringLiteral("temperorySignature"), QStringLiteral("PlaceHolder")), view);
    QLabel *caption = makePaletteLabel(view, 14, false, Theme::secondaryLabel());
    caption->setText(QObject::tr("Doctor's signature"));
    layout->addWidget(signature, 0, Qt::AlignRight);
    layout->addWidget(caption, 0, Qt::AlignRight);
    return view;
}

QWidget *makeDrawingRow(const std::optional<Drawing> &drawing, qreal height, QWidget *parent) {
    auto *row = new QWidget(parent);
    fillPaletteBackground(row, Qt::white);
    auto *layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *canvas = new ScribbleCanvas(row);
    canvas->setReadOnly(true);
    setViewTag(canvas, 1);
    // Without a drawing the canvas stays blank but the row keeps its height.
    if (drawing) {
        canvas->setDrawing(*drawing);
    }
    layout->addWidget(canvas);
    // The height is rounded up and floored at zero: 120.2 gives 121, -5 gives 0.
    row->setFixedHeight(qMax(0, qCeil(height)));
    return row;
}

} // namespace vendara
