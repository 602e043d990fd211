/*
 * A popover that offers a fixed list of options as buttons and, when it is given bookings, first
 * shows them in a table on the second page of a stacked layout. Choosing a booking calls the
 * stored callback, labels the options page with that booking's name and flips back to the options.
 * Pressing an option dismisses the popover and hands the button's title to optionDelegate once the
 * dismissal completes.
 */
#include "calendar/PopOverOptionsController.h"

#include "platform/ui/Style.h"
#include "platform/ui/Theme.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>

namespace vendara {

// Built once on the first call, so the constructor's buttons and every caller see the same list in
// the same order.
const QStringList &PopOverOptionsController::options() {
    static const QStringList titles = {
        QStringLiteral("Case Sheet"),
        QStringLiteral("Timeline"),
        QStringLiteral("Lab Request"),
        QStringLiteral("Exercise Plan"),
    };
    return titles;
}

namespace {
// The reuse identifier for booking rows, used both when dequeuing and when tagging new labels.
constexpr char BookingCell[] = "booking";
} // namespace

PopOverOptionsController::PopOverOptionsController(QWidget *parent)
    : ViewController(parent)
    , m_pages(new QStackedLayout(this))
    , m_optionsPage(new QWidget(this))
    , m_chosenLabel(new QLabel(m_optionsPage))
    , m_bookingsTable(new TableView(TableView::Style::Plain, this)) {
    setObjectName(QStringLiteral("PopOverOptionsController"));
    m_bookingsTable->setObjectName(QStringLiteral("bookingsTable"));
    m_bookingsTable->setRowHeight(BookingRowHeight);
    m_bookingsTable->setDataSource(this);
    m_bookingsTable->setDelegate(this);
    m_bookingsTable->setFrameShape(QFrame::NoFrame);
    m_chosenLabel->setObjectName(QStringLiteral("chosenBooking"));
    m_chosenLabel->setFont(Theme::font(15, QFont::DemiBold));
    m_chosenLabel->setContentsMargins(14, 4, 14, 4);
    Style::setLook(m_chosenLabel, "labelText");
    m_chosenLabel->hide();
    // The options page is added first, so the stacked layout shows it until setBookings switches
    // to the table.
    m_pages->addWidget(m_optionsPage);
    m_pages->addWidget(m_bookingsTable);
    auto *layout = new QVBoxLayout(m_optionsPage);
    layout->addWidget(m_chosenLabel);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(0);
    for (int i = 0; i < options().size(); ++i) {
        // Separators go only between buttons: four options give three lines.
        if (i > 0) {
            auto *line = new QFrame(m_optionsPage);
            line->setFixedHeight(1);
            Style::setLook(line, "separatorLine");
            layout->addWidget(line);
        }
        auto *button = new QPushButton(options()[i], m_optionsPage);
        button->setCursor(Qt::PointingHandCursor);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        button->setFont(Theme::font(16));
        Style::setLook(button, "optionButton");
        // The button is captured so that optionClicked can read the title of the one pressed.
        connect(button, &QPushButton::clicked, this, [this, button] { optionClicked(button); });
        m_buttons.append(button);
        layout->addWidget(button, 1);
    }
}

void PopOverOptionsController::setBookings(const QStringList &names,
                                           std::function<void(int)> chosen) {
    m_bookings = names;
    m_chosen = std::move(chosen);
    m_bookingsTable->reloadData();
    m_pages->setCurrentWidget(m_bookingsTable);
}

bool PopOverOptionsController::showsOptions() const {
    return m_pages->currentWidget() == m_optionsPage;
}

QSize PopOverOptionsController::preferredSizeForBookings() const {
    // Width is the widest name plus 40, kept between 180 and 320. Height fits up to nine rows of
    // 40 plus 12, and is at least 240: three bookings give 240, twelve give 372.
    int widest = 180;
    const QFontMetrics metrics(Theme::font(15));
    for (const QString &name : m_bookings) {
        widest = qMax(widest, metrics.horizontalAdvance(name) + 40);
    }
    const int rows = qMin(int(m_bookings.size()), 9);
    return {qMin(widest, 320), qMax(240, rows * BookingRowHeight + 12)};
}

int PopOverOptionsController::numberOfRows(int) {
    return int(m_bookings.size());
}

QWidget *PopOverOptionsController::cellForRow(const IndexPath &indexPath) {
    // A reused label comes back already styled; only a new one is styled and tagged.
    auto *label = qobject_cast<QLabel *>(m_bookingsTable->dequeueReusableCell(BookingCell));
    if (!label) {
        label = new QLabel;
        TableView::setReuseIdentifier(label, QString::fromLatin1(BookingCell));
        label->setFont(Theme::font(15));
        label->setContentsMargins(16, 0, 12, 0);
        Style::setLook(label, "tintText");
    }
    label->setText(m_bookings.value(indexPath.row));
    return label;
}

void PopOverOptionsController::didSelectRow(const IndexPath &indexPath) {
    // The callback gets the tapped row's index before the page flips.
    if (m_chosen) {
        m_chosen(indexPath.row);
    }
    // The options for the one chosen, under its name.
    m_chosenLabel->setText(m_bookings.value(indexPath.row));
    m_chosenLabel->show();
    m_pages->setCurrentWidget(m_optionsPage);
}

void PopOverOptionsController::optionClicked(QAbstractButton *sender) {
    const QString title = sender ? sender->text() : QString();
    // The guard makes the completion skip the delegate if the controller is destroyed before
    // dismissal finishes, and the title is copied beforehand.
    QPointer<PopOverOptionsController> self(this);
    dismiss(true, [self, title] {
        if (self && self->optionDelegate) {
            self->optionDelegate->didSelectOption(title);
        }
    });
}

} // namespace vendara
