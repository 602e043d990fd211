#pragma once

#include "model/CloudAppointmentData.h"
#include "model/TimelineRecords.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/TableView.h"
#include "timeline/CaseSheetViewer.h"
#include "timeline/FloatingAddButton.h"
#include "timeline/PatientHistory.h"
#include "timeline/TimelinePage.h"
#include "timeline/TimelinePageSource.h"
#include "timeline/TimelineRules.h"
#include "timeline/timeLineProgressNoteDelegae.h"
#include "views/AppointmentReceiver.h"
#include "views/ClosureTableSource.h"

#include <QPointer>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QAbstractButton;
class QPropertyAnimation;
class QPushButton;

namespace vendara {

class ProgressNoteArchive;

// One patient's history in eight pages chosen from a strip of titles, with a floating add
// button whose menu writes a new progress note.
class TimeLineViewController : public ViewController,
                               public CollectionViewDataSource,
                               public CollectionViewDelegate,
                               public AppointmentReceiver,
                               public timeLineProgressNoteDelegae {
    Q_OBJECT
    Q_PROPERTY(int titleSelectorLeading READ titleSelectorLeading WRITE setTitleSelectorLeading)
public:
    static constexpr int PageCount = TimelinePageCount;
    // The file grid's title in the strip.
    static constexpr int FileGridPage = int(TimelinePage::Files);

    // `archive` keeps the notes written here (none: they live as long as the screen);
    // `doctor` is who signs them; `fingerDrawing` whether a finger writes on a new note.
    explicit TimeLineViewController(ProgressNoteArchive *archive = nullptr, QString doctor = {},
                                    bool fingerDrawing = false, QWidget *parent = nullptr);
    ~TimeLineViewController() override;

    // The appointment whose patient the timeline shows; its stored notes join the case history.
    void setAppointment(const CloudAppointmentData &appointment) override;
    const std::optional<CloudAppointmentData> &appointment() const { return m_appointment; }

    TimelinePage selectedPage = TimelinePage::CaseHistory;
    std::vector<caseHistoryObjetRef> caseHistoryArray;
    std::optional<std::map<QString, std::vector<prescriptionObject>>> prescriptionArray;
    QStringList prescriptionKeys{QString()};
    const std::vector<prescriptionObject> prescriptionDatas;
    const std::vector<labRequests> labRequestArray;
    std::optional<std::map<QString, std::vector<timelineTreatmentObject>>> estimationArray;
    QStringList estimationKeys{QString()};
    const std::vector<timelineTreatmentObject> estimationDatas;
    std::optional<std::map<QString, std::vector<timelineExerciseObject>>> exerciseArray;
    QStringList exerciseKeys{QString()};
    const std::vector<timelineExerciseObject> exerciseDatas;
    const std::vector<timeLineBillHistoryObject> billHistoryArray;
    const std::vector<timeLineFileObject> filesArray;
    const std::vector<appointmentHistoryObject> appoitmentHistoryArray;
    // The patient's own visits and filed case sheets from the store, newest first; they show
    // before the samples on the appointment history and file pages.
    std::vector<appointmentHistoryObject> storeVisits;
    std::vector<FiledCaseSheet> caseSheetFiles;
    // Opens a filed case sheet tapped in the file grid; none: the sheets show but do not open.
    void setCaseSheetViewer(CaseSheetViewer *viewer) { m_caseSheetViewer = viewer; }

    CollectionView *titleCollectionView;
    QWidget *titleSelector;
    TableView *pageTableView;
    CollectionView *fileCollectionView;
    QString progressNoteType = QStringLiteral("view");
    FloatingAddButton *floatingAddButton() const { return m_floatingAddButton; }
    TableView *floatingTableView;
    QWidget *bluredBackgroundView() const { return m_bluredBackgroundView; }
    QPushButton *backButton;

    int titleSelectorLeading() const { return m_titleSelectorLeading; }
    void setTitleSelectorLeading(int x);
    // Whether the add menu is open (the dimming layer is on screen).
    bool isMenuOpen() const;
    // The view the add button floats on.
    QWidget *floatingHost() const;

    // Actions.
    void back();
    void addTimelineObject();
    void viewProgressNote(QAbstractButton *sender);
    void addProgressNote(const QImage &picture) override;
    void prepare(const StoryboardSegue &segue, QObject *sender) override;
    // What a tap on the page's title in the strip does.
    void selectPage(TimelinePage page);

    // The title strip and the file grid.
    int numberOfItemsInSection(CollectionView &view, int section) override;
    CollectionViewCell *cellForItem(CollectionView &view, const ItemIndexPath &indexPath) override;
    void didSelectItem(CollectionView &view, const ItemIndexPath &indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void regroup();
    void followSelectedTitle(bool animated);
    void layoutViews();
    void createAddButton();
    void placeMenu();
    void openMenu();
    void closeMenu();
    void rotateButton(qreal degrees);
    void chooseFromMenu(int row);
    void loadStoredNotes();
    void showStoredNotes(const std::vector<caseHistoryObjetRef> &stored);
    void showHistory(const PatientHistory &history);

    TimelinePageSource m_pageSource;
    ClosureTableSource m_menu;
    ProgressNoteArchive *m_archive;
    QPointer<CaseSheetViewer> m_caseSheetViewer;
    QString m_doctor;
    bool m_fingerDrawing;
    std::optional<CloudAppointmentData> m_appointment;
    size_t m_sampleCount = 0;
    QPointer<FloatingAddButton> m_floatingAddButton;
    QPointer<QWidget> m_bluredBackgroundView;
    QPropertyAnimation *m_selectorAnimation;
    QPropertyAnimation *m_rotation = nullptr;
    int m_titleSelectorLeading = 0;
};

} // namespace vendara
