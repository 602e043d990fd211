#pragma once

#include "casesheet/CaseSheetCells.h"
#include "casesheet/CaseSheetPagination.h"
#include "platform/ui/lists/TableView.h"

#include <optional>
#include <vector>

class QWidget;

namespace vendara {

// The case sheet's rows worked out from its data: how many each section has, how high they
// are and the widgets that show them. The screen's table and the printed documents both take
// their rows from here, so the paper shows what the screen shows.
class CaseSheetRows {
public:
    static constexpr int HeaderHeight = 36;

    explicit CaseSheetRows(const CaseSheetModalRef &data);

    const CaseSheetModalRef &data() const { return m_data; }

    int numberOfRows(int section) const;
    // A fixed height, or TableViewDataSource::AutomaticDimension for a row that sizes itself.
    qreal heightForRow(const IndexPath &indexPath) const;
    // The scale a section's drawing row shows its drawing at.
    qreal drawingScale(const IndexPath &indexPath) const;
    // Chips of a collection: tag 1 lists the symptoms, any other tag the diagnoses.
    QStringList chipNames(int collectionTag) const;
    // A new row widget, configured for `indexPath`.
    QWidget *makeRow(const IndexPath &indexPath) const;
    // The drug rows share one kind of widget: `cell`, made for any of them, is configured for
    // `indexPath` instead of a new one being made.
    bool isDrugRow(const IndexPath &indexPath) const;
    void configureDrugRow(prescriptionCell &cell, const IndexPath &indexPath) const;

    // The section's header row ("header"): its title.
    static QWidget *makeSectionHeader(int section, QWidget *parent = nullptr);
    // 12 high, a grey rule 4 high at y 8.
    static QWidget *makeSectionFooter(int width, QWidget *parent = nullptr);

private:
    int drugCount() const { return m_prescription ? int(m_prescription->size()) : 0; }

    CaseSheetModalRef m_data;
    std::optional<std::vector<Symptom>> m_symptoms;
    std::optional<Drawing> m_symptomNotes;
    std::optional<Drawing> m_diagnosisNotes;
    std::optional<std::vector<DrugRef>> m_prescription;
    std::optional<Drawing> m_prescriptionNotes;
};

} // namespace vendara
