/*
 * The patient timeline screen. A horizontal strip of page titles sits over either a table (most
 * pages) or a file grid (the Files page), and an animated bar follows the selected title. A
 * floating add button and its menu live on the tab bar or navigation controller while the screen
 * shows. A note written on ProgressNoteViewController comes back through addProgressNote, is added
 * as a case-history row at once, and is passed to the shared ProgressNoteArchive. On load, the
 * archive's stored and waiting notes, and the patient's history, are merged into the sample data
 * from TimelineSamples.
 */
#include "timeline/TimeLineViewController.h"

#include "platform/base/Console.h"
#include "platform/ui/Assets.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SegueSender.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Theme.h"
#include "platform/ui/ViewTag.h"
#include "timeline/AddMenuRow.h"
#include "timeline/CaseHistoryRows.h"
#include "timeline/CaseSheetViewer.h"
#include "timeline/DimmingLayer.h"
#include "timeline/FileCell.h"
#include "timeline/FloatingAddButton.h"
#include "timeline/ProgressNoteArchive.h"
#include "timeline/ProgressNoteViewController.h"
#include "timeline/TimelineCells.h"
#include "timeline/TimelineSamples.h"
#include "timeline/TitleCell.h"
#include "timeline/TitleStripLayout.h"

#include <QEasingCurve>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollBar>
#include <QTimeZone>

#include <cmath>

