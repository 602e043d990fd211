/*
 * Builds each row of the estimate sheet as a plain widget from an EstimateSheetContent that has
 * already been worked out, so the rows do no arithmetic of their own. makeEstimateRow picks a
 * builder by row index and tags the result with a matching object name and table reuse identifier.
 * Rows with a thin rule report a height for a given width through their layout, so a caller that
 * lays rows out at a fixed width, as the PDF builder does, gets the wrapped height of long
 * treatment names and notes. Labels that show values get object names so they can be found by
 * name.
 */
#include "casesheet/EstimationCells.h"

#include "platform/ui/Assets.h"
#include "platform/ui/Theme.h"
#include "platform/ui/lists/TableView.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace vendara {

namespace {

// This inset is shared by row content and by the rule in RuledRow, so the rule starts and ends
// under the text.
constexpr int SideMargin = 32;

// The colour goes through the WindowText palette role, and the label is parented so the row owns
// it.
QLabel *label(const QString &text, int pixelSize, QFont::Weight weight, const QColor &colour,
              QWidget *parent) {
    auto *made = new QLabel(text, parent);
    made->setFont(Theme::font(pixelSize, weight));
    QPalette palette = made->palette();
    palette.setColor(QPalette::WindowText, colour);
    made->setPalette(palette);
    return made;
}

// Without autoFillBackground the Window colour set in the palette would not be painted.
QWidget *whiteRow(QWidget *parent) {
    auto *row = new QWidget(parent);
    row->setAutoFillBackground(true);
    QPalette palette = row->palette();
    palette.setColor(QPalette::Window, Qt::white);
    row->setPalette(palette);
    return row;
}

// A small capitalised heading over a block of the sheet.
QLabel *caption(const QString &text, QWidget *parent) {
    return label(text.toUpper(), 12, QFont::Bold, Theme::tint(), parent);
}

// A thin rule under a row's content.
class RuledRow : public QWidget {
public:
    explicit RuledRow(QWidget *parent)
        : QWidget(parent) {
        setAutoFillBackground(true);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, Qt::white);
        setPalette(palette);
    }
    // heightForWidth reads layout() without a check, so call it only after hasHeightForWidth
    // returns true. The answer comes from the layout, so word-wrapped labels give their wrapped
    // height.
    bool hasHeightForWidth() const override { return layout() && layout()->hasHeightForWidth(); }
    int heightForWidth(int width) const override { return layout()->totalHeightForWidth(width); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        // The rule is the bottom pixel row, inset by SideMargin on both sides. At a width of 768
        // it runs from x 32 for 704 pixels.
        painter.fillRect(QRectF(SideMargin, height() - 1, width() - 2 * SideMargin, 1),
                         Theme::separator());
    }
};

class LogoView : public QWidget {
public:
    explicit LogoView(QWidget *parent)
        : QWidget(parent)
        , m_logo(Assets::image(QStringLiteral("logo"), QString())) {
        // When the logo asset is missing the view takes zero size, so the column leaves no gap for
        // it.
        setFixedSize(m_logo.isNull() ? QSize(0, 0) : m_logo.size().toSize());
    }

protected:
    void paintEvent(QPaintEvent *) override {
        if (!m_logo.isNull()) {
            QPainter painter(this);
            m_logo.draw(painter, QRectF(rect()));
        }
    }

private:
    Image m_logo;
};

