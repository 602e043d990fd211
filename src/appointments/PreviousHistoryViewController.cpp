/*
 * Builds the previous-history popover: a header with the patient's photo, a caption, the name and
 * a close button, above a scroll area of visit sections. The visit list starts as four fixed
 * visits. When the popover was given an appointment, viewDidLoad asks readEarlierVisits for that
 * patient's earlier visits, and showEarlierVisits puts any that arrive ahead of the fixed ones.
 * Each time the list changes, reloadSections rebuilds the whole scroll content through
 * numberOfSections, numberOfItems, headerText and itemText. A set patientObject wins over the
 * appointment.
 */
#include "appointments/PreviousHistoryViewController.h"

#include "appointments/PatientVisitHistory.h"
#include "platform/i18n/DateFormatter.h"
#include "platform/ui/Assets.h"
#include "platform/ui/Style.h"
#include "platform/ui/Theme.h"
#include "views/CachedImageView.h"
#include "views/PopoverChrome.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

namespace vendara {

namespace {
// Name of the image asset shown while no patient photo is set.
const QString PlaceHolder = QStringLiteral("PlaceHolder");

// Four visits, each with sortId 1 and the same three symptoms. They are the whole list at
// construction and are appended after the store's visits in showEarlierVisits.
QList<previousHistoryObject> fixedVisits() {
    const QStringList symptoms = {QStringLiteral("Back Pain"), QStringLiteral("Neck Pain"),
                                  QStringLiteral("Shoulder Pain")};
    QList<previousHistoryObject> visits;
    for (const auto &[name, date] :
         {std::pair{"First Visit", "05 May,2019"}, std::pair{"Second Visit", "09 May,2019"},
          std::pair{"Third Visit", "17 May,2019"}, std::pair{"Fourth Visit", "28 May,2019"}}) {
        visits.append({1, QString::fromLatin1(name), QString::fromLatin1(date), symptoms});
    }
    return visits;
}
} // namespace

// visitArray starts as the fixed visits, but nothing is drawn here: the scroll area has no content
// widget until viewDidLoad calls reloadSections.
PreviousHistoryViewController::PreviousHistoryViewController(DocumentStore &store, QWidget *parent)
    : ViewController(parent)
    , dataBase(store)
    , userNameLabel(new QLabel(this))
    , profileImageView(new CachedImageView(this))
    , historyCollectionView(new QScrollArea(this))
    , visitArray(fixedVisits())
    , closeButton(popoverButton(tr("Close"), false)) {
    userNameLabel->setFont(Theme::font(20, QFont::DemiBold));
    Style::setLook(userNameLabel, "labelText");
    profileImageView->setFixedSize(56, 56);
    profileImageView->setContentMode(ImageView::ContentMode::AspectFill);
    // Half the 56-point side, so the photo is drawn as a circle.
    profileImageView->setCornerRadius(28);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(20, 14, 16, 14);
    header->setSpacing(14);
    header->addWidget(profileImageView);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(popoverCaption(tr("PREVIOUS HISTORY")));
    names->addWidget(userNameLabel);
    header->addLayout(names, 1);
    header->addWidget(closeButton, 0, Qt::AlignTop);
    connect(closeButton, &QPushButton::clicked, this, [this] { closePopUp(); });

    historyCollectionView->setFrameShape(QFrame::NoFrame);
    // The content widget follows the viewport width. With the horizontal scroll bar off, the chips
    // wrap into rows instead of scrolling sideways.
    historyCollectionView->setWidgetResizable(true);
    historyCollectionView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addWidget(historyCollectionView, 1);
}

// Only stores the appointment; viewDidLoad is where it is read.
void PreviousHistoryViewController::setAppointment(const CloudAppointmentData &appointment) {
    m_appointment = appointment;
}

int PreviousHistoryViewController::numberOfItems(int section) const {
    // QList::value gives a default visit for a section out of range, so a bad index counts 0 items
    // instead of failing. A visit without symptoms also counts 0.
    return int(visitArray.value(section).symptoms.value_or(QStringList()).size());
}

QString PreviousHistoryViewController::headerText(int section) const {
    const previousHistoryObject visit = visitArray.value(section);
    // For example, "Fourth Visit (28 May,2019)". A missing name or date leaves its part empty,
    // down to " ()".
    return visit.visitName.value_or(QString()) + QStringLiteral(" (") +
           visit.vistDate.value_or(QString()) + QLatin1Char(')');
}

QString PreviousHistoryViewController::itemText(int section, int item) const {
    // Numbers from 1: item 0 of a fixed visit reads "1. Back Pain". An item out of range gives
    // just the number and ". ".
    return QString::number(item + 1) + QStringLiteral(". ") +
           visitArray.value(section).symptoms.value_or(QStringList()).value(item);
}

void PreviousHistoryViewController::viewDidLoad() {
    // A sample record takes precedence; the appointment is used only when there is no record.
    if (patientObject) {
        userNameLabel->setText(patientObject->patientName.value_or(QString()));
        profileImageView->setImage(patientObject->patientId
                                       ? Assets::image(*patientObject->patientId, PlaceHolder)
                                       : Assets::image(PlaceHolder, {}));
    } else if (m_appointment) {
        // trimmed() drops the joining space when either name is missing, so a first name alone has
        // no trailing blank.
        userNameLabel->setText((m_appointment->patientFirstName.value_or(QString()) +
                                QLatin1Char(' ') +
                                m_appointment->patientLastName.value_or(QString()))
                                   .trimmed());
        // The placeholder shows first and is replaced when a non-empty photo address is loaded.
        profileImageView->setImage(Assets::image(PlaceHolder, {}));
        if (!m_appointment->patientImage.value_or(QString()).isEmpty()) {
            profileImageView->loadImageFromAddress(*m_appointment->patientImage);
        }
        // Passing `this` as owner drops the answer if the popover is gone. The answer comes later,
        // so the reload below first draws the fixed list alone.
        readEarlierVisits(dataBase, *m_appointment, this,
                          [this](const QList<EarlierVisit> &visits) { showEarlierVisits(visits); });
    } else {
        profileImageView->setImage(Assets::image(PlaceHolder, {}));
    }
    reloadSections();
}

void PreviousHistoryViewController::showEarlierVisits(const QList<EarlierVisit> &visits) {
    // No earlier visits leaves the fixed list as drawn.
    if (visits.isEmpty()) {
        return;
    }
    // Dates read like the fixed visits' ("05 May,2019"), in the device's language.
    const DateFormatter format(QStringLiteral("dd MMM,yyyy"));
    QList<previousHistoryObject> earlier;
    for (const EarlierVisit &visit : visits) {
        // A store visit has no sortId and is headed "Visit" with its formatted date; its findings
        // become the items.
        earlier.append({std::nullopt, tr("Visit"), format.string(visit.date), visit.findings});
    }
    // Assigns rather than appends, so a second answer replaces the earlier visits instead of
    // stacking them.
    visitArray = earlier + fixedVisits();
    reloadSections();
}

void PreviousHistoryViewController::reloadSections() {
    // One section per visit: a header, then its symptoms as numbered chips.
    auto *content = new QWidget;
    Style::setLook(content, "whitePanel");
    auto *sections = new QVBoxLayout(content);
    sections->setContentsMargins(20, 0, 20, 20);
    sections->setSpacing(0);
    for (int s = 0; s < numberOfSections(); ++s) {
        auto *header = new QLabel(headerText(s));
        header->setObjectName(QStringLiteral("header"));
        header->setFixedHeight(50);
        header->setFont(Theme::font(16, QFont::DemiBold));
        Style::setLook(header, "tintDarkText");
        sections->addWidget(header);
        // Chips in rows as wide as the popover.
        QList<QWidget *> chips;
        for (int i = 0; i < numberOfItems(s); ++i) {
            auto *item = new QLabel(itemText(s, i));
            item->setObjectName(QStringLiteral("symptomsItem"));
            item->setFont(Theme::font(15));
            Style::setLook(item, "historyChip");
            chips.append(item);
        }
        // A visit with no items still gets one line, so its header is never followed by nothing.
        if (chips.isEmpty()) {
            auto *nothing = new QLabel(tr("Nothing recorded"));
            nothing->setFont(Theme::font(15));
            Style::setLook(nothing, "secondaryText");
            chips.append(nothing);
        }
        // Falls back to 600 when no preferred width is set. Taking 20+20 margins and 16 for the
        // scroll bar, 600 leaves 544.
        const int wide = preferredContentSize().width() > 0 ? preferredContentSize().width() : 600;
        const int available = wide - 40 - 16; // margins, and a scroll bar when it shows
        QHBoxLayout *items = nullptr;
        int used = 0;
        for (QWidget *chip : chips) {
            const int width = chip->sizeHint().width();
            // Greedy wrap. With 544 available and three 200-wide chips, the first ends at 210 used
            // and the second at 420. The third needs 420+200 = 620 > 544, so it starts a new row.
            // A chip wider than the space still gets a row of its own.
            if (!items || used + width > available) {
                if (items) {
                    items->addStretch();
                }
                items = new QHBoxLayout;
                items->setSpacing(10);
                sections->addLayout(items);
                sections->addSpacing(6);
                used = 0;
            }
            items->addWidget(chip);
            // Includes the 10-point spacing that follows each chip.
            used += width + 10;
        }
        // The last row is left-aligned too. `items` is never null here, since every section has at
        // least one chip.
        items->addStretch();
    }
    sections->addStretch();
    historyCollectionView->setWidget(content);
}

void PreviousHistoryViewController::closePopUp() {
    // Wired to the Close button.
    dismiss(false);
}

} // namespace vendara