namespace vendara {

namespace {

// The strip's height, the selector bar's thickness, and the add menu's fixed size.
constexpr int StripHeight = 56;
constexpr int SelectorHeight = 3;
constexpr QSize MenuSize(280, 128);

// The title strip's layout calls this for each item's width; the item index is read as a
// TimelinePage.
qreal titleWidth(int item) {
    return TitleCell::widthFor(timelinePageTitle(TimelinePage(item)));
}

} // namespace

// m_sampleCount records how many sample case-history rows there are, for the later merge with
// stored notes; floatingTableView has no parent so it can be moved to the host and is deleted by
// hand.
TimeLineViewController::TimeLineViewController(ProgressNoteArchive *archive, QString doctor,
                                               bool fingerDrawing, QWidget *parent)
    : ViewController(parent)
    , caseHistoryArray(TimelineSamples::caseHistory())
    , prescriptionDatas(TimelineSamples::prescriptions())
    , labRequestArray(TimelineSamples::labRequestList())
    , estimationDatas(TimelineSamples::estimates())
    , exerciseDatas(TimelineSamples::exercises())
    , billHistoryArray(TimelineSamples::bills())
    , filesArray(TimelineSamples::files())
    , appoitmentHistoryArray(TimelineSamples::appointmentHistory())
    , titleCollectionView(new CollectionView(std::make_unique<TitleStripLayout>(titleWidth), this))
    , titleSelector(new QWidget(this))
    , pageTableView(new TableView(TableView::Style::Plain, this))
    , fileCollectionView(new CollectionView(std::make_unique<CollectionViewFlowLayout>(), this))
    , floatingTableView(new TableView(TableView::Style::Plain))
    , backButton(new QPushButton(QStringLiteral("‹ Back"), this))
    , m_pageSource(*this)
    , m_archive(archive)
    , m_doctor(std::move(doctor))
    , m_fingerDrawing(fingerDrawing)
    , m_sampleCount(caseHistoryArray.size())
    , m_selectorAnimation(new QPropertyAnimation(this, "titleSelectorLeading", this)) {
    setObjectName(QStringLiteral("TimeLineViewController"));
    setTitle(QStringLiteral("Patient Timeline"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);

    backButton->setFlat(true);
    backButton->setCursor(Qt::PointingHandCursor);
    backButton->setFocusPolicy(Qt::NoFocus);
    backButton->setFont(Theme::font(17));
    palette = backButton->palette();
    palette.setColor(QPalette::ButtonText, Theme::tint());
    backButton->setPalette(palette);
    navigationItem().setHidesBackButton(true);
    navigationItem().setLeftBarButtonItem(backButton);
    connect(backButton, &QPushButton::clicked, this, &TimeLineViewController::back);

    titleCollectionView->setBackgroundColor(Theme::barBackground());
    titleCollectionView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    titleCollectionView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Each title has its own cell identifier, so a reused cell already has the right text.
    for (int item = 0; item < PageCount; ++item) {
        const QString title = timelinePageTitle(TimelinePage(item));
        titleCollectionView->registerCell(QStringLiteral("item%1").arg(item),
                                          [title] { return new TitleCell(title); });
    }
    titleCollectionView->setDataSource(this);
    titleCollectionView->setDelegate(this);
    titleSelector->setAutoFillBackground(true);
    palette = titleSelector->palette();
    palette.setColor(QPalette::Window, Theme::tint());
    titleSelector->setPalette(palette);
    m_selectorAnimation->setDuration(700);
    m_selectorAnimation->setEasingCurve(QEasingCurve::OutCubic);

    // The cast matches the CollectionViewFlowLayout given to fileCollectionView in the initializer
    // list.
    auto *grid =
        static_cast<CollectionViewFlowLayout *>(fileCollectionView->collectionViewLayout());
    grid->itemSize = QSizeF(220, 270);
    grid->minimumInteritemSpacing = 24;
    grid->minimumLineSpacing = 24;
    grid->sectionInset = QMarginsF(TimelineRowInset, 24, TimelineRowTrailing, 24);
    fileCollectionView->registerCell(QStringLiteral("fileItem"), [] { return new FileCell; });
    fileCollectionView->setBackgroundColor(Qt::white);
    fileCollectionView->setDataSource(this);
    fileCollectionView->setDelegate(this);
    fileCollectionView->hide();

    pageTableView->setRowBackground(Qt::white);
    floatingTableView->setSeparatorsVisible(true);
    floatingTableView->setRowBackground(Qt::white);
    m_menu.rowHeight = AddMenuRow::Height;
    m_menu.rowCount = [] { return AddMenuRow::Rows; };
    // Each menu row is built fresh with a fade-in; a tap goes to chooseFromMenu.
    m_menu.rowCell = [](int row) {
        auto *cell = new AddMenuRow(AddMenuRow::entryAt(row));
        cell->fadeIn();
        return cell;
    };
    m_menu.selected = [this](int row) { chooseFromMenu(row); };
    m_menu.attach(floatingTableView);
    floatingTableView->setFrameShape(QFrame::NoFrame);
    floatingTableView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    floatingTableView->resize(MenuSize);
    floatingTableView->hide();
}

// delete on a null QPointer does nothing, so parts never created or already deleted are skipped;
// the menu is deleted here because it may be a child of the host.
TimeLineViewController::~TimeLineViewController() {
    // The button, the menu and the dimming layer may sit on another screen's view.
    delete m_floatingAddButton.data();
    delete m_bluredBackgroundView.data();
    delete floatingTableView;
}

void TimeLineViewController::setAppointment(const CloudAppointmentData &appointment) {
    m_appointment = appointment;
    // First and last names are joined and trimmed, so a patient with only a last name gets no
    // leading space; an empty result keeps the default title.
    const QString name = QStringList{appointment.patientFirstName.value_or(QString()),
                                     appointment.patientLastName.value_or(QString())}
                             .join(QLatin1Char(' '))
                             .trimmed();
    if (!name.isEmpty()) {
        setTitle(name);
    }
}

// Loading and appearing

void TimeLineViewController::viewDidLoad() {
    // No swipe-back: the strip and the pages take sideways swipes.
    titleCollectionView->reloadData();
    // The page table is fed by m_pageSource rather than by the controller.
    pageTableView->setDataSource(&m_pageSource);
    pageTableView->setDelegate(&m_pageSource);
    pageTableView->setTableFooterView(new QWidget);
    layoutViews();
    pageTableView->reloadData();
    // Scrolling the strip moves the bar with its title, without animation.
    connect(titleCollectionView->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { followSelectedTitle(false); });
    createAddButton();
    // This needs setAppointment to have run already; otherwise loadStoredNotes returns early.
    loadStoredNotes();
}

void TimeLineViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    createAddButton();
    if (QWidget *host = floatingHost()) {
        m_floatingAddButton->setParent(host);
        // The button sits 90 px from the host's right edge and 130 px from its bottom, raised
        // above the host's other children.
        m_floatingAddButton->move(host->width() - 90, host->height() - 130);
        m_floatingAddButton->show();
        m_floatingAddButton->raise();
    }
    followSelectedTitle(false);
}

void TimeLineViewController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    if (isMenuOpen()) {
        closeMenu();
    }
    if (m_floatingAddButton) {
        m_floatingAddButton->hide();
        // Moving the button back under this screen keeps it off the next screen's host.
        m_floatingAddButton->setParent(this);
    }
}

