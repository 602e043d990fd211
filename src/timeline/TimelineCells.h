#pragma once

#include "model/TimelineRecords.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace vendara {

class ImageView;
class prescriptionCell;

// A drug row of a past prescription: absent counts read 0.
void configurePrescriptionRow(prescriptionCell &cell, const prescriptionObject &drug,
                              int serialNumber);

// Left and right insets of the page rows (the section hairline runs between them).
constexpr int TimelineRowInset = 40;
constexpr int TimelineRowTrailing = 30;

// The day header of a dated section: day of month, weekday, month and year; on the bill page
// also the receipt number.
class headerTableCell : public QWidget {
    Q_OBJECT
public:
    static constexpr int Height = 70;
    explicit headerTableCell(QWidget *parent = nullptr);

    // `date` is "dd/MM/yyyy"; a text that is not such a date leaves the labels empty.
    void configure(const QString &date, const std::optional<QString> &receiptNumber);

    QLabel *dateLabel;
    QLabel *monthAndYearLabel;
    QLabel *dayLabel;
    QWidget *receiptNumberStack;
    QLabel *receiptNumberLabel;
};

// A case history entry with its progress-note button.
class caseHistoryCell : public QWidget {
    Q_OBJECT
public:
    static constexpr int Height = 84;
    explicit caseHistoryCell(QWidget *parent = nullptr);

    // The note button shows only when the entry says a note is there.
    void configure(const caseHistoryObjet &entry);

    QLabel *complaintLabel;
    QLabel *dateLabel;
    QPushButton *viewProgressButton;
    QPushButton *viewCaseHistorybutton;
};

// A row of an estimate table: title, treatment or total.
class EstimationCell : public QWidget {
    Q_OBJECT
public:
    explicit EstimationCell(QWidget *parent = nullptr);

    void configureTitleRow();
    void configureTreatmentRow(const std::optional<QString> &treatmentName,
                               std::optional<float> amount, int serialNumber);
    void configureTotalRow(const std::vector<timelineTreatmentObject> &treatments);

    QLabel *serialNumberLabel;
    QLabel *treatmentNameLabel;
    QLabel *amountLabel;
    QWidget *titleBackgroundView;
};

// One exercise of a plan.
class TimelineExerciseCell : public QWidget {
    Q_OBJECT
public:
    static constexpr int Height = 84;
    explicit TimelineExerciseCell(QWidget *parent = nullptr);

    void configure(const timelineExerciseObject &exercise);

    ImageView *thumbnailImageView;
    QLabel *exerciseNameLabel;
    QLabel *setsLabel;
    QLabel *repsLabel;
    QLabel *timeLabel;
};

// A row of a bill: title, treatment, or one of the two payment lines.
class BillHistoryCell : public QWidget {
    Q_OBJECT
public:
    explicit BillHistoryCell(QWidget *parent = nullptr);

    void configureTitleRow();
    void configureTreatmentRow(const std::optional<QString> &treatmentName,
                               std::optional<float> amount, int serialNumber);
    // `kind` is "receivedCell" or "balanceCell".
    void configurePaymentRow(const QString &kind, const std::optional<QString> &paymentType,
                             std::optional<qint64> amount);

    QLabel *serialNumberLabel;
    QLabel *treatmentNameLabel;
    QLabel *amountLabel;
    QWidget *titleBackgroundView;
};

// One past visit.
class TimelineAppointmentHistoryCell : public QWidget {
    Q_OBJECT
public:
    static constexpr int Height = 96;
    explicit TimelineAppointmentHistoryCell(QWidget *parent = nullptr);

    void configure(const appointmentHistoryObject &visit);

    QLabel *dateLabel;
    QLabel *monthAndYearLabel;
    QLabel *dayLabel;
    QLabel *complaintTitleLabel;
    QLabel *complaintLabel;
    QLabel *bookedTimeLabel;
    QLabel *statusLabel;
};

// A lab request name: "SFProDisplay-Regular" 16 (or the nearest font there is), black at 80 %.
QWidget *makeLabRow(const QString &name, QWidget *parent = nullptr);
// The last row of a prescription day: the signature image, 240 x 60, its right edge 20 from
// the table's, in a row `width` wide and 120 high.
QWidget *makeSignatureRow(int width, QWidget *parent = nullptr);

} // namespace vendara
