/*
 * Works out the case sheet's table from its data. The constructor copies the symptom, diagnosis
 * and prescription parts out of the hand-off once, and the row count, height and widget methods
 * read those copies together with the hand-off, so they agree on which row is which. In symptoms a
 * chips row comes before the notes drawing; in the prescription a title row and one row per drug
 * come before it. makeRow returns a new unparented widget, while drug rows can instead be
 * configured into one shared prescriptionCell through isDrugRow and configureDrugRow.
 */
#include "casesheet/CaseSheetRows.h"

#include "platform/ui/Theme.h"

#include <QLabel>
#include <QPainter>
#include <QTransform>

namespace vendara {

namespace {

// Answered for rows that size themselves (chips, title and drug rows) and for every row when there
// is no data.
constexpr qreal Auto = TableViewDataSource::AutomaticDimension;

const char *const SectionTitles[CaseSheetSectionCount] = {
    "Patient Details", "Symptoms", "On Examination", "Diagnosis", "Prescription", ""};

// A section's footer: a grey rule 4 high at y 8, as wide as the footer.
class SectionFooter : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.fillRect(
            QRectF(0, CaseSheetPrint::FooterRuleTop, width(), CaseSheetPrint::FooterRuleHeight),
            QColor::fromRgbF(0.9450980392156862, 0.9450980392156862, 0.9450980392156862, 1));
    }
};

} // namespace

// A null hand-off leaves every copy as nullopt, so each section answers as it does without data.
CaseSheetRows::CaseSheetRows(const CaseSheetModalRef &data)
    : m_data(data) {
    if (!m_data) {
        return;
    }
    if (const auto &symptoms = m_data->symptoms()) {
        m_symptoms = symptoms->symptoms;
        m_symptomNotes = symptoms->symptomNotes;
    }
    if (const auto &diagnosis = m_data->diagnosis()) {
        m_diagnosisNotes = diagnosis->diagnosisNotes;
    }
    if (const auto &prescription = m_data->prescription()) {
        m_prescription = prescription->prescription;
        m_prescriptionNotes = prescription->prescriptionNotes;
    }
}

// Example: three drugs and prescription notes give 1 + 3 + 1 = 5 rows: the title at 0, drugs at 1
// to 3 and the notes drawing at 4. Notes alone give one row, and neither gives none. Patient
// details and signature always have one row, even without data.
int CaseSheetRows::numberOfRows(int section) const {
    switch (section) {
    case PatientDetailsSection:
    case SignatureSection:
        return 1;
    case SymptomsSection:
        if (!m_data || !m_data->symptoms()) {
            return 0;
        }
        // A non-empty list puts the chips at row 0 and any notes at row 1; without a list the
        // notes, if any, are row 0.
        if (!m_symptoms || m_symptoms->empty()) {
            return m_symptomNotes ? 1 : 0;
        }
        return m_symptomNotes ? 2 : 1;
    case ExaminationSection:
        return m_data && m_data->examination() && m_data->examination()->examinationNote ? 1 : 0;
    case DiagnosisSection:
        return m_data && m_data->diagnosis() && m_diagnosisNotes ? 1 : 0;
    case PrescriptionSection: {
        const int drawing = m_prescriptionNotes ? 1 : 0;
        return drugCount() == 0 ? drawing : 1 + drugCount() + drawing;
    }
    default:
        return 0;
    }
}

// Drawing rows take the note height stored in their part of the hand-off, or 0 when that part is
// missing.
qreal CaseSheetRows::heightForRow(const IndexPath &indexPath) const {
    const auto noteHeight = [](const auto &part, auto member) -> qreal {
        return part ? (*part).*member : 0;
    };
    if (!m_data) {
        return Auto;
    }
    switch (indexPath.section) {
    case SymptomsSection: {
        const bool chips = m_symptoms && !m_symptoms->empty();
        if (chips && indexPath.row == 0) {
            return Auto;
        }
        return noteHeight(m_data->symptoms(), &caseSheetSymptoms::symptomNoteHeight);
    }
    case ExaminationSection:
        return noteHeight(m_data->examination(), &caseSheetExamination::examinationNoteHeight);
    case DiagnosisSection:
        return noteHeight(m_data->diagnosis(), &caseSheetDiagnosis::diagnosisNoteHeight);
    case PrescriptionSection:
        // Rows 0 to drugCount are the title and drug rows; any row past them is the notes drawing.
        if (drugCount() > 0 && indexPath.row <= drugCount()) {
            return Auto;
        }
        return noteHeight(m_data->prescription(), &caseSheetPrescription::prescriptionNoteHeight);
    default:
        return Auto;
    }
}