// Prefers the tab bar, then the navigation controller, then this screen itself; const_cast is
// needed only because the method is const.
QWidget *TimeLineViewController::floatingHost() const {
    if (TabBarController *tabs = tabBarController()) {
        return tabs;
    }
    if (NavigationController *navigation = navigationController()) {
        return navigation;
    }
    return const_cast<TimeLineViewController *>(this);
}

void TimeLineViewController::resizeEvent(QResizeEvent *event) {
    ViewController::resizeEvent(event);
    layoutViews();
}

void TimeLineViewController::layoutViews() {
    titleCollectionView->setGeometry(0, 0, width(), StripHeight);
    // The height is clamped at 0 for windows shorter than the strip; the file grid shares the
    // table's frame because only one of them shows.
    pageTableView->setGeometry(0, StripHeight, width(), std::max(0, height() - StripHeight));
    fileCollectionView->setGeometry(pageTableView->geometry());
    titleSelector->raise();
    followSelectedTitle(false);
    // The button is moved only while it sits on the host, that is, while the screen is shown.
    if (m_floatingAddButton && m_floatingAddButton->parentWidget() == floatingHost()) {
        QWidget *host = floatingHost();
        m_floatingAddButton->move(host->width() - 90, host->height() - 130);
    }
}

void TimeLineViewController::back() {
    if (NavigationController *navigation = navigationController()) {
        navigation->popViewController(true);
    }
}

// The title strip

int TimeLineViewController::numberOfItemsInSection(CollectionView &view, int) {
    // The file grid lists the patient's case sheets first, then the sample files.
    return &view == titleCollectionView ? PageCount
                                        : int(caseSheetFiles.size() + filesArray.size());
}

CollectionViewCell *TimeLineViewController::cellForItem(CollectionView &view,
                                                        const ItemIndexPath &indexPath) {
    if (&view == titleCollectionView) {
        auto *cell = static_cast<TitleCell *>(
            view.dequeueReusableCell(QStringLiteral("item%1").arg(indexPath.item), indexPath));
        cell->setSelected(indexPath.item == int(selectedPage));
        return cell;
    }
    auto *cell =
        static_cast<FileCell *>(view.dequeueReusableCell(QStringLiteral("fileItem"), indexPath));
    if (indexPath.item < int(caseSheetFiles.size())) {
        const FiledCaseSheet &sheet = caseSheetFiles[size_t(indexPath.item)];
        static_cast<ImageView *>(viewWithTag(cell, 1))
            ->setImage(Assets::image(QStringLiteral("caseSheetFile"), QStringLiteral("report1")));
        cell->name->setText(sheet.title(QTimeZone::systemTimeZone()));
        cell->setCursor(Qt::PointingHandCursor);
        return cell;
    }
    // Cells are reused, so a cell that last showed a case sheet loses its pointing cursor here.
    cell->unsetCursor();
    // Sample files come after the case sheets: with 2 sheets, item 3 shows filesArray[1].
    const timeLineFileObject &file = filesArray[size_t(indexPath.item - caseSheetFiles.size())];
    // The file URL string is used as the asset name, with "report1" as the fallback, and the label
    // prefers fileId.
    const QString name = file.fileUrlString.value_or(QStringLiteral("report1"));
    static_cast<ImageView *>(viewWithTag(cell, 1))
        ->setImage(Assets::image(name, QStringLiteral("report1")));
    cell->name->setText(file.fileId.value_or(name));
    return cell;
}

void TimeLineViewController::didSelectItem(CollectionView &view, const ItemIndexPath &indexPath) {
    if (&view == titleCollectionView) {
        if (indexPath.item >= 0 && indexPath.item < PageCount) {
            selectPage(TimelinePage(indexPath.item));
        }
        return;
    }
    // A filed case sheet opens in the PDF viewer; the sample pictures have nothing to open.
    if (indexPath.item < int(caseSheetFiles.size()) && m_caseSheetViewer) {
        m_caseSheetViewer->open(caseSheetFiles[size_t(indexPath.item)]);
    }
}

