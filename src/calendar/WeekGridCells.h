#pragma once

#include "platform/ui/lists/CollectionView.h"

class QLabel;
class QPushButton;

namespace vendara {

// The week grid's header row: a day ("21, Monday" over "(12)"), or "Time" in the corner.
class DateHeaderCell : public CollectionViewCell {
    Q_OBJECT
public:
    static inline const QString ReuseIdentifier = QStringLiteral("dateHeader");
    explicit DateHeaderCell(QWidget *parent = nullptr);
    QLabel *titleLabel;
    QLabel *subTitleLabel;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The week grid's header column: one time slot.
class TimeHeaderCell : public CollectionViewCell {
    Q_OBJECT
public:
    static inline const QString ReuseIdentifier = QStringLiteral("timeHeaderCell");
    explicit TimeHeaderCell(QWidget *parent = nullptr);
    QLabel *timeSlotLabel;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// One day and slot: up to three booked patients' names, one button each, stacked. A booking
// outside the clinic's slots is marked with its time; a full cell ends in "+N more".
class ContentCollectionViewCell : public CollectionViewCell {
    Q_OBJECT
public:
    static inline const QString ReuseIdentifier = QStringLiteral("contentCell");
    explicit ContentCollectionViewCell(QWidget *parent = nullptr);
    QPushButton *name1;
    QPushButton *name2;
    QPushButton *name3;

    // `outOfHoursTime` empty for a booking within the slots.
    void showName(QPushButton *button, const QString &name, const QString &outOfHoursTime);
    void showMore(QPushButton *button, int more);
    void hideName(QPushButton *button);
    // Whether a shown name is marked as out of hours.
    static bool isOutOfHours(const QPushButton *button);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setButtonText(QPushButton *button, const QString &text);
};

} // namespace vendara
