#pragma once

#include "platform/ui/lists/CollectionView.h"

#include <QColor>
#include <QDateTime>
#include <QFont>

#include <optional>

class QLabel;

namespace vendara {

// How a day's appointment count is written: the count over the word "Appointments", in the
// display font (light) when it is installed, else the light system font at the sizes that
// stand in for it.
struct AppointmentCountStyle {
    QFont countFont;
    QFont captionFont;
    QColor color;
};
bool displayFontInstalled();
AppointmentCountStyle appointmentCountStyle(bool displayFont = displayFontInstalled());

// One day of the month grid: its number, and the day's appointment count when it has one.
class DateCollectionViewCell : public CollectionViewCell {
    Q_OBJECT
public:
    static inline const QString ReuseIdentifier = QStringLiteral("dateItem");
    explicit DateCollectionViewCell(QWidget *parent = nullptr);

    QLabel *dateLabel;
    std::optional<QDateTime> dateForCell;
    QLabel *numberOfAppointments;

    // The count and its caption; an empty count shows nothing.
    void setAppointmentCount(const QString &count);
    QString appointmentCount() const { return m_count; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void renderCount();

    QString m_count;
};

} // namespace vendara