// Selection, visibility and regrouping happen before the strip scroll, the bar move and the
// reload, so the reload reads the grouped data of the new page.
void TimeLineViewController::selectPage(TimelinePage page) {
    selectedPage = page;
    for (CollectionViewCell *cell : titleCollectionView->visibleCells()) {
        static_cast<TitleCell *>(cell)->setSelected(cell->indexPath().item == int(page));
    }
    pageTableView->setVisible(page != TimelinePage::Files);
    fileCollectionView->setVisible(page == TimelinePage::Files);
    if (page == TimelinePage::Files) {
        fileCollectionView->reloadData();
    }
    regroup();
    // A title partly off the strip scrolls fully into view; the bar follows the scroll.
    if (const auto *attributes =
            titleCollectionView->collectionViewLayout()->layoutAttributesForItemAtIndexPath(
                {0, int(page)})) {
        const qreal left = titleCollectionView->contentOffset().x();
        const qreal visible = titleCollectionView->viewport()->width();
        // A title cut off on the left scrolls to 16 px before it: with frame left 500 and offset
        // 520, the new offset is 484.
        if (attributes->frame.left() < left) {
            titleCollectionView->setContentOffset(QPointF(attributes->frame.left() - 16, 0));
        } else if (attributes->frame.right() > left + visible) {
            titleCollectionView->setContentOffset(
                QPointF(attributes->frame.right() + 16 - visible, 0));
        }
    }
    followSelectedTitle(true);
    pageTableView->setSeparatorsVisible(
        page == TimelinePage::CaseHistory || page == TimelinePage::LabRequests ||
        page == TimelinePage::Exercises || page == TimelinePage::AppointmentHistory);
    pageTableView->reloadData();
}

// Only these three pages are regrouped by date; every other page reads its array directly.
void TimeLineViewController::regroup() {
    switch (selectedPage) {
    case TimelinePage::Prescriptions: {
        auto groups = groupByDate(prescriptionDatas);
        prescriptionArray = std::move(groups.byDate);
        prescriptionKeys = groups.keys;
        break;
    }
    case TimelinePage::Estimates: {
        auto groups = groupByDate(estimationDatas);
        estimationArray = std::move(groups.byDate);
        estimationKeys = groups.keys;
        break;
    }
    case TimelinePage::Exercises: {
        auto groups = groupByDate(exerciseDatas);
        exerciseArray = std::move(groups.byDate);
        exerciseKeys = groups.keys;
        break;
    }
    default:
        break;
    }
}

void TimeLineViewController::setTitleSelectorLeading(int x) {
    m_titleSelectorLeading = x;
    const auto *attributes =
        titleCollectionView->collectionViewLayout()->layoutAttributesForItemAtIndexPath(
            {0, int(selectedPage)});
    // With no layout item for the page, the bar gets zero width.
    const int width = attributes ? int(attributes->frame.width()) : 0;
    // The bar's bottom lines up with the strip's bottom: for a strip spanning y 0 to 55, the bar
    // spans y 53 to 55.
    titleSelector->setGeometry(x, titleCollectionView->geometry().bottom() + 1 - SelectorHeight,
                               width, SelectorHeight);
}

void TimeLineViewController::followSelectedTitle(bool animated) {
    // Laying out first makes sure the attributes match the current strip.
    titleCollectionView->layoutIfNeeded();
    const auto *attributes =
        titleCollectionView->collectionViewLayout()->layoutAttributesForItemAtIndexPath(
            {0, int(selectedPage)});
    if (!attributes) {
        return;
    }
    // The title's frame in the strip's parent: content position minus the scroll position.
    const int x = int(std::lround(attributes->frame.x() - titleCollectionView->contentOffset().x() +
                                  titleCollectionView->x()));
    // Stopping first lets a new target replace a running slide; a hidden screen jumps straight to
    // the target.
    m_selectorAnimation->stop();
    if (animated && isVisible()) {
        m_selectorAnimation->setStartValue(m_titleSelectorLeading);
        m_selectorAnimation->setEndValue(x);
        m_selectorAnimation->start();
    } else {
        setTitleSelectorLeading(x);
    }
}

// The add button and its menu

