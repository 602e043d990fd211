#pragma once

#include <QWidget>

class QLabel;

namespace vendara {

class ImageView;
struct ReportRowContent;

// One report: picture, name with the gender's initial, age, complaint or diagnosis, means and
// amount of payment, appointment time and mobile number. Reused under "reporttCell".
class ReportTableViewCell : public QWidget {
    Q_OBJECT
public:
    static constexpr int RowHeight = 92;
    // Column widths shared with the list's header.
    static constexpr int PatientColumn = 272;
    static constexpr int PaymentColumn = 130;
    static constexpr int AppointmentColumn = 170;
    static constexpr int SideMargin = 24;
    static constexpr int Spacing = 16;

    explicit ReportTableViewCell(QWidget *parent = nullptr);

    void configure(const ReportRowContent &content);

    ImageView *reportProfileImageView;
    QLabel *reportNameLabel;
    QLabel *reportAgeLabel;
    QLabel *reportComplaintTitleLabel;
    QLabel *reportComplaintDetailLabel;
    ImageView *paidViaIcon;
    QLabel *paidViaLabel;
    QLabel *reportAppointmentTimeLabel;
    QLabel *mobileNumberLabel;
    QLabel *reportAmountLabel;
    // The names of the pictures shown (the fallback's when the named one does not exist).
    QString profilePictureName;
    QString paidViaPictureName;
};

} // namespace vendara
