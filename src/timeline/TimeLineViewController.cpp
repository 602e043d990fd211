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
#include "timeline/CaseSheetViewer.h"
#include "timeline/FloatingAddButton.h"
#include "timeline/ProgressNoteArchive.h"
#include "timeline/ProgressNoteViewController.h"
#include "timeline/TimelineCells.h"
#include "timeline/TimelineSamples.h"
#include "views/prescriptionCell.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollBar>
#include <QSequentialAnimationGroup>
#include <QTimeZone>
#include <QVBoxLayout>

#include <cmath>

namespace vendara {

namespace {

constexpr int StripHeight = 56;
constexpr int SelectorHeight = 3;
constexpr QSize MenuSize(280, 128);
constexpr int MenuRowHeight = 64;

const char *const PageTitles[TimeLineViewController::PageCount] = {
    "Case History", "Prescriptions", "Lab Requests", "Estimates",
    "Exercises",    "Bill History",  "Files",        "Appointment History"};

QFont titleFont() {
    return Theme::font(16, QFont::DemiBold);
}

qreal titleWidth(int item) {
    return QFontMetricsF(titleFont()).horizontalAdvance(QLatin1String(PageTitles[item])) + 48;
}

// The strip of titles: one row, left to right, scrolling sideways when it is wider than the
// screen.
class TitleStripLayout : public CollectionViewLayout {
public:
    void prepareLayout() override {
        m_attributes.clear();
        qreal x = 16;
        const int count =
            collectionView()->numberOfSections() ? collectionView()->numberOfItemsInSection(0) : 0;
        const qreal height = collectionView()->frame().height();
        for (int item = 0; item < count; ++item) {
            CollectionViewLayoutAttributes attributes(ItemIndexPath{0, item});
            attributes.frame = QRectF(x, 0, titleWidth(item), height);
            x += attributes.frame.width();
            m_attributes.push_back(attributes);
        }
        m_contentSize = QSizeF(x + 16, height);
    }
    QSizeF collectionViewContentSize() const override { return m_contentSize; }
    CollectionViewLayoutAttributes *
    layoutAttributesForItemAtIndexPath(const ItemIndexPath &indexPath) override {
        if (indexPath.section != 0 || indexPath.item < 0 ||
            indexPath.item >= int(m_attributes.size())) {
            return nullptr;
        }
        return &m_attributes[size_t(indexPath.item)];
    }
    std::vector<CollectionViewLayoutAttributes *>
    layoutAttributesForElementsInRect(const QRectF &rect) override {
        std::vector<CollectionViewLayoutAttributes *> found;
        for (auto &attributes : m_attributes) {
            if (attributes.frame.intersects(rect)) {
                found.push_back(&attributes);
            }
        }
        return found;
    }
    bool shouldInvalidateLayoutForBoundsChange(const QRectF &bounds) const override {
        return bounds.height() != m_contentSize.height();
    }

private:
    std::vector<CollectionViewLayoutAttributes> m_attributes;
    QSizeF m_contentSize;
};

// A title of the strip.
class TitleCell : public CollectionViewCell {
public:
    explicit TitleCell(const QString &title)
        : label(new QLabel(title, this)) {
        label->setFont(titleFont());
        label->setAlignment(Qt::AlignCenter);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(label);
        setSelected(false);
    }
    void setSelected(bool selected) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, selected ? Theme::tint() : Theme::secondaryLabel());
        label->setPalette(palette);
    }
    QLabel *label;
};

// A picture of the file grid (its image view under tag 1) with its name below.
class FileCell : public CollectionViewCell {
public:
    FileCell()
        : image(new ImageView(this))
        , name(new QLabel(this)) {
        setBackgroundColor(Qt::white);
        setViewTag(image, 1);
        image->setContentMode(ImageView::ContentMode::AspectFit);
        name->setFont(Theme::font(14, QFont::DemiBold));
        name->setAlignment(Qt::AlignCenter);
        QPalette palette = name->palette();
        palette.setColor(QPalette::WindowText, Theme::label());
        name->setPalette(palette);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(12, 12, 12, 8);
        layout->addWidget(image, 1);
        layout->addWidget(name);
    }
    ImageView *image;
    QLabel *name;

protected:
    void paintEvent(QPaintEvent *event) override {
        CollectionViewCell::paintEvent(event);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Theme::separator(), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }
};

