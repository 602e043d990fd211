// How the day view sits on a 1024 x 768 screen: its heading with the day shown, the columns
// of a row, long diagnoses, and the swipe buttons beside the row.

#include "AppointmentsFixture.h"

#include "appointments/AppointmentTableViewCell.h"

#include <QLabel>
#include <QLocale>
#include <QPushButton>

using namespace vendara;
using namespace vendara::test;

namespace {

// The same shape as the stored diagnosis field: an array of maps keyed diagnosis_name, in the
// order given.
Value diagnoses(const QStringList &names) {
    Value::Array list;
    for (const QString &name : names) {
        list.push_back(Value(Value::Map{{QStringLiteral("diagnosis_name"), Value(name)}}));
    }
    return Value(list);
}

// A widget's rectangle in `ancestor`'s coordinates.
QRect rectIn(const QWidget *widget, const QWidget *ancestor) {
    // mapTo needs ancestor to be on widget's parent chain; only the origin is mapped, and the size
    // is kept.
    return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}

// Returns the first descendant label whose text matches exactly, or null; it finds captions that
// have no member of their own.
QLabel *labelWithText(QWidget *root, const QString &text) {
    for (QLabel *label : root->findChildren<QLabel *>()) {
        if (label->text() == text) {
            return label;
        }
    }
    return nullptr;
}

class DayViewLayout : public AppointmentsFixture {
protected:
    // Section 0's cell at row, or null if no AppointmentTableViewCell is shown there.
    AppointmentTableViewCell *cell(int row) {
        return qobject_cast<AppointmentTableViewCell *>(day->dataTableView->cellForRow({0, row}));
    }
};

} // namespace

TEST_F(DayViewLayout, TheHeadingSaysWhichDayIsShownInTheDevicesLanguage) {
    // The device locale name, the matching QLocale, and a format that gives the long date in that
    // locale.
    struct Case {
        const char *locale;
        QLocale qtLocale;
        QString qtFormat; // the same date as Qt's own locale data writes it
    };
    const QList<Case> cases = {
        {"en_US", QLocale(QLocale::English, QLocale::UnitedStates),
         QStringLiteral("dddd, MMMM d, yyyy")},
        {"de_DE", QLocale(QLocale::German, QLocale::Germany), QStringLiteral("dddd, d. MMMM yyyy")},
    };
    for (const Case &c : cases) {
        DeviceLocale locale(c.locale);
        // Each case builds a new day view under its locale; the window is deleted and cleared at
        // the end of the loop, so the next case starts from a new one.
        showDayView();
        EXPECT_EQ(day->dateLabel->text(), c.qtLocale.toString(QDate::currentDate(), c.qtFormat))
            << c.locale;
        EXPECT_EQ(day->titleLabel->text(), QStringLiteral("Appointments"));
        // The date sits right under the title, above the filters, whole.
        const QRect title = rectIn(day->titleLabel, day);
        const QRect date = rectIn(day->dateLabel, day);
        EXPECT_TRUE(day->dateLabel->isVisible());
        EXPECT_GE(date.top(), title.bottom());
        // At most 8 pixels between the bottom of the title and the top of the date.
        EXPECT_LE(date.top() - title.bottom(), 8);
        EXPECT_EQ(date.left(), title.left());
        EXPECT_LE(date.bottom(), rectIn(day->allButton, day).top());
        // A width of at least the size hint means the date is not cut short.
        EXPECT_GE(date.width(), day->dateLabel->sizeHint().width());
        delete window;
        window = nullptr;
    }
}

