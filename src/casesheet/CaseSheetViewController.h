#pragma once

#include "casesheet/CaseSheetCells.h"
#include "casesheet/CaseSheetPdf.h"
#include "casesheet/CaseSheetRows.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/print/PrintController.h"
#include "platform/ui/print/PrintOptionsViewController.h"
#include "views/CaseSheetReceiver.h"

#include <QByteArray>
#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

class QPushButton;

namespace vendara {

class DocumentStore;
class FileStore;

// The last screen of a consultation: the case sheet in six sections (patient, symptoms,
// examination, diagnosis, prescription, signature). From here the doctor files it (done) or
// prints it.
class CaseSheetViewController : public ViewController,
                                public CaseSheetReceiver,
                                public TableViewDataSource,
                                public PrintControllerDelegate {
    Q_OBJECT
public:
    CaseSheetViewController(DocumentStore &dataBase, FileStore &caseSheetFolder,
                            CaseSheetLetterhead letterhead, QWidget *parent = nullptr);
    ~CaseSheetViewController() override;

    void setCaseSheetData(const CaseSheetModalRef &caseSheetData) override;
    void setConsultationFiled(std::function<void()> filed) override {
        m_consultationFiled = std::move(filed);
    }

    // The hand-off, and the copies taken from it at load.
    CaseSheetModalRef caseSheetData;
    caseSheetPatientDetailsRef patientDetails;
    std::optional<std::vector<Symptom>> symptomsArray;
    std::optional<Drawing> symptomNotes;
    std::optional<Drawing> diagnosisNotes;
    std::optional<std::vector<DrugRef>> prescriptionArray;
    std::optional<Drawing> prescriptionNotes;

    DocumentStore &dataBase;
    FileStore &caseSheetFolder;
    std::optional<QByteArray> pdfData;
    std::optional<QByteArray> uploadPdfData;
    static constexpr qreal margin = 12.0;

    TableView *caseSheetTableView() const { return m_table; }
    QPushButton *backButton() const { return m_back; }
    QPushButton *doneButton() const { return m_done; }
    QPushButton *printButton() const { return m_print; }
    // The table's side insets: 0 on screen, `margin` while in its print layout.
    int tableViewLeading() const { return m_inset; }
    int tableViewTrailing() const { return m_inset; }

    // Table rules.
    int numberOfSections() override { return CaseSheetSectionCount; }
    int numberOfRows(int section) override;
    QWidget *cellForRow(const IndexPath &indexPath) override;
    qreal heightForRow(const IndexPath &indexPath) override;
    qreal heightForHeader(int section) override;
    qreal heightForFooter(int section) override;
    QWidget *viewForHeader(int section) override;
    QWidget *viewForFooter(int section) override;
    // The section's header row ("header"): its title.
    QWidget *makeSectionHeader(int section, QWidget *parent = nullptr);
    // 12 high, a grey rule 4 high at y 8.
    QWidget *makeSectionFooter(int width, QWidget *parent = nullptr);
    // Chips of a collection: tag 1 lists the symptoms, any other tag the diagnoses.
    QStringList chipNames(int collectionTag) const;
    // The scale a section's drawing row shows its drawing at.
    qreal drawingScale(const IndexPath &indexPath) const;

    // Actions.
    void back();
    void done();
    void printCaseSheet();

    // The documents (kept in pdfData and uploadPdfData).
    void createPaginatedPdf();
    void createUploadPdf();
    void restoreLayout();

    void printControllerWillStartJob(PrintController *) override;
    void printControllerDidFinishJob(PrintController *) override;
    void printControllerWillDismissPrinterOptions(PrintController *) override;

protected:
    void viewDidLoad() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    enum class UploadForm { ReturnHome, Print };
    void uploadCaseSheet(UploadForm form);
    void setTableInset(int inset);
    QString appointmentId() const;
    // The page of the printed documents: the screen's size.
    QSizeF printedScreenSize() const;

    CaseSheetLetterhead m_letterhead;
    std::function<void()> m_consultationFiled;
    TableView *m_table = nullptr;
    QWidget *m_bar = nullptr;
    QPushButton *m_back = nullptr;
    QPushButton *m_done = nullptr;
    QPushButton *m_print = nullptr;
    int m_inset = 0;
    // The rows, worked out from the hand-off when the screen loads.
    std::unique_ptr<CaseSheetRows> m_rows;
};

} // namespace vendara