// The end of a section: a grey rule, and on the estimate and bill pages the hairline that
// closes the last row.
class SectionFooter : public QWidget {
public:
    SectionFooter(int width, bool hairline)
        : m_hairline(hairline) {
        resize(width, 20);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        if (m_hairline) {
            painter.fillRect(QRectF(TimelineRowInset, 0, width() - 70, 1), Theme::separator());
        }
        painter.fillRect(
            QRectF(0, 16, width(), 4),
            QColor::fromRgbF(0.9450980392156862, 0.9450980392156862, 0.9450980392156862, 1));
    }

private:
    bool m_hairline;
};

// A row of the add menu.
QWidget *makeMenuRow(int row) {
    auto *cell = new QWidget;
    cell->setObjectName(QStringLiteral("indexPath-%1").arg(row));
    cell->setAutoFillBackground(true);
    QPalette palette = cell->palette();
    palette.setColor(QPalette::Window, Qt::white);
    cell->setPalette(palette);
    auto *layout = new QHBoxLayout(cell);
    layout->setContentsMargins(18, 0, 18, 0);
    layout->setSpacing(14);
    auto *icon = new ImageView(Assets::image(row == 0 ? QStringLiteral("progressNoteIcon")
                                                      : QStringLiteral("freshCaseSheetIcon"),
                                             QString()),
                               cell);
    icon->setFixedSize(28, 28);
    icon->setContentMode(ImageView::ContentMode::AspectFit);
    auto *label = new QLabel(row == 0 ? QStringLiteral("Add progress note")
                                      : QStringLiteral("Start fresh case sheet"),
                             cell);
    label->setFont(Theme::font(16, QFont::DemiBold));
    palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::label());
    label->setPalette(palette);
    layout->addWidget(icon);
    layout->addWidget(label, 1);
    return cell;
}

} // namespace

// The add menu's rows. Its table shows them bottom-up: the first entry sits next to the
// button and the others stack above it.
class TimeLineViewController::MenuSource : public TableViewDataSource, public TableViewDelegate {
public:
    explicit MenuSource(TimeLineViewController &screen)
        : m_screen(screen) {}
    static constexpr int Rows = 2;
    static int entryAt(int visualRow) { return Rows - 1 - visualRow; }

    int numberOfRows(int) override { return Rows; }
    qreal heightForRow(const IndexPath &) override { return MenuRowHeight; }
    QWidget *cellForRow(const IndexPath &indexPath) override {
        const int entry = entryAt(indexPath.row);
        QWidget *cell = makeMenuRow(entry);
        // Each row fades in, one after the other from the button up.
        auto *effect = new QGraphicsOpacityEffect(cell);
        effect->setOpacity(0);
        cell->setGraphicsEffect(effect);
        auto *sequence = new QSequentialAnimationGroup(cell);
        sequence->addPause(int(std::lround(float(0.1) * float(entry) * 1000)));
        auto *fade = new QPropertyAnimation(effect, "opacity", sequence);
        fade->setDuration(500);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        fade->setEasingCurve(QEasingCurve::OutQuad);
        sequence->addAnimation(fade);
        sequence->start(QAbstractAnimation::DeleteWhenStopped);
        return cell;
    }
    void didSelectRow(const IndexPath &indexPath) override {
        if (entryAt(indexPath.row) == 0) {
            m_screen.progressNoteType = QStringLiteral("new");
            m_screen.closeMenu();
            m_screen.performSegue(QStringLiteral("progressNote"), &m_screen);
            Console::line(QStringLiteral("Add progress note"));
        } else {
            Console::line(QStringLiteral("Start fresh case sheet"));
        }
    }

private:
    TimeLineViewController &m_screen;
};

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
    , titleCollectionView(new CollectionView(std::make_unique<TitleStripLayout>(), this))
    , titleSelector(new QWidget(this))
    , pageTableView(new TableView(TableView::Style::Plain, this))
    , fileCollectionView(new CollectionView(std::make_unique<CollectionViewFlowLayout>(), this))
    , floatingTableView(new TableView(TableView::Style::Plain))
    , backButton(new QPushButton(QStringLiteral("‹ Back"), this))
    , m_menuSource(std::make_unique<MenuSource>(*this))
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
    for (int item = 0; item < PageCount; ++item) {
        const QString title = QLatin1String(PageTitles[item]);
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
    floatingTableView->setDataSource(m_menuSource.get());
    floatingTableView->setDelegate(m_menuSource.get());
    floatingTableView->setFrameShape(QFrame::NoFrame);
    floatingTableView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    floatingTableView->resize(MenuSize);
    floatingTableView->hide();
}