// The logo is centred, the letterhead view follows, and then the title line comes, where a stretch
// pushes the date to the right edge, aligned with the title's baseline area at the bottom.
QWidget *letterheadRow(const EstimateSheetContent &content, QWidget *parent) {
    auto *row = whiteRow(parent);
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(0, 16, 0, 8);
    column->setSpacing(0);
    column->addWidget(new LogoView(row), 0, Qt::AlignHCenter);
    column->addWidget(makeLetterheadView(content.letterhead, row));
    auto *titleLine = new QHBoxLayout;
    titleLine->setContentsMargins(SideMargin, 8, SideMargin, 0);
    titleLine->addWidget(
        label(QObject::tr("Treatment Estimate"), 22, QFont::Bold, Theme::label(), row));
    titleLine->addStretch();
    QLabel *date = label(QObject::tr("Date: %1").arg(content.date), 15, QFont::Normal,
                         Theme::secondaryLabel(), row);
    date->setObjectName(QStringLiteral("dateLabel"));
    titleLine->addWidget(date, 0, Qt::AlignBottom);
    column->addLayout(titleLine);
    return row;
}

QWidget *patientRow(const EstimateSheetContent &content, QWidget *parent) {
    auto *row = new RuledRow(parent);
    auto *grid = new QGridLayout(row);
    grid->setContentsMargins(SideMargin, 16, SideMargin, 16);
    grid->setVerticalSpacing(6);
    grid->addWidget(caption(QObject::tr("Patient"), row), 0, 0, 1, 2);
    // An empty name shows a placeholder rather than a blank line.
    QLabel *name =
        label(content.patientName.isEmpty() ? QObject::tr("Not named") : content.patientName, 20,
              QFont::DemiBold, Theme::label(), row);
    name->setObjectName(QStringLiteral("nameLabel"));
    grid->addWidget(name, 1, 0);
    // With no id the label is still added, with empty text, so the grid keeps its shape.
    QLabel *id =
        label(content.patientId.isEmpty() ? QString()
                                          : QObject::tr("Patient ID: %1").arg(content.patientId),
              15, QFont::Normal, Theme::secondaryLabel(), row);
    id->setObjectName(QStringLiteral("patientIdLabel"));
    id->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(id, 1, 1);
    QLabel *summary =
        label(content.patientSummary, 15, QFont::Normal, Theme::secondaryLabel(), row);
    summary->setObjectName(QStringLiteral("ageLabel"));
    grid->addWidget(summary, 2, 0, 1, 2);
    // Stretching column 0 keeps the id and other right-aligned values against the right margin.
    grid->setColumnStretch(0, 1);
    return row;
}

QWidget *treatmentsRow(const EstimateSheetContent &content, QWidget *parent) {
    auto *row = new RuledRow(parent);
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(SideMargin, 16, SideMargin, 16);
    column->setSpacing(8);
    column->addWidget(caption(QObject::tr("Treatment estimated for"), row));
    // The placeholder is added only when the list is empty, and the loop below then adds nothing.
    if (content.treatments.isEmpty()) {
        column->addWidget(label(QObject::tr("No diagnosis recorded for this appointment."), 16,
                                QFont::Normal, Theme::secondaryLabel(), row));
    }
    for (int i = 0; i < content.treatments.size(); ++i) {
        auto *line = new QHBoxLayout;
        line->setSpacing(12);
        // Numbers start at 1 in a fixed 24-pixel right-aligned cell, so "9." and "10." line up on
        // their dots.
        QLabel *number = label(QString::number(i + 1) + QLatin1Char('.'), 16, QFont::Normal,
                               Theme::secondaryLabel(), row);
        number->setFixedWidth(24);
        number->setAlignment(Qt::AlignRight | Qt::AlignTop);
        QLabel *name = label(content.treatments[i], 17, QFont::Normal, Theme::label(), row);
        name->setWordWrap(true);
        name->setObjectName(QStringLiteral("treatmentLabel"));
        line->addWidget(number, 0, Qt::AlignTop);
        // The name takes all remaining width with stretch 1 and wraps within it.
        line->addWidget(name, 1);
        column->addLayout(line);
    }
    return row;
}

