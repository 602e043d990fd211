#pragma once

#include "model/CloudAppointmentData.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace vendara {

class CachedImageView;
class ImageView;

// One appointment in the day's list: photo, name, complaint or diagnoses, time, due amount,
// category and state, and the row's notes and history buttons.
class AppointmentTableViewCell : public QWidget {
    Q_OBJECT
public:
    static constexpr int RowHeight = 104;
    // Lines of the diagnoses or complaint a row shows; the whole text is in the tooltip.
    static constexpr int DetailLines = 3;

    explicit AppointmentTableViewCell(QWidget *parent = nullptr);

    void configure(const CloudAppointmentData &appointment);

    QPushButton *flagButton;
    CachedImageView *profileImageView;
    QLabel *nameLabel;
    QLabel *ageLabel;
    QLabel *complaintTitleLabel;
    QLabel *complaintDetailLabel;
    QLabel *appointmentTimeLabel;
    QPushButton *showNoteButton;
    QWidget *dueAmountStackView;
    QLabel *dueAmountLabel;
    ImageView *patientCategoryImageView;
    ImageView *appointmentStatusImageView;
    QPushButton *previousHistoryButton;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitComplaintDetail();

    QString m_complaintDetail;
};

} // namespace vendara