void TimeLineViewController::createAddButton() {
    // Creation happens only once; viewDidLoad and viewWillAppear both call this.
    if (m_floatingAddButton) {
        return;
    }
    m_floatingAddButton = new FloatingAddButton(this);
    m_floatingAddButton->setObjectName(QStringLiteral("floatingAddButton"));
    m_floatingAddButton->resize(60, 60);
    m_floatingAddButton->hide();
    connect(m_floatingAddButton, &QAbstractButton::clicked, this,
            &TimeLineViewController::addTimelineObject);
    // The rotation animation belongs to the button, so it goes when the button goes.
    m_rotation = new QPropertyAnimation(m_floatingAddButton, "rotation", m_floatingAddButton);
    m_rotation->setDuration(300);
    // The dimming layer has no parent until openMenu places it on the host.
    if (!m_bluredBackgroundView) {
        // Taps on the dimmed screen close the menu, as the button does.
        QPointer<TimeLineViewController> self(this);
        m_bluredBackgroundView = new DimmingLayer([self] {
            if (self) {
                self->closeMenu();
            }
        });
        m_bluredBackgroundView->setObjectName(QStringLiteral("bluredBackgroundView"));
        m_bluredBackgroundView->hide();
    }
}

// The menu counts as open exactly when the dimming layer is visible.
bool TimeLineViewController::isMenuOpen() const {
    return m_bluredBackgroundView && m_bluredBackgroundView->isVisible();
}

void TimeLineViewController::placeMenu() {
    QWidget *host = floatingHost();
    const QRect button = m_floatingAddButton->geometry();
    floatingTableView->setParent(host);
    // The menu's bottom-right corner meets the button's top-right corner: x = button right + 1 -
    // 280, y = button top - 128.
    floatingTableView->setGeometry(button.right() + 1 - MenuSize.width(),
                                   button.top() - MenuSize.height(), MenuSize.width(),
                                   MenuSize.height());
}

void TimeLineViewController::addTimelineObject() {
    // The menu opens only on the case-history page; any other page just writes a line.
    if (selectedPage != TimelinePage::CaseHistory) {
        Console::line(QStringLiteral("don't have to present table"));
        return;
    }
    if (isMenuOpen()) {
        closeMenu();
    } else {
        openMenu();
    }
}

void TimeLineViewController::rotateButton(qreal degrees) {
    m_rotation->stop();
    m_rotation->setStartValue(m_floatingAddButton->rotation());
    m_rotation->setEndValue(degrees);
    m_rotation->start();
}

void TimeLineViewController::openMenu() {
    QWidget *host = floatingHost();
    rotateButton(45);
    m_bluredBackgroundView->setParent(host);
    m_bluredBackgroundView->setGeometry(host->rect());
    m_bluredBackgroundView->show();
    m_bluredBackgroundView->raise();
    placeMenu();
    floatingTableView->show();
    floatingTableView->raise();
    floatingTableView->reloadData();
    // The button is raised over the dimming layer and the menu, so tapping it again closes the
    // menu.
    m_floatingAddButton->raise();
}

void TimeLineViewController::chooseFromMenu(int row) {
    if (AddMenuRow::entryAt(row) == AddMenuRow::Entry::ProgressNote) {
        // The type is set before the segue, so prepare hands "new" to the note screen; the menu
        // closes first.
        progressNoteType = QStringLiteral("new");
        closeMenu();
        performSegue(QStringLiteral("progressNote"), this);
        Console::line(QStringLiteral("Add progress note"));
    } else {
        Console::line(QStringLiteral("Start fresh case sheet"));
    }
}

void TimeLineViewController::closeMenu() {
    // Before createAddButton there is no dimming layer, and so no menu to close.
    if (!m_bluredBackgroundView) {
        return;
    }
    rotateButton(0);
    floatingTableView->hide();
    m_bluredBackgroundView->hide();
}

// Progress notes