QWidget *sumsRow(const EstimateSheetContent &content, QWidget *parent) {
    auto *row = new RuledRow(parent);
    auto *grid = new QGridLayout(row);
    grid->setContentsMargins(SideMargin, 16, SideMargin, 18);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(10);
    grid->addWidget(caption(QObject::tr("Estimate"), row), 0, 0, 1, 2);
    const EstimateTexts &texts = content.texts;
    // This counts grid rows, starting under the caption. Each addLine call, the rule and each note
    // advance it, so lines stack in the order they are added.
    int line = 1;
    const auto addLine = [&](const QString &title, const QString &value, const char *name,
                             bool strong, const QColor &colour) {
        // Only the payable line is strong: 20 pixels bold against 17 normal.
        const int size = strong ? 20 : 17;
        const QFont::Weight weight = strong ? QFont::Bold : QFont::Normal;
        grid->addWidget(label(title, size, weight, Theme::label(), row), line, 0);
        QLabel *shown = label(value, size, weight, colour, row);
        shown->setObjectName(QLatin1String(name));
        shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(shown, line, 1);
        ++line;
    };
    const QColor invalid = Theme::destructive();
    // Only the value turns the destructive colour when the figures flag it invalid; the title
    // keeps the label colour.
    addLine(QObject::tr("Estimated amount"), texts.amount, "amountLabel", false,
            content.figures.amountValid ? Theme::label() : invalid);
    // The title carries the percent text, for example "Discount (10 %)", and the value shows the
    // sum taken off.
    addLine(QObject::tr("Discount (%1)").arg(texts.discount), texts.discountAmount, "discountLabel",
            false, content.figures.discountValid ? Theme::label() : invalid);
    // A rule above the total.
    auto *rule = new QWidget(row);
    rule->setFixedHeight(1);
    rule->setAutoFillBackground(true);
    QPalette palette = rule->palette();
    palette.setColor(QPalette::Window, Theme::label());
    rule->setPalette(palette);
    // The rule spans both columns and takes a grid row of its own.
    grid->addWidget(rule, line++, 0, 1, 2);
    addLine(QObject::tr("Amount payable"), texts.payable, "payableLabel", true, Theme::tintDark());
    // The discount note comes before the amount note. Empty notes are skipped, so none, one or
    // both may appear under the total.
    for (const QString &note : {texts.discountNote, texts.amountNote}) {
        if (note.isEmpty()) {
            continue;
        }
        QLabel *shown = label(note, 15, QFont::DemiBold, invalid, row);
        shown->setWordWrap(true);
        shown->setObjectName(QStringLiteral("invalidNote"));
        grid->addWidget(shown, line++, 0, 1, 2);
    }
    grid->setColumnStretch(0, 1);
    return row;
}

QWidget *noteRow(QWidget *parent) {
    auto *row = whiteRow(parent);
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(SideMargin, 14, SideMargin, 6);
    QLabel *note = label(
        QObject::tr("This is an estimate of the cost of treatment, not a bill. The amount charged "
                    "may differ if the course of treatment changes."),
        14, QFont::Normal, Theme::secondaryLabel(), row);
    note->setWordWrap(true);
    note->setObjectName(QStringLiteral("estimateNote"));
    column->addWidget(note);
    return row;
}

} // namespace

// Rows 0 to 4 map to their builders, and any other index, negative ones included, gives the
// signature view. The object name and the reuse identifier share the same string, for example
// "indexPath3" for the sums row.
QWidget *makeEstimateRow(int row, const EstimateSheetContent &content, QWidget *parent) {
    QWidget *made = nullptr;
    switch (row) {
    case 0:
        made = letterheadRow(content, parent);
        break;
    case 1:
        made = patientRow(content, parent);
        break;
    case 2:
        made = treatmentsRow(content, parent);
        break;
    case 3:
        made = sumsRow(content, parent);
        break;
    case 4:
        made = noteRow(parent);
        break;
    default:
        made = makeSignatureView(parent);
        break;
    }
    const QString identifier = QStringLiteral("indexPath%1").arg(row);
    made->setObjectName(identifier);
    TableView::setReuseIdentifier(made, identifier);
    return made;
}

} // namespace vendara