TEST_F(DayViewLayout, ColumnsOfARowLineUpAndDiagnosesAreNotClipped) {
    // Row a's two diagnoses as the label joins them: a comma without a space.
    const QString two = QStringLiteral("Cervical radiculopathy,Thoracic outlet syndrome");
    putAppointment(
        QStringLiteral("a"),
        {{QStringLiteral("appointment_status"), Value(3)},
         {QStringLiteral("appointment_time"), Value(QStringLiteral("10:30 AM"))},
         {QStringLiteral("due_amount"), Value(1500.0)},
         {QStringLiteral("diagnosis"), diagnoses({QStringLiteral("Cervical radiculopathy"),
                                                  QStringLiteral("Thoracic outlet syndrome")})}});
    // Five diagnoses are more than the label can hold; row 1 checks the ellipsis and the tooltip
    // below.
    putAppointment(QStringLiteral("b"), {{QStringLiteral("due_amount"), Value(250.0)},
                                         {QStringLiteral("diagnosis"),
                                          diagnoses({QStringLiteral("Cervical radiculopathy"),
                                                     QStringLiteral("Thoracic outlet syndrome"),
                                                     QStringLiteral("Adhesive capsulitis"),
                                                     QStringLiteral("Lateral epicondylitis"),
                                                     QStringLiteral("Plantar fasciitis")})}});
    // An empty diagnosis array together with a complaint, so the complaint is shown instead.
    putAppointment(QStringLiteral("c"),
                   {{QStringLiteral("due_amount"), Value(99.0)},
                    {QStringLiteral("diagnosis"), Value(Value::Array{})},
                    {QStringLiteral("complaint"), Value(QStringLiteral("Neck pain"))}});
    showDayView();
    ASSERT_TRUE(waitUntil([&] { return day->dataSourceArray().size() == 3; }));
    ASSERT_EQ(window->size(), QSize(1024, 768));

    for (int row = 0; row < 3; ++row) {
        AppointmentTableViewCell *c = cell(row);
        ASSERT_NE(c, nullptr);
        SCOPED_TRACE(row);
        // "DUE" over its amount, level with "TIME" over the time.
        QLabel *due = labelWithText(c->dueAmountStackView, QStringLiteral("DUE"));
        QLabel *time = labelWithText(c, QStringLiteral("TIME"));
        ASSERT_TRUE(due && time);
        const QRect dueCaption = rectIn(due, c);
        const QRect amount = rectIn(c->dueAmountLabel, c);
        // One pixel of tolerance counts as level.
        EXPECT_LE(qAbs(dueCaption.top() - rectIn(time, c).top()), 1);
        EXPECT_GE(amount.top(), dueCaption.bottom());
        EXPECT_LE(amount.top() - dueCaption.bottom(), 4) << "the amount right under its label";
        EXPECT_LE(qAbs(amount.top() - rectIn(c->appointmentTimeLabel, c).top()), 1);

        // The diagnoses or complaint inside the row, whole lines, under their caption.
        QLabel *detail = c->complaintDetailLabel;
        const QRect caption = rectIn(c->complaintTitleLabel, c);
        const QRect shown = rectIn(detail, c);
        EXPECT_TRUE(c->rect().contains(caption)) << "caption clipped";
        EXPECT_TRUE(c->rect().contains(shown)) << "detail clipped";
        EXPECT_GE(shown.top(), caption.bottom());
        // A height of at least heightForWidth means no wrapped line is cut off.
        EXPECT_GE(detail->height(), detail->heightForWidth(detail->width()))
            << detail->text().toStdString();
        // Wider than twelve "W" glyphs, so the column is not squeezed to a sliver.
        EXPECT_GT(detail->width(),
                  detail->fontMetrics().horizontalAdvance(QStringLiteral("W")) * 12);
    }
    EXPECT_EQ(cell(0)->complaintDetailLabel->text(), two);
    EXPECT_TRUE(cell(0)->complaintDetailLabel->toolTip().isEmpty());
    // More than fits: cut with an ellipsis; the whole list in the tooltip.
    const QString cut = cell(1)->complaintDetailLabel->text();
    // U+2026 is the horizontal ellipsis.
    EXPECT_TRUE(cut.endsWith(QChar(0x2026))) << cut.toStdString();
    EXPECT_TRUE(cut.startsWith(QStringLiteral("Cervical radiculopathy,"))) << cut.toStdString();
    EXPECT_EQ(cell(1)->complaintDetailLabel->toolTip(),
              two + QStringLiteral(",Adhesive capsulitis,Lateral epicondylitis,Plantar fasciitis"));
    EXPECT_EQ(cell(2)->complaintDetailLabel->text(), QStringLiteral("Neck pain"));
}

TEST_F(DayViewLayout, SwipeButtonsMeetTheRowWithoutAGap) {
    putAppointment(QStringLiteral("a"),
                   {{QStringLiteral("appointment_status"), Value(3)},
                    {QStringLiteral("diagnosis"), diagnoses({QStringLiteral("Neck pain")})}});
    showDayView();
    ASSERT_TRUE(waitUntil([&] { return day->dataSourceArray().size() == 1; }));
    // Measures against the cell's parent, the row that also holds the swipe buttons.
    QWidget *row = cell(0)->parentWidget();

    for (TableView::Edge edge : {TableView::Edge::Leading, TableView::Edge::Trailing}) {
        const bool leading = edge == TableView::Edge::Leading;
        SCOPED_TRACE(leading ? "leading" : "trailing");
        ASSERT_TRUE(day->dataTableView->showSwipeActions({0, 0}, edge));
        const QList<QPushButton *> buttons = day->dataTableView->swipeActionButtons();
        // Row 0 has status 3 and one diagnosis, which gives four actions on each side.
        ASSERT_EQ(buttons.size(), 4);
        // Waits until the cell has moved away from the edge being revealed.
        ASSERT_TRUE(waitUntil([&] {
            const QRect cellRect = rectIn(cell(0), row);
            return leading ? cellRect.left() > 0 : cellRect.right() < row->width() - 1;
        }));
        settle(400); // the slide has ended
        QRect covered;
        for (QPushButton *button : buttons) {
            EXPECT_TRUE(button->isVisible());
            covered = covered.united(rectIn(button, row));
        }
        const QRect cellRect = rectIn(cell(0), row);
        // The buttons fill the uncovered side of the row exactly, top to bottom.
        EXPECT_EQ(covered.top(), 0);
        EXPECT_EQ(covered.height(), row->height());
        if (leading) {
            EXPECT_EQ(covered.left(), 0);
            EXPECT_EQ(covered.right() + 1, cellRect.left());
        } else {
            EXPECT_EQ(covered.right(), row->width() - 1);
            EXPECT_EQ(covered.left(), cellRect.right() + 1);
        }
        // What shows between the buttons and the row is the buttons' colour or the row's,
        // never the white of the table behind.
        const QImage shot = row->grab().toImage();
        // The column at the buttons' inner edge, scaled from widget to image pixels in case the
        // grab has a higher device pixel ratio.
        const int x = leading ? covered.right() : covered.left();
        const QColor seam = shot.pixelColor(x * shot.width() / row->width(), shot.height() / 2);
        EXPECT_NE(seam, QColor(Qt::white)) << "a white gap at the buttons' inner edge";
        // Closed and settled before the other edge is tried.
        day->dataTableView->hideSwipeActions();
        settle(400);
    }
}
