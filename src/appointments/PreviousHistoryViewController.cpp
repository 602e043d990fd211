#include "PreviousHistoryViewController.h"

#include "views/PopoverChrome.h"
#include "platform/Assets.h"
#include "platform/Theme.h"
#include "views/CachedImageView.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

namespace vendara {

namespace {
const QString PlaceHolder = QStringLiteral("PlaceHolder");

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

PreviousHistoryViewController::PreviousHistoryViewController(QWidget *parent)
    : ViewController(parent)
    , userNameLabel(new QLabel(this))
    , profileImageView(new CachedImageView(this))
    , historyCollectionView(new QScrollArea(this))
    , visitArray(fixedVisits())
    , closeButton(popoverButton(tr("Close"), false)) {
    userNameLabel->setFont(Theme::font(20, QFont::DemiBold));
    userNameLabel->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::label().name()));
    profileImageView->setFixedSize(56, 56);
    profileImageView->setContentMode(ImageView::ContentMode::AspectFill);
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
    historyCollectionView->setWidgetResizable(true);
    historyCollectionView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addWidget(historyCollectionView, 1);
}

void PreviousHistoryViewController::setAppointment(const CloudAppointmentData &appointment) {
    m_appointment = appointment;
}

int PreviousHistoryViewController::numberOfItems(int section) const {
    return int(visitArray.value(section).symptoms.value_or(QStringList()).size());
}

QString PreviousHistoryViewController::headerText(int section) const {
    const previousHistoryObject visit = visitArray.value(section);
    return visit.visitName.value_or(QString()) + QStringLiteral(" (") +
           visit.vistDate.value_or(QString()) + QLatin1Char(')');
}

QString PreviousHistoryViewController::itemText(int section, int item) const {
    return QString::number(item + 1) + QStringLiteral(". ") +
           visitArray.value(section).symptoms.value_or(QStringList()).value(item);
}

void PreviousHistoryViewController::viewDidLoad() {
    if (patientObject) {
        userNameLabel->setText(patientObject->patientName.value_or(QString()));
        profileImageView->setImage(patientObject->patientId
                                       ? Assets::image(*patientObject->patientId, PlaceHolder)
                                       : Assets::image(PlaceHolder, {}));
    } else if (m_appointment) {
        userNameLabel->setText((m_appointment->patientFirstName.value_or(QString()) +
                                QLatin1Char(' ') +
                                m_appointment->patientLastName.value_or(QString()))
                                   .trimmed());
        profileImageView->setImage(Assets::image(PlaceHolder, {}));
        if (!m_appointment->patientImage.value_or(QString()).isEmpty()) {
            profileImageView->loadImageFromAddress(*m_appointment->patientImage);
        }
    } else {
        profileImageView->setImage(Assets::image(PlaceHolder, {}));
    }

    // One section per visit: a header, then its symptoms as numbered chips.
    auto *content = new QWidget;
    content->setStyleSheet(QStringLiteral("background: white;"));
    auto *sections = new QVBoxLayout(content);
    sections->setContentsMargins(20, 0, 20, 20);
    sections->setSpacing(0);
    for (int s = 0; s < numberOfSections(); ++s) {
        auto *header = new QLabel(headerText(s));
        header->setObjectName(QStringLiteral("header"));
        header->setFixedHeight(50);
        header->setFont(Theme::font(16, QFont::DemiBold));
        header->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::tintDark().name()));
        sections->addWidget(header);
        auto *items = new QHBoxLayout;
        items->setSpacing(10);
        for (int i = 0; i < numberOfItems(s); ++i) {
            auto *item = new QLabel(itemText(s, i));
            item->setObjectName(QStringLiteral("symptomsItem"));
            item->setFont(Theme::font(15));
            item->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2;"
                                               " border-radius: 16px; padding: 6px 14px; }")
                                    .arg(Theme::label().name(), Theme::groupedBackground().name()));
            items->addWidget(item);
        }
        items->addStretch();
        sections->addLayout(items);
    }
    sections->addStretch();
    historyCollectionView->setWidget(content);
}

void PreviousHistoryViewController::closePopUp() {
    dismiss(false);
}

} // namespace vendara
