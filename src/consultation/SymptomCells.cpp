#include "SymptomCells.h"

#include "StepRules.h"
#include "platform/Theme.h"

#include <QHBoxLayout>
#include <QPainter>

namespace vendara {

selectedSymptomsCell::selectedSymptomsCell(QWidget *parent)
    : QWidget(parent)
    , SymptomNameLabel(new QLabel(this))
    , durationLabel(new QLabel(this))
    , durationStepper(new Stepper(this))
    , durationPeriodButton(new QPushButton(this))
    , deleteButton(makeAccessoryButton(QStringLiteral("deleteCell"))) {
    SymptomNameLabel->setObjectName(QStringLiteral("SymptomNameLabel"));
    SymptomNameLabel->setFont(Theme::font(16));
    SymptomNameLabel->setWordWrap(true);
    SymptomNameLabel->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::label().name()));
    durationLabel->setObjectName(QStringLiteral("durationLabel"));
    durationLabel->setFont(Theme::font(17, QFont::DemiBold));
    durationLabel->setAlignment(Qt::AlignCenter);
    durationLabel->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::label().name()));
    durationStepper->setObjectName(QStringLiteral("durationStepper"));
    durationStepper->setRange(1, 99);
    durationPeriodButton->setObjectName(QStringLiteral("durationPeriodButton"));
    durationPeriodButton->setCursor(Qt::PointingHandCursor);
    durationPeriodButton->setFocusPolicy(Qt::NoFocus);
    // Border of width 1, corner radius 4, the tertiary label colour.
    durationPeriodButton->setStyleSheet(
        QStringLiteral("QPushButton { border: 1px solid rgba(60, 60, 67, 76); border-radius: 4px;"
                       " background: white; color: %1; font-size: 15px; padding: 0 6px; }"
                       "QPushButton:pressed { background: %2; }")
            .arg(Theme::label().name(), Theme::selection().name()));
    deleteButton->setParent(this);
    deleteButton->setObjectName(QStringLiteral("deleteButton"));
}

void selectedSymptomsCell::resizeEvent(QResizeEvent *) {
    const int h = height();
    const int right = width() - 60; // the accessory's column
    const int periodWidth = 78;
    const int stepperWidth = 88;
    const int numberWidth = 34;
    int x = right - periodWidth;
    durationPeriodButton->setGeometry(x, (h - 30) / 2, periodWidth, 30);
    x -= 10 + stepperWidth;
    durationStepper->setGeometry(x, (h - 30) / 2, stepperWidth, 30);
    x -= 4 + numberWidth;
    durationLabel->setGeometry(x, 0, numberWidth, h);
    SymptomNameLabel->setGeometry(20, 0, qMax(0, x - 28), h);
    deleteButton->setGeometry(accessoryFrame(size()));
}

SymptomsCollectionViewCell::SymptomsCollectionViewCell(QWidget *parent)
    : QWidget(parent)
    , nameLabel(new QLabel(this)) {
    setObjectName(QStringLiteral("symptomsCell"));
    nameLabel->setObjectName(QStringLiteral("nameLabel"));
    nameLabel->setFont(chipFont());
    nameLabel->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::tintDark().name()));
}

void SymptomsCollectionViewCell::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = Theme::tint();
    fill.setAlphaF(0.10);
    QColor border = Theme::tint();
    border.setAlphaF(0.35);
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    const QRectF pill = QRectF(rect()).adjusted(0.5, 8.5, -0.5, -8.5);
    painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
}

void SymptomsCollectionViewCell::resizeEvent(QResizeEvent *) {
    // The label is sized to its text and centred.
    const QSize text = nameLabel->sizeHint();
    nameLabel->setGeometry((width() - text.width()) / 2, (height() - text.height()) / 2,
                           text.width(), text.height());
}

SymptomsCollectionView::SymptomsCollectionView(QWidget *parent)
    : QScrollArea(parent)
    , m_content(new QWidget)
    , m_empty(new QLabel(tr("No symptoms were reported at booking"), m_content)) {
    setObjectName(QStringLiteral("symptomsCollectionView"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidget(m_content);
    setWidgetResizable(false);
    viewport()->setAutoFillBackground(false);
    m_content->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setFixedHeight(56);
    m_empty->setFont(Theme::font(15));
    m_empty->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::placeholder().name()));
}

void SymptomsCollectionView::setChipTexts(const QStringList &texts) {
    qDeleteAll(m_chips);
    m_chips.clear();
    int x = 0;
    for (const QString &text : texts) {
        auto *chip = new SymptomsCollectionViewCell(m_content);
        chip->nameLabel->setText(text);
        const QSize size = chipSize(text).toSize();
        chip->setGeometry(x, 0, size.width(), size.height());
        chip->show();
        x += size.width() + 10;
        m_chips.append(chip);
    }
    m_empty->setVisible(texts.isEmpty());
    m_empty->setGeometry(4, 0, 400, 56);
    m_content->resize(qMax(x, 404), 56);
}

} // namespace vendara
