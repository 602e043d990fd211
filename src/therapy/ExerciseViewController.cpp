/*
 * Shows an exercise plan as a list on the left and, in a card on the right, a horizontally paging
 * banner of pictures for the exercise picked in the list, with a pop-up menu and navigation bar
 * buttons. The plan lives in selectedExercisesArray: it is filled from the value kept on the
 * appointment after load, replaced by exercisesChosen when the chooser closes, and written back by
 * done. viewWillAppear refreshes the list and the banner from that array and picks
 * selectedExercise. The banner's data source methods and updateBannerCaption both read
 * selectedExercise, so each change to it is followed by reloadBanner. Printing goes to an
 * ExercisePlanPrinter, which setPlanPrinting can replace.
 */
#include "therapy/ExerciseViewController.h"

#include "model/DocumentStore.h"
#include "platform/ui/Assets.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Style.h"
#include "platform/ui/Theme.h"
#include "platform/ui/ThinScrollBar.h"
#include "platform/ui/ViewTag.h"
#include "platform/ui/lists/TableView.h"
#include "therapy/BannerLayout.h"
#include "therapy/DoneConfirmation.h"
#include "therapy/ExerciseChoice.h"
#include "therapy/ExerciseSelectionViewController.h"
#include "therapy/TherapyCells.h"
#include "therapy/TherapyPlanRecords.h"
#include "views/StyledLabel.h"

#include <QBoxLayout>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>

