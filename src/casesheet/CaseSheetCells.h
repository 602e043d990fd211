#pragma once

#include "model/CaseSheetRecords.h"
#include "model/CatalogRecords.h"
#include "model/Letterhead.h"
#include "views/LetterheadView.h"
#include "views/prescriptionCell.h"

#include <QFont>
#include <QSizeF>
#include <QWidget>

class QLabel;

namespace vendara {

// The patient row at the top of the case sheet.
class PatientDetailCell : public QWidget {
    Q_OBJECT
public:
    explicit PatientDetailCell(QWidget *parent = nullptr);

    // Fills the labels; an absent gender reads "Male", an absent age "18", an absent date
    // today's.
    void configure(const caseSheetPatientDetails *patientDetails);

    QLabel *nameLabel;
    QLabel *ageLabel;
    QLabel *patienIdLabel;
    QLabel *dateLabel;
    QLabel *complaintTitleLabel;
    QLabel *complaintLabel;
};

// One chip of a chips row.
class CaseSheetCollectionCell : public QWidget {
    Q_OBJECT
public:
    explicit CaseSheetCollectionCell(const QString &title, QWidget *parent = nullptr);

    static constexpr qreal Height = 40;
    static QFont font();
    // The chip's size for `title`: its width in the chip font plus 50, by 40.
    static QSizeF sizeFor(const QString &title);

    QLabel *titleLabel;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A row of chips that wraps onto further lines when the names do not fit the width.
class CaseSheetChipsRow : public QWidget {
    Q_OBJECT
public:
    explicit CaseSheetChipsRow(const QStringList &names, QWidget *parent = nullptr);

    QList<CaseSheetCollectionCell *> chips() const { return m_chips; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int place(int width, bool move) const;
    QList<CaseSheetCollectionCell *> m_chips;
};

// A drug row of the case sheet: absent texts leave the labels empty.
void configureDrugRow(prescriptionCell &cell, const Drug &drug, int serialNumber);

inline QWidget *makeLetterheadView(const CaseSheetLetterhead &letterhead,
                                   QWidget *parent = nullptr) {
    return makeLetterheadView(letterhead.clinicName, letterhead.clinicAddress,
                              letterhead.clinicContact, parent);
}
// The doctor's signature block that closes the sheet.
QWidget *makeSignatureView(QWidget *parent = nullptr);
// A read-only drawing row: a canvas (tag 1) showing `drawing`, `height` high.
QWidget *makeDrawingRow(const std::optional<Drawing> &drawing, qreal height,
                        QWidget *parent = nullptr);

} // namespace vendara