void TimeLineViewController::viewProgressNote(QAbstractButton *sender) {
    progressNoteType = QStringLiteral("view");
    // The row comes from the sender's "tag" property; a missing sender gives -1, which is
    // rejected.
    const int row = sender ? sender->property("tag").toInt() : -1;
    if (row < 0 || row >= int(caseHistoryArray.size())) {
        return;
    }
    const caseHistoryObjetRef entry = caseHistoryArray[size_t(row)];
    // A picture is downloaded only when the row has no picture in memory but does have a stored
    // name and an archive.
    if (!entry->progressNote && entry->progressNoteName && m_archive) {
        // A kept note: its picture comes from file storage first.
        QPointer<TimeLineViewController> self(this);
        m_archive->picture(*entry->progressNoteName, entry->progressNoteScale.value_or(1),
                           [self, entry](const QImage &picture, const QString *error) {
                               if (error) {
                                   Console::line(QStringLiteral("Error : ") + *error);
                                   return;
                               }
                               // The picture is cached on the row even if the screen is gone, so
                               // the next open skips the download.
                               entry->progressNote = picture;
                               if (!self) {
                                   return;
                               }
                               SegueSender<QImage> note(picture);
                               self->performSegue(QStringLiteral("progressNote"), &note);
                           });
        return;
    }
    // A row without a picture opens the note screen with a null image.
    SegueSender<QImage> note(entry->progressNote.value_or(QImage()));
    performSegue(QStringLiteral("progressNote"), &note);
}

void TimeLineViewController::prepare(const StoryboardSegue &segue, QObject *sender) {
    if (segue.identifier() != QLatin1String("progressNote")) {
        return;
    }
    auto *note = qobject_cast<ProgressNoteViewController *>(segue.destination());
    if (!note) {
        return;
    }
    // The note screen gets this controller for Save, the mode, the finger setting and, when
    // viewing, the picture carried by the sender.
    note->timelineController = this;
    note->pageType = progressNoteType;
    note->fingerDrawing = m_fingerDrawing;
    if (progressNoteType == QLatin1String("view")) {
        if (const QImage *picture = segueSenderValue<QImage>(sender)) {
            note->progressNote = *picture;
        }
    }
}

void TimeLineViewController::addProgressNote(const QImage &picture) {
    const QDateTime now = QDateTime::currentDateTime();
    // The same `now` is used for the row and for the archive's object name.
    const caseHistoryObjetRef entry = writtenNoteRow(
        picture, now, m_appointment ? m_appointment->region : std::optional<QString>());
    // The row is shown at once, whether or not the archive keeps it.
    caseHistoryArray.push_back(entry);
    if (selectedPage == TimelinePage::CaseHistory) {
        pageTableView->reloadData();
    }
    if (!m_archive) {
        return;
    }
    if (!m_appointment || !m_appointment->appointmentId) {
        Console::line(QStringLiteral("Error : the progress note has no appointment to be kept "
                                     "with; it shows until the timeline closes"));
        return;
    }
    m_archive->keep(*m_appointment->appointmentId, m_appointment->patientId.value_or(QString()),
                    m_doctor, picture, now, entry);
}

void TimeLineViewController::loadStoredNotes() {
    if (!m_archive || !m_appointment || !m_appointment->patientId ||
        m_appointment->patientId->isEmpty()) {
        return;
    }
    // Notes that could not be kept before go again now.
    m_archive->retry();
    const QString patient = *m_appointment->patientId;
    QPointer<TimeLineViewController> self(this);
    m_archive->historyOfPatient(
        patient, [self, patient](const PatientHistory *history, const QString *error) {
            if (!self) {
                return;
            }
            // An error is only logged: a null history still yields rows from the notes that are
            // waiting.
            if (error) {
                Console::line(QStringLiteral("Error : ") + *error);
            }
            if (history) {
                self->showHistory(*history);
            }
            const std::vector<caseHistoryObjetRef> stored =
                storedNoteRows(history ? history->progressNotes() : std::vector<KeptProgressNote>{},
                               self->m_archive->waitingNotesOf(patient));
            self->showStoredNotes(stored);
        });
}

void TimeLineViewController::showHistory(const PatientHistory &history) {
    // Visits are placed in the system time zone; only the view now showing is reloaded.
    storeVisits = history.visits(QTimeZone::systemTimeZone());
    caseSheetFiles = history.caseSheets();
    if (selectedPage == TimelinePage::AppointmentHistory) {
        pageTableView->reloadData();
    } else if (selectedPage == TimelinePage::Files) {
        fileCollectionView->reloadData();
    }
}

void TimeLineViewController::showStoredNotes(const std::vector<caseHistoryObjetRef> &stored) {
    // The case-history list is rebuilt from itself, the sample-row count and the stored rows.
    caseHistoryArray = withStoredNotes(caseHistoryArray, m_sampleCount, stored);
    if (selectedPage == TimelinePage::CaseHistory) {
        pageTableView->reloadData();
    }
}

} // namespace vendara