namespace vendara {

namespace {
constexpr int PlanRowHeight = 76;
constexpr int MenuWidth = 220;
// Each menu entry has this fixed height, and the menu card's size is computed from it.
constexpr int MenuEntryHeight = 48;
const QString PlanReuseIdentifier = QStringLiteral("selectedExerciseCell");
const QString BannerReuseIdentifier = QStringLiteral("thumbnailCell");

// A banner page: one picture of the exercise, in an image view tagged 1.
class BannerPictureCell : public CollectionViewCell {
public:
    // The picture is found again by its tag 1, in resizeEvent and in cellForItem, which sets its
    // image. It ignores the mouse so that taps reach the collection view.
    BannerPictureCell() {
        setBackgroundColor(Qt::white);
        auto *picture = new ImageView(this);
        picture->setContentMode(ImageView::ContentMode::AspectFit);
        setViewTag(picture, 1);
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void resizeEvent(QResizeEvent *) override {
        if (QWidget *picture = viewWithTag(this, 1)) {
            // Insets the picture 24 pixels on the left and right and 16 at the top and bottom.
            picture->setGeometry(rect().adjusted(24, 16, -24, -16));
        }
    }
};

// A round paging button over the banner's edge.
class PagingButton : public QPushButton {
public:
    PagingButton(int step, QWidget *parent)
        : QPushButton(parent)
        , m_step(step) {
        // The step, -1 or 1, doubles as the view tag that navigateBanner hands to
        // ExerciseChoice::bannerTarget.
        setViewTag(this, step);
        setObjectName(step < 0 ? QStringLiteral("previousPicture") : QStringLiteral("nextPicture"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        resize(44, 44);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Theme::separator(), 1));
        painter.setBrush(isDown() ? Theme::selection() : QColor(255, 255, 255, 235));
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        QPen pen(Theme::tint(), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        const QPointF c = QRectF(rect()).center();
        // d flips the chevron. For step -1 its ends are 3 pixels right of centre and its point is
        // 4 pixels left, so it points left; step 1 mirrors it.
        const qreal d = m_step < 0 ? 1 : -1;
        painter.drawPolyline(QVector<QPointF>{
            {c.x() + 3 * d, c.y() - 8}, {c.x() - 4 * d, c.y()}, {c.x() + 3 * d, c.y() + 8}});
    }

private:
    int m_step;
};

// Takes taps beside the menu and closes it.
class MenuShield : public QWidget {
public:
    MenuShield(QWidget *parent, std::function<void()> tapped)
        : QWidget(parent)
        , m_tapped(std::move(tapped)) {}

protected:
    // Accepting the press makes the release come to this widget, where the close runs.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override {
        event->accept();
        if (m_tapped) {
            m_tapped();
        }
    }

private:
    std::function<void()> m_tapped;
};

QLabel *makeLabel(QWidget *parent, int size, QFont::Weight weight, const char *look) {
    QLabel *label = styledLabel(size, weight, look, parent);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

QPushButton *makeMenuEntry(const QString &title, const QString &name, QWidget *menu) {
    auto *entry = new QPushButton(title, menu);
    entry->setObjectName(name);
    entry->setCursor(Qt::PointingHandCursor);
    entry->setFocusPolicy(Qt::NoFocus);
    entry->setFont(Theme::font(16));
    Style::setLook(entry, "menuEntry");
    entry->setFixedHeight(MenuEntryHeight);
    return entry;
}
} // namespace

ExerciseViewController::ExerciseViewController(DocumentStore *store, QString sampleFolder,
                                               QWidget *parent)
    : ViewController(parent)
    , m_store(store)
    , m_sampleFolder(std::move(sampleFolder))
    , m_table(new TableView(TableView::Style::Plain, this))
    , m_banner(new CollectionView(std::make_unique<BannerLayout>(), this))
    , m_bannerCard(new QWidget(this))
    , m_exerciseTitle(makeLabel(this, 22, QFont::DemiBold, "labelText"))
    , m_pageLabel(makeLabel(this, 14, QFont::Normal, "secondaryText"))
    , m_emptyPlan(makeLabel(this, 16, QFont::Normal, "placeholderText"))
    , m_emptyBanner(makeLabel(this, 17, QFont::Normal, "placeholderText"))
    , m_previousButton(new PagingButton(-1, this))
    , m_nextButton(new PagingButton(1, this))
    , m_menuShield(new MenuShield(this, [this] { hideMenu(); }))
    , m_menu(new QWidget(this))
    , m_propsButton(makeMenuEntry(tr("Props"), QStringLiteral("goToProps"), m_menu))
    , m_printButton(makeMenuEntry(tr("Print plan"), QStringLiteral("printPlan"), m_menu))
    , m_backButton(makeBarButton(tr("\u2039 Back"), QStringLiteral("back")))
    , m_addButton(makeBarButton(tr("+ Add exercises"), QStringLiteral("exerciseChooser")))
    , m_menuButton(makeBarButton(QStringLiteral("\u2022\u2022\u2022"), QStringLiteral("showMenu")))
    , m_doneButton(makeBarButton(tr("Done"), QStringLiteral("done"), true))
    , m_barButtons(new QWidget)
    , m_printer(new ExercisePlanPrinter({nullptr, store, {}, {}}, this)) {
    setObjectName(QStringLiteral("ExerciseViewController"));
    setTitle(tr("Exercise Plan"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Theme::groupedBackground());
    setPalette(palette);

    navigationItem().setHidesBackButton(true);
    navigationItem().setLeftBarButtonItem(m_backButton);
    auto *bar = new QHBoxLayout(m_barButtons);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(4);
    bar->addWidget(m_addButton);
    bar->addWidget(m_menuButton);
    bar->addWidget(m_doneButton);
    navigationItem().setRightBarButtonItem(m_barButtons);
    connect(m_backButton, &QPushButton::clicked, this, &ExerciseViewController::back);
    connect(m_addButton, &QPushButton::clicked, this, &ExerciseViewController::openChooser);
    connect(m_menuButton, &QPushButton::clicked, this, &ExerciseViewController::showMenu);
    connect(m_doneButton, &QPushButton::clicked, this, &ExerciseViewController::done);
    connect(m_propsButton, &QPushButton::clicked, this, &ExerciseViewController::goToProps);
    connect(m_printButton, &QPushButton::clicked, this, &ExerciseViewController::printPlan);
    // Both paging buttons share one handler, which tells them apart by their tags.
    for (QPushButton *paging : {m_previousButton, m_nextButton}) {
        connect(paging, &QPushButton::clicked, this, [this, paging] { navigateBanner(paging); });
    }

    m_table->setObjectName(QStringLiteral("exerciseTableView"));
    m_table->setRowBackground(Qt::white);
    thinScrollBar(m_table);
    m_rows.showSelection = [](QWidget *cell, bool selected) {
        static_cast<BasicCell *>(cell)->setSelected(selected);
    };
    m_rows.rowHeight = PlanRowHeight;
    m_rows.rowCount = [this] { return int(selectedExercisesArray.size()); };
    m_rows.rowCell = [this](int row) { return planCell(row); };
    m_rows.selected = [this](int row) { showExercise(row); };
    m_rows.attach(m_table);

    m_bannerCard->setObjectName(QStringLiteral("bannerCard"));
    m_bannerCard->setAutoFillBackground(true);
    QPalette card = m_bannerCard->palette();
    card.setColor(QPalette::Window, Qt::white);
    m_bannerCard->setPalette(card);
    // Lowered so the white card stays behind the banner, labels and buttons laid over it.
    m_bannerCard->lower();
    m_banner->setObjectName(QStringLiteral("selectedExerciseBannerCV"));
    m_banner->registerCell(BannerReuseIdentifier, [] { return new BannerPictureCell; });
    m_banner->setDataSource(this);
    m_banner->setDelegate(this);
    // Every scroll of the banner, by hand or by paging, updates the page caption.
    connect(m_banner->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { updateBannerCaption(); });

    m_emptyPlan->setText(tr("No exercises in the plan yet.\nTap \u201c+ Add exercises\u201d."));
    m_emptyPlan->setAlignment(Qt::AlignCenter);
    m_emptyBanner->setText(tr("Choose an exercise to see its pictures."));
    m_emptyBanner->setAlignment(Qt::AlignCenter);
    m_pageLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // The menu: a small card under the menu button, closed by a tap beside it.
    m_menu->setObjectName(QStringLiteral("menuView"));
    m_menu->setAutoFillBackground(true);
    QPalette menuPalette = m_menu->palette();
    menuPalette.setColor(QPalette::Window, Qt::white);
    m_menu->setPalette(menuPalette);
    auto *shadow = new QGraphicsDropShadowEffect(m_menu);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(0, 0, 0, 60));
    m_menu->setGraphicsEffect(shadow);
    auto *entries = new QVBoxLayout(m_menu);
    entries->setContentsMargins(0, 6, 0, 6);
    entries->setSpacing(0);
    entries->addWidget(m_propsButton);
    entries->addWidget(m_printButton);
    // Two entries of 48 pixels plus the 6-pixel top and bottom margins give a card 108 pixels
    // high.
    m_menu->resize(MenuWidth, 2 * MenuEntryHeight + 12);
    m_menu->hide();
    m_menuShield->hide();
}

bool ExerciseViewController::isHideMenuGestureEnabled() const {
    // The shield is shown and hidden together with the menu, so its visibility, judged relative to
    // this screen, tells whether a tap beside the menu would close it.
    return m_menuShield->isVisibleTo(const_cast<ExerciseViewController *>(this));
}

void ExerciseViewController::setAppointment(const CloudAppointmentData &appointment) {
    // An appointment that does not convert leaves any earlier one in place.
    if (std::optional<TherapyAppointment> opened = TherapyAppointment::from(appointment)) {
        m_appointment = std::move(opened);
    }
}

void ExerciseViewController::setTherapyAppointment(const TherapyAppointment &appointment) {
    m_appointment = appointment;
}

void ExerciseViewController::viewDidLoad() {
    m_table->setTableFooterView(new QWidget);
    // The catalogue is loaded before startFromStored, which maps the stored plan onto it.
    allExercises = SampleFile::loadExercises(m_sampleFolder);
    startFromStored();
}

void ExerciseViewController::startFromStored() {
    if (!m_store || !m_appointment) {
        return;
    }
    readKeptChoice(*m_store, *m_appointment, TherapyPlanRecords::ExercisePlanField, this,
                   [this](const Value &stored) {
                       // A plan that is already filled, for example by the chooser, wins over the
                       // stored one.
                       if (!selectedExercisesArray.empty()) {
                           return;
                       }
                       selectedExercisesArray = TherapyPlanRecords::exercisePlanFrom(
                           stored, allExercises.value_or(std::vector<exerciseObjectRef>()));
                       // If the screen is already showing, the list and banner refresh at once
                       // instead of waiting for the next appearance.
                       if (isInWindow()) {
                           viewWillAppear(false);
                       }
                   });
}

void ExerciseViewController::viewWillAppear(bool animated) {
    // Read before the reload, so the choice below uses the selection as it stood.
    const bool hadSelection = m_table->indexPathForSelectedRow().has_value();
    m_table->reloadData();
    layoutContent();
    if (selectedExercisesArray.empty()) {
        selectedExercise = nullptr;
        reloadBanner();
        return;
    }
    // A row chosen before keeps its exercise in the banner while it is still in the plan.
    if (hadSelection && selectedExercise) {
        for (size_t row = 0; row < selectedExercisesArray.size(); ++row) {
            // Matching is by pointer, so the same record must still be in the plan; the banner
            // already shows it and is not reloaded.
            if (selectedExercisesArray[row] == selectedExercise) {
                m_table->setRowSelected({0, int(row)}, true);
                return;
            }
        }
    }
    // Otherwise the first exercise is shown and its row is selected and scrolled to the top.
    selectedExercise = selectedExercisesArray.front();
    reloadBanner();
    m_table->setRowSelected({0, 0}, true);
    m_table->scrollToRow({0, 0}, TableView::ScrollPosition::Top, animated);
}

QWidget *ExerciseViewController::planCell(int row) {
    // Image size, selection colour and font are set only when a cell is created; reused cells keep
    // them.
    auto *cell = static_cast<BasicCell *>(m_table->dequeueReusableCell(PlanReuseIdentifier));
    if (!cell) {
        cell = new BasicCell;
        TableView::setReuseIdentifier(cell, PlanReuseIdentifier);
        cell->setImageSize(56);
        QColor selected = Theme::tint();
        selected.setAlphaF(0.10);
        cell->setSelectedBackground(selected);
        cell->textLabel()->setFont(Theme::font(17));
    }
    // at() throws for a row past the plan's end.
    const exerciseObjectRef &exercise = selectedExercisesArray.at(size_t(row));
    QString thumbnail =
        exercise->thumbnailUrlString.value_or(QStringLiteral("exerciseThumbnail-9"));
    cell->setImageName(thumbnail);
    cell->textLabel()->setText(exercise->exerciseName.value_or(QStringLiteral("Exercise Name")));
    return cell;
}

void ExerciseViewController::showExercise(int row) {
    // Rows outside the plan are ignored, and the banner keeps its exercise.
    if (row < 0 || row >= int(selectedExercisesArray.size())) {
        return;
    }
    selectedExercise = selectedExercisesArray.at(size_t(row));
    reloadBanner();
}

void ExerciseViewController::reloadBanner() {
    m_banner->reloadData();
    // Each newly shown exercise starts at its first picture.
    m_banner->setContentOffset(QPointF(0, 0));
    updateBannerCaption();
}

void ExerciseViewController::updateBannerCaption() {
    // The count is zero when the plan is empty, even if selectedExercise still points at an
    // earlier exercise.
    const int count =
        selectedExercisesArray.empty() ? 0 : ExerciseChoice::pictureCount(selectedExercise);
    m_exerciseTitle->setText(
        selectedExercise ? selectedExercise->exerciseName.value_or(QStringLiteral("Exercise Name"))
                         : QString());
    // The width is kept at 1 or more so the division below is never by zero.
    const int width = qMax(1, m_banner->viewport()->width());
    // Adding half a page rounds to the nearest page. With width 600 and scroll 900, (900 + 300) /
    // 600 = 2, shown as "Picture 3 of n". The result is clamped to the last picture.
    const int page = qBound(0, (m_banner->horizontalScrollBar()->value() + width / 2) / width,
                            qMax(0, count - 1));
    m_pageLabel->setText(count > 0 ? tr("Picture %1 of %2").arg(page + 1).arg(count) : QString());
    m_emptyBanner->setVisible(count == 0);
    // The paging buttons appear only when there is more than one picture.
    m_previousButton->setVisible(count > 1);
    m_nextButton->setVisible(count > 1);
}

int ExerciseViewController::numberOfItemsInSection(CollectionView &, int) {
    if (selectedExercisesArray.empty() || !selectedExercise) {
        return 0;
    }
    return ExerciseChoice::pictureCount(selectedExercise);
}

CollectionViewCell *ExerciseViewController::cellForItem(CollectionView &view,
                                                        const ItemIndexPath &indexPath) {
    // Cells come from the factory registered for BannerReuseIdentifier, so they are
    // BannerPictureCell with the image view tagged 1.
    CollectionViewCell *cell = view.dequeueReusableCell(BannerReuseIdentifier, indexPath);
    if (auto *picture = qobject_cast<ImageView *>(viewWithTag(cell, 1))) {
        // The asset name depends only on the item index, so item 2 shows the same asset whichever
        // exercise is selected. A missing asset gives an empty Image, and the name is also kept in
        // the view's imageName property.
        const QString name = QStringLiteral("tempCollectionCell-%1").arg(indexPath.item);
        picture->setImage(Assets::image(name).value_or(Image()));
        picture->setProperty("imageName", name);
    }
    return cell;
}

void ExerciseViewController::navigateBanner(QObject *sender) {
    const QList<ItemIndexPath> visible = m_banner->indexPathsForVisibleItems();
    // The first visible item stands for the current page, or item 0 when none is visible.
    const int current = visible.isEmpty() ? 0 : visible.first().item;
    std::optional<int> count;
    // An exercise without an images list passes no count at all, rather than zero.
    if (selectedExercise && selectedExercise->images) {
        count = int(selectedExercise->images->size());
    }
    const int target = ExerciseChoice::bannerTarget(current, viewTag(sender), count);
    m_banner->scrollToItemCenteredHorizontally({0, target}, true);
}

void ExerciseViewController::setPlanPrinting(ExercisePlanPrinter::Services services) {
    // The document store always comes from this screen, whatever the caller passed.
    services.documents = m_store;
    // The old printer goes, along with its filed callback and last handout. A pointer obtained
    // earlier from planPrinter() must be fetched again.
    delete m_printer;
    m_printer = new ExercisePlanPrinter(std::move(services), this);
}

void ExerciseViewController::printPlan() {
    hideMenu();
    // The plan printed is the current array, whether or not done has kept it on the appointment.
    m_printer->print(this, selectedExercisesArray, m_appointment);
}

void ExerciseViewController::showMenu() {
    // Toggles the menu; the shield then follows the menu's new state.
    m_menu->setVisible(!m_menu->isVisibleTo(this));
    m_menuShield->setVisible(m_menu->isVisibleTo(this));
    if (m_menu->isVisibleTo(this)) {
        // The shield is raised first and then the menu, so the menu sits above the shield and the
        // shield above the rest of the screen.
        m_menuShield->raise();
        m_menu->raise();
    }
}

void ExerciseViewController::hideMenu() {
    m_menu->hide();
    m_menuShield->hide();
}

void ExerciseViewController::goToProps() {
    hideMenu();
    performSegue(QStringLiteral("propertiesScreen"), this);
}

void ExerciseViewController::openChooser() {
    performSegue(QStringLiteral("exerciseChooser"), this);
}

void ExerciseViewController::back() {
    if (NavigationController *navigation = navigationController()) {
        navigation->popViewController(true);
    }
}

void ExerciseViewController::done() {
    hideMenu();
    if (m_store && m_appointment) {
        // The plan is kept on the appointment only when both a store and an appointment exist; the
        // confirmation appears either way.
        keepChoice(*m_store, *m_appointment, TherapyPlanRecords::ExercisePlanField,
                   TherapyPlanRecords::exercisePlanValue(selectedExercisesArray));
    }
    DoneConfirmation::present(this);
}

void ExerciseViewController::exercisesChosen(const std::vector<exerciseObjectRef> &exercises) {
    // Only the array changes here; the list and banner catch up in viewWillAppear when this screen
    // shows again.
    selectedExercisesArray = exercises;
}

void ExerciseViewController::prepare(const StoryboardSegue &segue, QObject *) {
    if (segue.identifier() != QLatin1String("exerciseChooser")) {
        return;
    }
    if (auto *chooser = qobject_cast<ExerciseSelectionViewController *>(segue.destination())) {
        // The chooser gets the catalogue, the current plan as its ticks, and this screen as the
        // delegate it reports to when it is left.
        chooser->exerciseList = allExercises;
        chooser->selectedExercises = selectedExercisesArray;
        chooser->selectionDelegate = this;
    }
}

void ExerciseViewController::resizeEvent(QResizeEvent *event) {
    ViewController::resizeEvent(event);
    layoutContent();
}

void ExerciseViewController::layoutContent() {
    const int w = width();
    const int h = height();
    const int margin = 24;
    // The list takes 34% of the width but never less than 280 pixels: width 1000 gives 340, and
    // width 700 gives 280.
    const int listWidth = qMax(280, w * 34 / 100);
    m_table->setGeometry(0, 0, listWidth, h);
    m_emptyPlan->setGeometry(20, 60, listWidth - 40, 60);
    // The empty-plan hint is shown or hidden here, which is why viewWillAppear lays out again
    // after reloading.
    m_emptyPlan->setVisible(selectedExercisesArray.empty());
    m_emptyPlan->raise();

    const int left = listWidth + margin;
    const int cardWidth = qMax(0, w - left - margin);
    const int titleHeight = 56;
    const int cardTop = margin;
    const int cardHeight = qMax(0, h - 2 * margin);
    m_bannerCard->setGeometry(left, cardTop, cardWidth, cardHeight);
    // The title and the page caption share the 56-pixel strip at the top of the card, with the
    // caption in the right 200 pixels.
    m_exerciseTitle->setGeometry(left + 24, cardTop + 12, cardWidth - 220, titleHeight - 12);
    m_pageLabel->setGeometry(left + cardWidth - 200, cardTop + 12, 176, titleHeight - 12);
    // The banner fills the card below the title and leaves 16 pixels at the bottom.
    const QRect banner(left, cardTop + titleHeight, cardWidth,
                       qMax(0, cardHeight - titleHeight - 16));
    m_banner->setGeometry(banner);
    m_emptyBanner->setGeometry(banner);
    // The 44-pixel paging buttons sit 12 pixels inside the banner's edges, centred vertically.
    m_previousButton->move(banner.left() + 12, banner.center().y() - 22);
    m_nextButton->move(banner.right() - 12 - 44, banner.center().y() - 22);
    m_previousButton->raise();
    m_nextButton->raise();
    m_emptyBanner->raise();

    // The shield covers the whole screen, so any tap outside the menu lands on it.
    m_menuShield->setGeometry(rect());
    m_menu->move(w - MenuWidth - 16, 8);
    // The page number depends on the banner width, so the caption is recomputed after each layout.
    updateBannerCaption();
}

} // namespace vendara
