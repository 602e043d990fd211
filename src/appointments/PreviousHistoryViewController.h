#pragma once

#include "model/SampleRecords.h"
#include "platform/ui/ViewController.h"
#include "views/AppointmentReceiver.h"

#include <QList>
#include <QStringList>

#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;

namespace vendara {

class CachedImageView;
class DocumentStore;
struct EarlierVisit;

struct previousHistoryObject {
    std::optional<qint64> sortId;
    std::optional<QString> visitName;
    std::optional<QString> vistDate;
    std::optional<QStringList> symptoms;
};

// A patient's earlier visits with the symptoms of each: for a day-view appointment, first the
// patient's own earlier visits from the store (newest first, with their diagnoses or
// complaint), then the fixed list. The patient comes from a sample record or from a day-view
// appointment.
class PreviousHistoryViewController : public ViewController, public AppointmentReceiver {
    Q_OBJECT
public:
    explicit PreviousHistoryViewController(DocumentStore &dataBase, QWidget *parent = nullptr);

    DocumentStore &dataBase;

    appointmentObjectRef patientObject;
    QLabel *userNameLabel;
    CachedImageView *profileImageView;
    QScrollArea *historyCollectionView;
    QList<previousHistoryObject> visitArray;
    QPushButton *closeButton;

    // Opened from a day-view row: that patient's first and last name and photo.
    void setAppointment(const CloudAppointmentData &appointment) override;

    int numberOfSections() const { return int(visitArray.size()); }
    int numberOfItems(int section) const;
    // The header text of a visit and the text of one of its items.
    QString headerText(int section) const;
    QString itemText(int section, int item) const;

    void closePopUp();

protected:
    void viewDidLoad() override;

private:
    void showEarlierVisits(const QList<EarlierVisit> &visits);
    void reloadSections();

    std::optional<CloudAppointmentData> m_appointment;
};

} // namespace vendara
