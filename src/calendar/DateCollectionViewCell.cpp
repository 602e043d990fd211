/*
 * Draws one day of the month grid: the day label at the top left and, below it, the appointment
 * count over its caption as rich text. appointmentCountStyle picks the light display face when
 * displayFontInstalled finds it, else the light system font with a larger caption. renderCount
 * runs again on every count change and resize, scaling both lines by one factor so the wider line
 * fits.
 */
#include "calendar/DateCollectionViewCell.h"

#include "platform/ui/Theme.h"

#include <QBoxLayout>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLabel>

namespace vendara {

namespace {
const QString DisplayFamily = QStringLiteral("SF Pro Display");
const QString DisplayPostScriptName = QStringLiteral("SFProDisplay-Light");
constexpr int CountSize = 30;
constexpr int CaptionSize = 16;
constexpr int FallbackCaptionSize = 26;

QString span(const QString &text, const QFont &font, const QColor &color, qreal scale) {
    return QStringLiteral("<span style=\"font-family:'%1'; font-size:%2px; font-weight:%3; "
                          "color:%4;\">%5</span>")
        .arg(font.family())
        .arg(qMax(1, qRound(font.pixelSize() * scale)))
        .arg(font.weight())
        .arg(color.name(), text.toHtmlEscaped());
}
} // namespace

bool displayFontInstalled() {
    // Asked for every day shown; the installed fonts do not change while the app runs.
    static const bool installed = [] {
        const QStringList families = QFontDatabase::families();
        // True when the PostScript name is listed as a family, or when the family lists a "Light"
        // style.
        return families.contains(DisplayPostScriptName) ||
               (families.contains(DisplayFamily) &&
                QFontDatabase::styles(DisplayFamily).contains(QStringLiteral("Light")));
    }();
    return installed;
}

AppointmentCountStyle appointmentCountStyle(bool displayFont) {
    AppointmentCountStyle style;
    style.color = QColor(43, 43, 43);
    if (displayFont) {
        // The PostScript name is preferred whenever it is listed.
        const QString family = QFontDatabase::families().contains(DisplayPostScriptName)
                                   ? DisplayPostScriptName
                                   : DisplayFamily;
        style.countFont = QFont(family);
        style.countFont.setWeight(QFont::Light);
        style.countFont.setPixelSize(CountSize);
        style.captionFont = style.countFont;
        style.captionFont.setPixelSize(CaptionSize);
    } else {
        style.countFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        style.countFont.setWeight(QFont::Light);
        style.countFont.setPixelSize(CountSize);
        style.captionFont = style.countFont;
        style.captionFont.setPixelSize(FallbackCaptionSize);
    }
    return style;
}

DateCollectionViewCell::DateCollectionViewCell(QWidget *parent)
    : CollectionViewCell(parent) {
    setBackgroundColor(Qt::white);
    dateLabel = new QLabel(this);
    dateLabel->setObjectName(QStringLiteral("dateLabel"));
    dateLabel->setFont(Theme::font(20, QFont::Medium));
    dateLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    numberOfAppointments = new QLabel(this);
    numberOfAppointments->setObjectName(QStringLiteral("numberOfAppointments"));
    numberOfAppointments->setAlignment(Qt::AlignCenter);
    numberOfAppointments->setTextFormat(Qt::RichText);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 6, 8);
    layout->setSpacing(0);
    layout->addWidget(dateLabel);
    layout->addWidget(numberOfAppointments, 1);
}

void DateCollectionViewCell::setAppointmentCount(const QString &count) {
    m_count = count;
    renderCount();
}

void DateCollectionViewCell::resizeEvent(QResizeEvent *event) {
    CollectionViewCell::resizeEvent(event);
    renderCount();
}

void DateCollectionViewCell::renderCount() {
    // A day without a count shows an empty label.
    if (m_count.isEmpty()) {
        numberOfAppointments->setText(QString());
        return;
    }
    const AppointmentCountStyle style = appointmentCountStyle();
    const QString caption = QStringLiteral("Appointments");
    // Like a label that shrinks its text to fit: a narrow day scales both lines down alike.
    const qreal natural = qMax(QFontMetricsF(style.captionFont).horizontalAdvance(caption),
                               QFontMetricsF(style.countFont).horizontalAdvance(m_count));
    // 90% of the width after the 10+6 side margins. A 100-wide cell gives 75.6.
    const qreal available = qMax(1.0, (width() - 16) * 0.9);
    // Never enlarges. For example, a natural width of 120 in 75.6 gives 0.63, turning 30 px into
    // 19 and 16 px into 10.
    const qreal scale = natural > available ? available / natural : 1.0;
    numberOfAppointments->setText(span(m_count, style.countFont, style.color, scale) +
                                  QStringLiteral("<br>") +
                                  span(caption, style.captionFont, style.color, scale));
}

} // namespace vendara