TimeLineViewController::~TimeLineViewController() {
    // The button, the menu and the dimming layer may sit on another screen's view.
    delete m_floatingAddButton.data();
    delete m_bluredBackgroundView.data();
    delete floatingTableView;
}

void TimeLineViewController::setAppointment(const CloudAppointmentData &appointment) {
    m_appointment = appointment;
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
    pageTableView->setDataSource(this);
    pageTableView->setDelegate(this);
    pageTableView->setTableFooterView(new QWidget);
    layoutViews();
    pageTableView->reloadData();
    connect(titleCollectionView->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { followSelectedTitle(false); });
    createAddButton();
    loadStoredNotes();
}

void TimeLineViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    createAddButton();
    if (QWidget *host = floatingHost()) {
        m_floatingAddButton->setParent(host);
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
        m_floatingAddButton->setParent(this);
    }
}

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
    pageTableView->setGeometry(0, StripHeight, width(), std::max(0, height() - StripHeight));
    fileCollectionView->setGeometry(pageTableView->geometry());
    titleSelector->raise();
    followSelectedTitle(false);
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
    return &view == titleCollectionView ? PageCount
                                        : int(caseSheetFiles.size() + filesArray.size());
}

CollectionViewCell *TimeLineViewController::cellForItem(CollectionView &view,
                                                        const ItemIndexPath &indexPath) {
    if (&view == titleCollectionView) {
        auto *cell = static_cast<TitleCell *>(
            view.dequeueReusableCell(QStringLiteral("item%1").arg(indexPath.item), indexPath));
        cell->setSelected(indexPath.item == selectedPage);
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
    cell->unsetCursor();
    const timeLineFileObject &file = filesArray[size_t(indexPath.item - caseSheetFiles.size())];
    const QString name = file.fileUrlString.value_or(QStringLiteral("report1"));
    static_cast<ImageView *>(viewWithTag(cell, 1))
        ->setImage(Assets::image(name, QStringLiteral("report1")));
    cell->name->setText(file.fileId.value_or(name));
    return cell;
}

void TimeLineViewController::didSelectItem(CollectionView &view, const ItemIndexPath &indexPath) {
    if (&view == titleCollectionView) {
        selectPage(indexPath.item);
        return;
    }
    // A filed case sheet opens in the PDF viewer; the sample pictures have nothing to open.
    if (indexPath.item < int(caseSheetFiles.size()) && m_caseSheetViewer) {
        m_caseSheetViewer->open(caseSheetFiles[size_t(indexPath.item)]);
    }
}

void TimeLineViewController::selectPage(int page) {
    if (page < 0 || page >= PageCount) {
        return;
    }
    selectedPage = page;
    for (CollectionViewCell *cell : titleCollectionView->visibleCells()) {
        static_cast<TitleCell *>(cell)->setSelected(cell->indexPath().item == page);
    }
    pageTableView->setVisible(page != FileGridPage);
    fileCollectionView->setVisible(page == FileGridPage);
    if (page == FileGridPage) {
        fileCollectionView->reloadData();
    }
    regroup();
    // A title partly off the strip scrolls fully into view; the bar follows the scroll.
    if (const auto *attributes =
            titleCollectionView->collectionViewLayout()->layoutAttributesForItemAtIndexPath(
                {0, page})) {
        const qreal left = titleCollectionView->contentOffset().x();
        const qreal visible = titleCollectionView->viewport()->width();
        if (attributes->frame.left() < left) {
            titleCollectionView->setContentOffset(QPointF(attributes->frame.left() - 16, 0));
        } else if (attributes->frame.right() > left + visible) {
            titleCollectionView->setContentOffset(
                QPointF(attributes->frame.right() + 16 - visible, 0));
        }
    }
    followSelectedTitle(true);
    pageTableView->setSeparatorsVisible(page == 0 || page == 2 || page == 4 || page == 7);
    pageTableView->reloadData();
}

void TimeLineViewController::regroup() {
    switch (selectedPage) {
    case 1: {
        auto groups = groupByDate(prescriptionDatas);
        prescriptionArray = std::move(groups.byDate);
        prescriptionKeys = groups.keys;
        break;
    }
    case 3: {
        auto groups = groupByDate(estimationDatas);
        estimationArray = std::move(groups.byDate);
        estimationKeys = groups.keys;
        break;
    }
    case 4: {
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
            {0, selectedPage});
    const int width = attributes ? int(attributes->frame.width()) : 0;
    titleSelector->setGeometry(x, titleCollectionView->geometry().bottom() + 1 - SelectorHeight,
                               width, SelectorHeight);
}

void TimeLineViewController::followSelectedTitle(bool animated) {
    titleCollectionView->layoutIfNeeded();
    const auto *attributes =
        titleCollectionView->collectionViewLayout()->layoutAttributesForItemAtIndexPath(
            {0, selectedPage});
    if (!attributes) {
        return;
    }
    // The title's frame in the strip's parent: content position minus the scroll position.
    const int x = int(std::lround(attributes->frame.x() - titleCollectionView->contentOffset().x() +
                                  titleCollectionView->x()));
    m_selectorAnimation->stop();
    if (animated && isVisible()) {
        m_selectorAnimation->setStartValue(m_titleSelectorLeading);
        m_selectorAnimation->setEndValue(x);
        m_selectorAnimation->start();
    } else {
        setTitleSelectorLeading(x);
    }
}

// The page table

int TimeLineViewController::numberOfSections() {
    switch (selectedPage) {
    case 0:
    case 7:
        return 1;
    case 1:
        return int(prescriptionKeys.size());
    case 2:
        return int(labRequestArray.size());
    case 3:
        return int(estimationKeys.size());
    case 4:
        return int(exerciseKeys.size());
    case 5:
        return int(billHistoryArray.size());
    default:
        return 0;
    }
}

namespace {
template <class Record>
const std::vector<Record> &dayOf(const std::optional<std::map<QString, std::vector<Record>>> &map,
                                 const QStringList &keys, int section) {
    static const std::vector<Record> none;
    if (!map || section < 0 || section >= keys.size()) {
        return none;
    }
    const auto found = map->find(keys[section]);
    return found == map->end() ? none : found->second;
}
} // namespace

int TimeLineViewController::numberOfRows(int section) {
    switch (selectedPage) {
    case 0:
        return int(caseHistoryArray.size());
    case 1:
        return int(dayOf(prescriptionArray, prescriptionKeys, section).size()) + 2;
    case 2:
        return int(labRequestArray[size_t(section)].labRequestArray.value_or(QStringList()).size());
    case 3:
        return int(dayOf(estimationArray, estimationKeys, section).size()) + 2;
    case 4:
        return int(dayOf(exerciseArray, exerciseKeys, section).size());
    case 5:
        return int(billHistoryArray[size_t(section)]
                       .treatments.value_or(std::vector<timelineTreatmentObject>{})
                       .size()) +
               3;
    case 7:
        return int(storeVisits.size() + appoitmentHistoryArray.size());
    default:
        return 0;
    }
}

qreal TimeLineViewController::heightForRow(const IndexPath &indexPath) {
    switch (selectedPage) {
    case 0:
        return caseHistoryCell::Height;
    case 1:
        return indexPath.row == numberOfRows(indexPath.section) - 1 ? 120 : 44;
    case 2:
        return 48;
    case 3:
    case 5:
        return 46;
    case 4:
        return TimelineExerciseCell::Height;
    case 7:
        return TimelineAppointmentHistoryCell::Height;
    default:
        return 44;
    }
}

QWidget *TimeLineViewController::cellForRow(const IndexPath &indexPath) {
    const int row = indexPath.row;
    const int section = indexPath.section;
    switch (selectedPage) {
    case 0: {
        auto *cell = new caseHistoryCell;
        cell->setObjectName(QStringLiteral("caseHistoryCell"));
        cell->configure(*caseHistoryArray[size_t(row)]);
        cell->viewProgressButton->setProperty("tag", row);
        cell->viewCaseHistorybutton->setProperty("tag", row);
        connect(cell->viewProgressButton, &QPushButton::clicked, this,
                [this, button = cell->viewProgressButton] { viewProgressNote(button); });
        return cell;
    }
    case 1: {
        const auto &drugs = dayOf(prescriptionArray, prescriptionKeys, section);
        if (row == int(drugs.size()) + 1) {
            QWidget *signature = makeSignatureRow(pageTableView->viewport()->width());
            signature->setObjectName(QStringLiteral("signatureRow"));
            return signature;
        }
        auto *cell = new prescriptionCell;
        cell->setObjectName(QStringLiteral("prescriptionCell"));
        if (row == 0) {
            cell->configureTitleRow();
        } else {
            configurePrescriptionRow(*cell, drugs[size_t(row - 1)], row);
        }
        return cell;
    }
    case 2: {
        const QStringList names =
            labRequestArray[size_t(section)].labRequestArray.value_or(QStringList());
        QWidget *cell = makeLabRow(names.value(row));
        cell->setObjectName(QStringLiteral("labCell"));
        return cell;
    }
    case 3: {
        const auto &treatments = dayOf(estimationArray, estimationKeys, section);
        auto *cell = new EstimationCell;
        cell->setObjectName(QStringLiteral("estimationCell"));
        if (row == 0) {
            cell->configureTitleRow();
        } else if (row <= int(treatments.size())) {
            const auto &treatment = treatments[size_t(row - 1)];
            cell->configureTreatmentRow(treatment.treatmentName, treatment.amount, row);
        } else {
            cell->configureTotalRow(treatments);
        }
        return cell;
    }
    case 4: {
        auto *cell = new TimelineExerciseCell;
        cell->setObjectName(QStringLiteral("exerciseCell"));
        cell->configure(dayOf(exerciseArray, exerciseKeys, section)[size_t(row)]);
        return cell;
    }
    case 5: {
        const timeLineBillHistoryObject &bill = billHistoryArray[size_t(section)];
        const auto treatments = bill.treatments.value_or(std::vector<timelineTreatmentObject>{});
        const int n = int(treatments.size());
        auto *cell = new BillHistoryCell;
        cell->setObjectName(QStringLiteral("billHistoryCell"));
        if (row == 0) {
            cell->configureTitleRow();
        } else if (row <= n) {
            cell->configureTreatmentRow(treatments[size_t(row - 1)].treatmentName,
                                        treatments[size_t(row - 1)].amount, row);
        } else if (row == n + 1) {
            cell->configurePaymentRow(QStringLiteral("receivedCell"), bill.paymentType,
                                      bill.paidAmount);
        } else {
            cell->configurePaymentRow(QStringLiteral("balanceCell"), bill.paymentType,
                                      bill.balanceAmount);
        }
        return cell;
    }
    case 7: {
        auto *cell = new TimelineAppointmentHistoryCell;
        cell->setObjectName(QStringLiteral("appointmentHistoryCell"));
        cell->configure(row < int(storeVisits.size())
                            ? storeVisits[size_t(row)]
                            : appoitmentHistoryArray[size_t(row) - storeVisits.size()]);
        return cell;
    }
    default:
        return new QWidget;
    }
}

qreal TimeLineViewController::heightForHeader(int) {
    return selectedPage >= 1 && selectedPage <= 6 ? headerTableCell::Height : 0;
}

qreal TimeLineViewController::heightForFooter(int) {
    return selectedPage >= 1 && selectedPage <= 6 ? 20 : 0;
}

QWidget *TimeLineViewController::viewForHeader(int section) {
    if (selectedPage < 1 || selectedPage > 5) {
        return nullptr;
    }
    QString date;
    std::optional<QString> receipt;
    switch (selectedPage) {
    case 1:
        date = prescriptionKeys.value(section);
        break;
    case 2:
        date = labRequestArray[size_t(section)].date.value_or(QString());
        break;
    case 3:
        date = estimationKeys.value(section);
        break;
    case 4:
        date = exerciseKeys.value(section);
        break;
    case 5:
        date = billHistoryArray[size_t(section)].date.value_or(QString());
        receipt = billHistoryArray[size_t(section)].receiptNumber.value_or(QString());
        break;
    }
    auto *header = new headerTableCell;
    header->setObjectName(QStringLiteral("header"));
    header->configure(date, receipt);
    return header;
}

QWidget *TimeLineViewController::viewForFooter(int) {
    if (selectedPage < 1 || selectedPage > 6) {
        return nullptr;
    }
    return new SectionFooter(pageTableView->viewport()->width(),
                             selectedPage == 3 || selectedPage == 5);
}

void TimeLineViewController::didSelectRow(const IndexPath &) {}

// The add button and its menu

void TimeLineViewController::createAddButton() {
    if (m_floatingAddButton) {
        return;
    }
    m_floatingAddButton = new FloatingAddButton(this);
    m_floatingAddButton->setObjectName(QStringLiteral("floatingAddButton"));
    m_floatingAddButton->resize(60, 60);
    m_floatingAddButton->hide();
    connect(m_floatingAddButton, &QAbstractButton::clicked, this,
            &TimeLineViewController::addTimelineObject);
    m_rotation = new QPropertyAnimation(m_floatingAddButton, "rotation", m_floatingAddButton);
    m_rotation->setDuration(300);
    if (!m_bluredBackgroundView) {
        // Taps on the dimmed screen close the menu, as the button does.
        class Dimming : public QWidget {
        public:
            explicit Dimming(TimeLineViewController *screen)
                : m_screen(screen) {}

        protected:
            void paintEvent(QPaintEvent *) override {
                QPainter(this).fillRect(rect(), QColor::fromRgbF(0, 0, 0, 0.3));
            }
            void mouseReleaseEvent(QMouseEvent *) override {
                if (m_screen) {
                    m_screen->closeMenu();
                }
            }

        private:
            QPointer<TimeLineViewController> m_screen;
        };
        m_bluredBackgroundView = new Dimming(this);
        m_bluredBackgroundView->setObjectName(QStringLiteral("bluredBackgroundView"));
        m_bluredBackgroundView->hide();
    }
}

bool TimeLineViewController::isMenuOpen() const {
    return m_bluredBackgroundView && m_bluredBackgroundView->isVisible();
}

void TimeLineViewController::placeMenu() {
    QWidget *host = floatingHost();
    const QRect button = m_floatingAddButton->geometry();
    floatingTableView->setParent(host);
    floatingTableView->setGeometry(button.right() + 1 - MenuSize.width(),
                                   button.top() - MenuSize.height(), MenuSize.width(),
                                   MenuSize.height());
}

void TimeLineViewController::addTimelineObject() {
    if (selectedPage != 0) {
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
    m_floatingAddButton->raise();
}

void TimeLineViewController::closeMenu() {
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
    const int row = sender ? sender->property("tag").toInt() : -1;
    if (row < 0 || row >= int(caseHistoryArray.size())) {
        return;
    }
    const caseHistoryObjetRef entry = caseHistoryArray[size_t(row)];
    if (!entry->progressNote && entry->progressNoteName && m_archive) {
        // A kept note: its picture comes from file storage first.
        QPointer<TimeLineViewController> self(this);
        m_archive->picture(*entry->progressNoteName, entry->progressNoteScale.value_or(1),
                           [self, entry](const QImage &picture, const QString *error) {
                               if (error) {
                                   Console::line(QStringLiteral("Error : ") + *error);
                                   return;
                               }
                               entry->progressNote = picture;
                               if (!self) {
                                   return;
                               }
                               SegueSender<QImage> note(picture);
                               self->performSegue(QStringLiteral("progressNote"), &note);
                           });
        return;
    }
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
    auto entry = std::make_shared<caseHistoryObjet>();
    entry->complaint = QStringLiteral("Leg Pain");
    if (m_appointment && m_appointment->region && !m_appointment->region->isEmpty()) {
        entry->complaint = *m_appointment->region;
    }
    entry->date = caseHistoryDate(now);
    entry->isProgressNoteAvailable = true;
    entry->progressNote = picture;
    entry->progressNoteScale = picture.isNull() ? 1.0 : picture.devicePixelRatio();
    caseHistoryArray.push_back(entry);
    if (selectedPage == 0) {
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
            if (error) {
                Console::line(QStringLiteral("Error : ") + *error);
            }
            if (history) {
                self->showHistory(*history);
            }
            std::vector<caseHistoryObjetRef> stored;
            for (const KeptProgressNote &note :
                 history ? history->progressNotes() : std::vector<KeptProgressNote>{}) {
                auto entry = std::make_shared<caseHistoryObjet>();
                entry->complaint =
                    note.complaint.isEmpty() ? QStringLiteral("Progress Note") : note.complaint;
                entry->date = caseHistoryDate(note.time.toLocalTime());
                entry->isProgressNoteAvailable = true;
                entry->progressNoteAddress = note.address;
                entry->progressNoteName = note.objectName;
                entry->progressNoteScale = note.scale;
                stored.push_back(entry);
            }
            for (const caseHistoryObjetRef &waiting : self->m_archive->waitingNotesOf(patient)) {
                stored.push_back(waiting);
            }
            self->showStoredNotes(stored);
        });
}

void TimeLineViewController::showHistory(const PatientHistory &history) {
    storeVisits = history.visits(QTimeZone::systemTimeZone());
    caseSheetFiles = history.caseSheets();
    if (selectedPage == 7) {
        pageTableView->reloadData();
    } else if (selectedPage == FileGridPage) {
        fileCollectionView->reloadData();
    }
}

void TimeLineViewController::showStoredNotes(const std::vector<caseHistoryObjetRef> &stored) {
    // Samples first, then the kept notes oldest first, then what was written since opening
    // (unless it is among the kept ones already).
    std::vector<caseHistoryObjetRef> rows(caseHistoryArray.begin(),
                                          caseHistoryArray.begin() + long(m_sampleCount));
    rows.insert(rows.end(), stored.begin(), stored.end());
    for (size_t i = m_sampleCount; i < caseHistoryArray.size(); ++i) {
        const caseHistoryObjetRef &entry = caseHistoryArray[i];
        const bool listed = std::any_of(rows.begin(), rows.end(), [&](const auto &row) {
            return row == entry || (row->progressNoteName && entry->progressNoteName &&
                                    *row->progressNoteName == *entry->progressNoteName);
        });
        if (!listed) {
            rows.push_back(entry);
        }
    }
    caseHistoryArray = std::move(rows);
    if (selectedPage == 0) {
        pageTableView->reloadData();
    }
}

} // namespace vendara
