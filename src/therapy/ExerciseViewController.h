#pragma once

#include "model/SampleFile.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/lists/CollectionView.h"
#include "therapy/ExercisePlanPrinter.h"
#include "therapy/ExerciseSelectionDelegate.h"
#include "therapy/TherapyAppointment.h"
#include "views/AppointmentReceiver.h"
#include "views/ClosureTableSource.h"

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;

namespace vendara {

class DocumentStore;
class TableView;

// The exercise plan: the chosen exercises, and a paging banner with the pictures of the one
// selected. Exercises are chosen in the chooser; the menu leads to the props and prints the
// plan; "Done" ends the workflow. Opened for an appointment, it starts from the plan kept on
// it and keeps the plan there on Done.
class ExerciseViewController : public ViewController,
                               public ExerciseSelectionDelegate,
                               public AppointmentReceiver,
                               public CollectionViewDataSource,
                               public CollectionViewDelegate {
    Q_OBJECT
public:
    explicit ExerciseViewController(DocumentStore *store = nullptr,
                                    QString sampleFolder = SampleFile::resourceFolder(),
                                    QWidget *parent = nullptr);

    std::optional<std::vector<exerciseObjectRef>> allExercises;
    std::vector<exerciseObjectRef> selectedExercisesArray;
    exerciseObjectRef selectedExercise; // none: nullptr

    TableView *exerciseTableView() const { return m_table; }
    CollectionView *selectedExerciseBannerCV() const { return m_banner; }
    QWidget *menuView() const { return m_menu; }
    bool isHideMenuGestureEnabled() const;
    QPushButton *backButton() const { return m_backButton; }
    QPushButton *addButton() const { return m_addButton; }
    QPushButton *menuButton() const { return m_menuButton; }
    QPushButton *doneButton() const { return m_doneButton; }
    QPushButton *previousButton() const { return m_previousButton; }
    QPushButton *nextButton() const { return m_nextButton; }
    QPushButton *propsButton() const { return m_propsButton; }
    QPushButton *printButton() const { return m_printButton; }

    void setAppointment(const CloudAppointmentData &appointment) override;
    void setTherapyAppointment(const TherapyAppointment &appointment);
    const std::optional<TherapyAppointment> &appointment() const { return m_appointment; }

    // Where "Print plan" files the handout and what letterhead it carries; without it the
    // handout is printed only.
    void setPlanPrinting(ExercisePlanPrinter::Services services);
    ExercisePlanPrinter *planPrinter() const { return m_printer; }

    void printPlan();
    void showMenu();
    void hideMenu();
    void goToProps();
    void openChooser();
    void navigateBanner(QObject *sender);
    void back();
    void done();

    void exercisesChosen(const std::vector<exerciseObjectRef> &exercises) override;
    void prepare(const StoryboardSegue &segue, QObject *sender) override;

    int numberOfItemsInSection(CollectionView &, int section) override;
    CollectionViewCell *cellForItem(CollectionView &, const ItemIndexPath &indexPath) override;
    void didSelectItem(CollectionView &, const ItemIndexPath &) override {}

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *planCell(int row);
    void showExercise(int row);
    void reloadBanner();
    void updateBannerCaption();
    void startFromStored();
    void layoutContent();

    DocumentStore *m_store;
    QString m_sampleFolder;
    std::optional<TherapyAppointment> m_appointment;
    TableView *m_table;
    CollectionView *m_banner;
    QWidget *m_bannerCard;
    QLabel *m_exerciseTitle;
    QLabel *m_pageLabel;
    QLabel *m_emptyPlan;
    QLabel *m_emptyBanner;
    QPushButton *m_previousButton;
    QPushButton *m_nextButton;
    QWidget *m_menuShield; // closes the menu on a tap beside it
    QWidget *m_menu;
    QPushButton *m_propsButton;
    QPushButton *m_printButton;
    QPushButton *m_backButton;
    QPushButton *m_addButton;
    QPushButton *m_menuButton;
    QPushButton *m_doneButton;
    QWidget *m_barButtons;
    ClosureTableSource m_rows;
    ExercisePlanPrinter *m_printer;
};

} // namespace vendara