// The symptom notes shrink to 0.8 only when they are row 0, that is when no chips row comes before
// them; every other row keeps 1.0.
qreal CaseSheetRows::drawingScale(const IndexPath &indexPath) const {
    const bool emptyList = !m_symptoms || m_symptoms->empty();
    return indexPath.section == SymptomsSection && indexPath.row == 0 && emptyList ? 0.8 : 1.0;
}

// A missing part gives an empty list, and a chip without a name gets an empty string, so there is
// one entry per item.
QStringList CaseSheetRows::chipNames(int collectionTag) const {
    QStringList names;
    if (!m_data) {
        return names;
    }
    if (collectionTag == 1) {
        if (m_data->symptoms()) {
            for (const Symptom &symptom : m_data->symptoms()->symptoms) {
                names.append(symptom.name.value_or(QString()));
            }
        }
    } else if (m_data->diagnosis()) {
        for (const Diagnosis &diagnosis : m_data->diagnosis()->diagnosis) {
            names.append(diagnosis.diagnosisName.value_or(QString()));
        }
    }
    return names;
}

bool CaseSheetRows::isDrugRow(const IndexPath &indexPath) const {
    return indexPath.section == PrescriptionSection && indexPath.row >= 1 &&
           indexPath.row <= drugCount();
}

// Valid only where isDrugRow holds: row n reads index n - 1, because row 0 is the title. A null
// drug is shown as a Drug with both fields empty.
void CaseSheetRows::configureDrugRow(prescriptionCell &cell, const IndexPath &indexPath) const {
    const DrugRef &drug = (*m_prescription)[indexPath.row - 1];
    vendara::configureDrugRow(cell, drug ? *drug : Drug(std::nullopt, std::nullopt), indexPath.row);
}

QWidget *CaseSheetRows::makeRow(const IndexPath &indexPath) const {
    const auto drawingRow = [&](const std::optional<Drawing> &drawing) {
        const qreal scale = drawingScale(indexPath);
        std::optional<Drawing> shown = drawing;
        // The drawing itself is scaled, so a 0.8 scale shrinks the strokes while the row keeps the
        // height heightForRow gives it.
        if (shown && scale != 1.0) {
            shown = shown->transformed(QTransform::fromScale(scale, scale));
        }
        const qreal height = heightForRow(indexPath);
        return makeDrawingRow(shown, height < 0 ? 0 : height);
    };
    switch (indexPath.section) {
    case PatientDetailsSection: {
        auto *cell = new PatientDetailCell;
        cell->configure(m_data ? m_data->patientDetails.get() : nullptr);
        return cell;
    }
    case SymptomsSection:
        if (m_symptoms && !m_symptoms->empty() && indexPath.row == 0) {
            return new CaseSheetChipsRow(chipNames(1));
        }
        return drawingRow(m_symptomNotes);
    case ExaminationSection:
        return drawingRow(m_data && m_data->examination() ? m_data->examination()->examinationNote
                                                          : std::nullopt);
    case DiagnosisSection:
        return drawingRow(m_diagnosisNotes);
    case PrescriptionSection: {
        if (drugCount() > 0 && indexPath.row == 0) {
            auto *cell = new prescriptionCell;
            cell->configureTitleRow();
            return cell;
        }
        if (isDrugRow(indexPath)) {
            auto *cell = new prescriptionCell;
            configureDrugRow(*cell, indexPath);
            return cell;
        }
        return drawingRow(m_prescriptionNotes);
    }
    // Any other section, SignatureSection included, gets the signature view.
    default:
        return makeSignatureView();
    }
}

QWidget *CaseSheetRows::makeSectionHeader(int section, QWidget *parent) {
    auto *header = new QLabel(parent);
    header->setObjectName(QStringLiteral("header"));
    // A section outside the range gets an empty title instead of reading past SectionTitles.
    header->setText(section >= 0 && section < CaseSheetSectionCount
                        ? QLatin1String(SectionTitles[section])
                        : QString());
    header->setContentsMargins(16, 0, 16, 0);
    header->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont font = header->font();
    font.setPixelSize(18);
    font.setBold(true);
    header->setFont(font);
    header->setAutoFillBackground(true);
    QPalette palette = header->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Theme::tintDark());
    header->setPalette(palette);
    return header;
}

// The height is fixed at CaseSheetPrint::FooterHeight, the same value heightForFooter reserves, so
// the widget fills its slot.
QWidget *CaseSheetRows::makeSectionFooter(int width, QWidget *parent) {
    auto *footer = new SectionFooter(parent);
    footer->resize(width, int(CaseSheetPrint::FooterHeight));
    return footer;
}

} // namespace vendara
