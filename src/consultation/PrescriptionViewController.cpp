/*
 * Builds the prescription step. Its drug table shows `datasourceArray`, which holds either the
 * whole catalog or the results of a search. A templates table adds several drugs at once, and a
 * chosen-drugs table has buttons for each time of day, food timing and deletion. A catalog
 * listener fills `allDrugsArray` and `templateArray`, while a favourites listener sets the stars
 * and, the first time, the list order. Quantity and food popups remember which button and drug
 * they edit in `selectedButton`, `selectedDrug` and `selectedTime` until a choice is picked.
 * `prepare` gathers every step's data into the case sheet.
 */
#include "consultation/PrescriptionViewController.h"

#include "consultation/ConsultationDraft.h"
#include "consultation/SelectedDrugCell1.h"
#include "consultation/StepControls.h"
#include "consultation/StepRules.h"
#include "consultation/StepTable.h"
#include "model/ClinicalCatalog.h"
#include "model/DocumentStore.h"
#include "platform/base/Console.h"
#include "platform/base/MainQueue.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Style.h"
#include "platform/ui/Theme.h"
#include "platform/ui/ViewTag.h"
#include "platform/ui/Window.h"
#include "views/CaseSheetReceiver.h"

#include <QBoxLayout>
#include <QFontDatabase>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace vendara {

namespace {
// Length of the search bar's slide across the drugs header, in milliseconds.
constexpr int SearchSlideMs = 300;
// Height of the drugs panel's header row; the search bar has the same height minus the border.
constexpr int HeaderHeight = 44;

// A white rounded card: a header row, and below it the content.
class DrugsPanel : public QWidget {
public:
    // The three widgets are reparented into the panel. The search bar is raised so it draws over
    // the header it slides across, and it is positioned by the controller through `laidOut`, not
    // here.
    DrugsPanel(QWidget *header, QWidget *searchBar, QWidget *content)
        : m_header(header)
        , m_searchBar(searchBar)
        , m_content(content) {
        for (QWidget *child : {header, searchBar, content}) {
            child->setParent(this);
        }
        m_searchBar->raise();
    }
    std::function<void()> laidOut;

protected:
    // The border is inset by half a pixel so the one-pixel line falls on whole pixels. The
    // separator runs at y = 44, just under the header.
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Theme::separator(), 1));
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        painter.fillRect(QRect(1, HeaderHeight, width() - 2, 1), Theme::separator());
    }
    void resizeEvent(QResizeEvent *) override {
        m_header->setGeometry(0, 0, width(), HeaderHeight);
        // The content sits inside the one-pixel border below the separator and leaves 11 pixels at
        // the bottom. For a 400-tall panel it is 345 tall.
        m_content->setGeometry(1, HeaderHeight + 1, width() - 2, height() - HeaderHeight - 11);
        if (laidOut) {
            laidOut();
        }
    }

private:
    QWidget *m_header;
    QWidget *m_searchBar;
    QWidget *m_content;
};

// The titles above the chosen drugs' buttons.
class DrugColumnsHeader : public QWidget {
public:
    // Fixed at 26 pixels above the chosen drugs' table.
    DrugColumnsHeader() { setFixedHeight(26); }

protected:
    // The titles are placed at the cell's own column positions for this width, so they line up
    // over the buttons. The six titles pair by index with the six widths.
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setFont(Theme::font(11, QFont::DemiBold));
        painter.setPen(Theme::secondaryLabel());
        const QList<int> lefts = SelectedDrugCell1::columnLefts(width());
        const QStringList titles{tr("MORN"),  tr("NOON"), tr("EVE"),
                                 tr("NIGHT"), tr("FOOD"), tr("COURSE")};
        const int widths[] = {SelectedDrugCell1::QuantityWidth, SelectedDrugCell1::QuantityWidth,
                              SelectedDrugCell1::QuantityWidth, SelectedDrugCell1::QuantityWidth,
                              SelectedDrugCell1::FoodWidth,     SelectedDrugCell1::CourseWidth};
        painter.drawText(QRect(20, 0, 200, height()), Qt::AlignLeft | Qt::AlignVCenter,
                         tr("MEDICINE"));
        for (int i = 0; i < titles.size(); ++i) {
            painter.drawText(QRect(lefts[i], 0, widths[i], height()), Qt::AlignCenter, titles[i]);
        }
    }
};

// Uses a named display family when it is installed, and otherwise the theme font at the same size
// and weight.
QFont emptyListFont() {
    if (QFontDatabase::hasFamily(QStringLiteral("SF Pro Display"))) {
        QFont font(QStringLiteral("SF Pro Display"));
        font.setWeight(QFont::Light);
        font.setPixelSize(22);
        return font;
    }
    return Theme::font(22, QFont::Light);
}
} // namespace

// Builds the three tables and the drugs panel with its sliding search bar, and lays out drugs and
// templates on the left, the prescription and notes on the right. The header, search button and
// search bar start without a parent and are reparented by the layouts and `DrugsPanel`.
PrescriptionViewController::PrescriptionViewController(DocumentStore &store,
                                                       ConsultationSettings settings,
                                                       QWidget *parent)
    : ConsultationStep(tr("Prescription"), store, std::move(settings), parent)
    , pickerViewChoises(foodTimingChoices())
    , m_drugs(new StepTable(QStringLiteral("drugsTableView"), StepTable::Selection::Multiple, this))
    , m_templates(
          new StepTable(QStringLiteral("templatesTableView"), StepTable::Selection::Multiple, this))
    , m_selected(new StepTable(QStringLiteral("selectedDrugsTableView"),
                               StepTable::Selection::Multiple, this))
    , m_diagnosisView(new QWidget)
    , m_searchButton(new QPushButton)
    , m_searchBar(new SearchBar)
    , m_columnHeader(nullptr)
    , m_searchSlide(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("PrescriptionViewController"));
    setNextStep(tr("Case sheet"), QStringLiteral("caseSheet"));

    m_drugs->reuseIdentifier = QStringLiteral("prescriptionCell");
    m_drugs->rowCount = [this] { return int(datasourceArray.size()); };
    // The star button is wired once per cell; which drug it toggles comes from the tag
    // `configureDrugCell` sets.
    m_drugs->makeCell = [this](int) {
        auto *cell = new CatalogItemCell;
        auto *favourite = makeAccessoryButton(QStringLiteral("deselectedFavourite"),
                                              QStringLiteral("selectedFavourite"));
        favourite->setObjectName(QStringLiteral("favouriteButton"));
        connect(favourite, &QPushButton::clicked, this,
                [this, favourite] { favouriteDrugWithSender(favourite); });
        cell->setAccessoryView(favourite);
        return cell;
    };
    m_drugs->configure = [this](QWidget *cell, int row) { configureDrugCell(cell, row); };
    m_drugs->selected = [this](int row) { drugSelected(row); };
    m_drugs->deselected = [this](int row) { drugDeselected(row); };

    // Template cells show a name line and an elided line listing the template's drugs.
    m_templates->reuseIdentifier = QStringLiteral("templateCell");
    m_templates->rowHeight = 64;
    m_templates->rowCount = [this] { return int(templateArray.size()); };
    m_templates->makeCell = [](int) {
        auto *cell = new QWidget;
        auto *layout = new QVBoxLayout(cell);
        layout->setContentsMargins(20, 8, 16, 8);
        layout->setSpacing(2);
        auto *name = new QLabel(cell);
        name->setObjectName(QStringLiteral("textLabel"));
        name->setFont(Theme::font(16, QFont::DemiBold));
        Style::setLook(name, "labelText");
        auto *detail = new ElidedLabel(cell);
        detail->setObjectName(QStringLiteral("detailTextLabel"));
        detail->setFont(Theme::font(13));
        Style::setLook(detail, "secondaryText");
        layout->addWidget(name);
        layout->addWidget(detail);
        return cell;
    };
    // The labels are found by the object names given in `makeCell`, so the two must stay equal.
    m_templates->configure = [this](QWidget *cell, int row) {
        const DrugTemplate &drugTemplate = *templateArray[row];
        cell->findChild<QLabel *>(QStringLiteral("textLabel"))
            ->setText(drugTemplate.templateName().value_or(QString()));
        cell->findChild<QLabel *>(QStringLiteral("detailTextLabel"))
            ->setText(templateDrugNames(drugTemplate));
    };
    m_templates->showSelection = [](QWidget *cell, bool selected) {
        Style::setState(cell, "templateChosen", selected);
    };
    m_templates->selected = [this](int row) { templateSelected(row); };
    m_templates->deselected = [this](int row) { templateDeselected(row); };

    m_selected->reuseIdentifier = QStringLiteral("tableCell1");
    m_selected->rowHeight = 64;
    m_selected->rowCount = [this] { return int(selectedDrugsArray.size()); };
    // All the buttons are wired once per cell. Each handler finds its drug through the button's
    // tag, which `configureSelectedCell` sets on each reuse.
    m_selected->makeCell = [this](int) {
        auto *cell = new SelectedDrugCell1;
        for (QPushButton *button : cell->quantityButtons()) {
            connect(button, &QPushButton::clicked, this,
                    [this, button] { showQuantitySelectionMenu(button); });
        }
        connect(cell->foodTypeButton, &QPushButton::clicked, this,
                [this, button = cell->foodTypeButton] { showFoodTypePicker(button); });
        connect(
            cell->deleteButton, &QPushButton::clicked, this,
            [this, button = cell->deleteButton] { removeSelectedPrescriptionWithSender(button); });
        return cell;
    };
    m_selected->configure = [this](QWidget *cell, int row) { configureSelectedCell(cell, row); };

    // The drug list's header, which the search bar slides over.
    m_diagnosisView->setObjectName(QStringLiteral("diagnosisView"));
    auto *header = new QHBoxLayout(m_diagnosisView);
    header->setContentsMargins(20, 0, 8, 0);
    header->addWidget(makeCaption(tr("Medicines")), 1);
    m_searchButton->setObjectName(QStringLiteral("search"));
    m_searchButton->setText(tr("Search"));
    m_searchButton->setCursor(Qt::PointingHandCursor);
    Style::setLook(m_searchButton, "linkButton");
    header->addWidget(m_searchButton);
    connect(m_searchButton, &QPushButton::clicked, this, &PrescriptionViewController::search);
    m_searchBar->setObjectName(QStringLiteral("medicineSearchBar"));
    m_searchBar->textField()->setPlaceholderText(tr("Search medicines"));
    m_searchBar->setAttribute(Qt::WA_StyledBackground);
    Style::setLook(m_searchBar, "medicineSearchBar");
    connect(m_searchBar, &SearchBar::textDidChange, this,
            &PrescriptionViewController::searchBarTextDidChange);
    connect(m_searchBar, &SearchBar::cancelButtonClicked, this,
            &PrescriptionViewController::searchBarCancelButtonClicked);
    connect(m_searchBar, &SearchBar::textDidEndEditing, this,
            &PrescriptionViewController::searchBarTextDidEndEditing);
    // The animation drives `m_searchBarLeading`, and each step repositions the bar.
    m_searchSlide->setDuration(SearchSlideMs);
    m_searchSlide->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_searchSlide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_searchBarLeading = value.toReal();
        placeSearchBar();
    });

    // The panel takes ownership of the header, the search bar and the drug table's view.
    auto *drugsPanel = new DrugsPanel(m_diagnosisView, m_searchBar, m_drugs->view());
    // Every panel resize repositions the search bar, so it keeps the header's width.
    drugsPanel->laidOut = [this] { placeSearchBar(); };
    m_drugsPanel = drugsPanel;

    auto *selectedContent = new QWidget;
    auto *selectedLayout = new QVBoxLayout(selectedContent);
    selectedLayout->setContentsMargins(0, 0, 0, 0);
    selectedLayout->setSpacing(0);
    selectedLayout->addWidget(new DrugColumnsHeader);
    selectedLayout->addWidget(m_selected->view(), 1);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 16);
    layout->setSpacing(12);
    auto *left = new QVBoxLayout;
    left->setSpacing(12);
    left->addWidget(m_drugsPanel, 60);
    left->addWidget(new StepPanel(tr("Templates"), m_templates->view()), 40);
    auto *right = new QVBoxLayout;
    right->setSpacing(12);
    right->addWidget(new StepPanel(tr("Prescription"), selectedContent), 48);
    right->addWidget(makeScribblePanel(tr("Notes"), QStringLiteral("prescriptionScribbleSpace")),
                     52);
    // Wide enough on a 1024-point tablet for a name with its strength on one line
    // ("Calcium carbonate 500 mg").
    layout->addLayout(left, 36);
    layout->addLayout(right, 64);
}

// The food picker may sit on the navigation view, so it is deleted explicitly. The edit menu is
// shared by the window, so its items, whose actions point at this controller, are cleared and the
// menu hidden.
PrescriptionViewController::~PrescriptionViewController() {
    // The picker and the menu live above the screen; their actions must not outlive it.
    delete pickerBackground;
    if (m_menu) {
        m_menu->hideMenu();
        m_menu->setMenuItems({});
    }
}

// Returns the edit menu the window shares, or null while this step is not in a window.
EditMenu *PrescriptionViewController::menuController() const {
    QWidget *window = Window::windowOf(this);
    return window ? EditMenu::shared(window) : nullptr;
}

// Registers the catalog listener and, when a doctor id exists, the favourites listener, both with
// this controller as context. It then fills the tables and shows the empty-list label until drugs
// arrive.
void PrescriptionViewController::viewDidLoad() {
    ConsultationStep::viewDidLoad();
    if (caseSheetPatientData) {
        setPatientLine(patientLine(caseSheetPatientData->name(), caseSheetPatientData->age(),
                                   caseSheetPatientData->gender()));
    }
    listenPrescriptionCatalog(dataBase, this, [this](const DocumentSnapshot &document) {
        catalogDocumentAdded(document);
    });
    // The stars follow the doctor's document, also when the step opened before the favourites
    // reached the step before (a resumed consultation opens the steps one after another).
    if (!m_settings.doctorId.isEmpty()) {
        listenFavouriteDrugs(dataBase, this, m_settings.doctorId,
                             [this](QList<qint64> favourites) { favouritesArrived(favourites); });
    }
    // Nothing from the catalog has arrived yet, so these reloads show any restored chosen drugs
    // against empty lists.
    m_drugs->reloadData();
    m_templates->reloadData();
    m_selected->reloadData();
    showEmptyDrugList();
}

// The search bar is outside any layout, so it has to follow each resize by hand.
void PrescriptionViewController::resizeEvent(QResizeEvent *event) {
    ConsultationStep::resizeEvent(event);
    placeSearchBar();
}

// While the slide runs, the animated leading value is used as it is; otherwise the bar snaps to
// its end position.
void PrescriptionViewController::placeSearchBar() {
    // The bar waits beside the header, off the panel, until the doctor searches.
    if (m_searchSlide->state() != QAbstractAnimation::Running) {
        // With a header 300 wide and no search, the bar starts at x = 301, past the panel's edge,
        // where the panel clips it from view.
        m_searchBarLeading = m_searching ? 0 : m_diagnosisView->width();
    }
    // Inside the panel's border, under its rounded top corners.
    m_searchBar->setGeometry(int(m_searchBarLeading) + 1, 1, m_diagnosisView->width() - 2,
                             HeaderHeight - 1);
}

// Rebuilds the drug and template lists from the catalog document, rebuilds the name index used by
// search, and points the chosen drugs at the catalog's objects.
void PrescriptionViewController::catalogDocumentAdded(const DocumentSnapshot &document) {
    applyPrescriptionCatalogDocument(document, doctorFavouritedDrugs, allDrugsArray, templateArray);
    m_drugNames = drugNameIndex(allDrugsArray);
    // Once favourites were known when a catalog arrived, `favouritesArrived` no longer reorders
    // the list.
    m_favouritesFirst = m_favouritesFirst || doctorFavouritedDrugs.has_value();
    // Drugs of a resumed consultation become the catalog's own as it arrives.
    adoptCatalogDrugs(selectedDrugsArray, allDrugsArray);
    // A new catalog replaces what a search was showing.
    datasourceArray = allDrugsArray;
    // The table reloads run on a later turn of the main queue, and the guard skips them if the
    // controller is gone by then.
    QPointer<PrescriptionViewController> self = this;
    MainQueue::post(this, [self] {
        if (!self) {
            return;
        }
        self->m_drugs->reloadData();
        self->showEmptyDrugList();
        self->m_templates->reloadData();
    });
}

// Updates the stars every time favourites arrive, but reorders only on the first arrival after the
// catalog is loaded.
void PrescriptionViewController::favouritesArrived(const QList<qint64> &favourites) {
    doctorFavouritedDrugs = favourites;
    // The favourites go to the top once, when they are first known with the catalog; after
    // that the list keeps its order under the doctor's finger and only the stars change.
    const bool reorder = !m_favouritesFirst && !allDrugsArray.empty();
    // Marks the stars on the catalog drugs, moving favourites to the front only when `reorder` is
    // true.
    markFavouriteDrugs(allDrugsArray, favourites, reorder);
    if (reorder) {
        m_drugNames = drugNameIndex(allDrugsArray);
        m_favouritesFirst = true;
        // After a reorder, an active search is run again with the bar's current text, so the
        // results follow the new order.
        datasourceArray =
            m_searching ? searchDrugs(allDrugsArray, m_drugNames, m_searchBar->textField()->text())
                        : allDrugsArray;
    }
    m_drugs->reloadData();
    showEmptyDrugList();
}

// Shows a "No Results found" label behind an empty drug list, creating it only if no background
// view is present, and removes it as soon as the list has rows.
void PrescriptionViewController::showEmptyDrugList() {
    if (!datasourceArray.empty()) {
        m_drugs->view()->setBackgroundView(nullptr);
        return;
    }
    if (m_drugs->view()->backgroundView()) {
        return;
    }
    auto *label = new QLabel(QStringLiteral("No Results found"));
    label->setObjectName(QStringLiteral("noResults"));
    label->setFont(emptyListFont());
    Style::setLook(label, "secondaryText");
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    m_drugs->view()->setBackgroundView(label);
}

// Fills a catalog row: the check image, the selection, the name and the star. The star button's
// tag is the drug id, or 0 when there is none.
void PrescriptionViewController::configureDrugCell(QWidget *cell, int row) {
    auto *item = static_cast<CatalogItemCell *>(cell);
    const DrugRef &drug = datasourceArray[row];
    // Drugs are matched by id, so a catalog drug counts as chosen even when the chosen entry is a
    // different object.
    const bool chosen = holdsDrugWithId(selectedDrugsArray, drug->drugId());
    if (chosen) {
        m_drugs->selectRow(row);
    }
    item->setImageName(chosen ? QStringLiteral("cellSelected") : QStringLiteral("cellDeselected"));
    item->textLabel()->setText(drug->drugName().value_or(QString()));
    auto *favourite = static_cast<ImageButton *>(item->accessoryView());
    // An unset favourite flag shows as not favourited.
    favourite->setSelected(drug->isFavourited == true);
    setViewTag(favourite, drug->drugId().value_or(0));
}

// Fills a chosen-drug row. Morning, noon, evening and night quantities, food timing and course go
// to the six buttons in that order, and each is empty when unset. Every button but the course gets
// the drug id as its tag.
void PrescriptionViewController::configureSelectedCell(QWidget *cell, int row) {
    auto *selected = static_cast<SelectedDrugCell1 *>(cell);
    const Drug &drug = *selectedDrugsArray[row];
    const qint64 tag = drug.drugId().value_or(0);
    selected->drugNameLabel->setText(drug.drugName().value_or(QString()));
    const std::optional<QString> titles[] = {drug.morningCount, drug.afterNoonCount,
                                             drug.eveningCount, drug.nightCount,
                                             drug.takingType,   drug.course};
    QPushButton *buttons[] = {selected->morningButton,  selected->afterNoonButton,
                              selected->eveningButton,  selected->nightButton,
                              selected->foodTypeButton, selected->courseTypeButton};
    for (int i = 0; i < 6; ++i) {
        buttons[i]->setText(titles[i].value_or(QString()));
        // The course shows as loaded; nothing here changes it.
        if (i < 5) {
            setViewTag(buttons[i], tag);
        }
    }
    setViewTag(selected->deleteButton, tag);
}

// Adds the row's drug to the chosen list and refreshes the row and the chosen table.
void PrescriptionViewController::drugSelected(int row) {
    chooseDrug(selectedDrugsArray, datasourceArray[row]);
    m_drugs->reloadRow(row);
    // Selects the row again on a later turn, and only if the controller still exists and the row
    // still shows a chosen drug.
    QPointer<PrescriptionViewController> self = this;
    MainQueue::post(this, [self, row] {
        // Unless the list changed in between and the row shows another drug now.
        if (self && row < int(self->datasourceArray.size()) &&
            holdsDrugWithId(self->selectedDrugsArray,
                            self->datasourceArray[size_t(row)]->drugId())) {
            self->m_drugs->selectRow(row);
        }
    });
    m_selected->reloadData();
    draftChanged();
}

// Takes the row's drug off the chosen list; the check mark and the chosen table follow.
void PrescriptionViewController::drugDeselected(int row) {
    unchooseDrug(selectedDrugsArray, datasourceArray[row]);
    m_drugs->reloadRow(row);
    m_selected->reloadData();
    draftChanged();
}

// Adds the template's drugs to the chosen list. The whole drug table is reloaded so those drugs
// show as chosen, and the template row is selected again on a later turn if the controller still
// exists.
void PrescriptionViewController::templateSelected(int row) {
    chooseTemplate(selectedDrugsArray, *templateArray[row]);
    m_templates->reloadRow(row);
    QPointer<PrescriptionViewController> self = this;
    MainQueue::post(this, [self, row] {
        if (self) {
            self->m_templates->selectRow(row);
        }
    });
    m_drugs->reloadData();
    m_selected->reloadData();
    draftChanged();
}

// Takes the template's drugs back off the chosen list.
void PrescriptionViewController::templateDeselected(int row) {
    unchooseTemplate(selectedDrugsArray, *templateArray[row]);
    m_templates->reloadRow(row);
    // The drug list shows the template's drugs as no longer chosen.
    m_drugs->reloadData();
    m_selected->reloadData();
    draftChanged();
}

// Removes every chosen drug whose id equals the button's tag; both tables are reloaded so the
// catalog row loses its mark too.
void PrescriptionViewController::removeSelectedPrescriptionWithSender(QObject *sender) {
    removeDrugsWithTag(selectedDrugsArray, viewTag(sender));
    m_drugs->reloadData();
    m_selected->reloadData();
    draftChanged();
}

// Toggles the star on the drug shown with this id. The new state is set on the drug and the button
// at once, then written to the doctor's document when a doctor id exists. Nothing happens if no
// drug in the current list has the button's tag.
void PrescriptionViewController::favouriteDrugWithSender(QObject *sender) {
    auto *button = qobject_cast<ImageButton *>(sender);
    const DrugRef drug = drugWithId(datasourceArray, viewTag(sender));
    if (!button || !drug) {
        // A drug without an identifier cannot be a favourite.
        return;
    }
    const bool favourite = !button->isSelected();
    drug->isFavourited = favourite;
    button->setSelected(favourite);
    if (m_settings.doctorId.isEmpty()) {
        Console::line(QStringLiteral("No doctor document to keep the favourite drugs in"));
    } else {
        setDrugFavourite(dataBase, m_settings.doctorId, drug->drugId(), favourite);
    }
    // The list keeps its order until the screen opens again.
    m_drugs->reloadData();
}

// Starts from the bar's present position, so reversing during a slide continues from where the bar
// is.
void PrescriptionViewController::slideSearchBar(qreal leading) {
    m_searchSlide->stop();
    m_searchSlide->setStartValue(m_searchBarLeading);
    m_searchSlide->setEndValue(leading);
    m_searchSlide->start();
}

// Sets `m_searching` before the slide starts, so a resize that lands after the slide keeps the bar
// at 0.
void PrescriptionViewController::search() {
    m_searching = true;
    m_searchBar->becomeFirstResponder();
    slideSearchBar(0);
}

// Each keystroke filters the full catalog again through the name index, not the previous results.
void PrescriptionViewController::searchBarTextDidChange(const QString &text) {
    datasourceArray = searchDrugs(allDrugsArray, m_drugNames, text);
    m_drugs->reloadData();
    showEmptyDrugList();
}

// Slides the bar back off the panel, clears its text and shows the full catalog again. The focus
// returns to the notes.
void PrescriptionViewController::searchBarCancelButtonClicked() {
    m_searching = false;
    m_searchBar->resignFirstResponder();
    scribbleSpace()->becomeFirstResponder();
    slideSearchBar(m_diagnosisView->width());
    {
        // Blocked so that clearing the text does not trigger `searchBarTextDidChange`; the list is
        // reset directly below.
        const QSignalBlocker quiet(m_searchBar);
        m_searchBar->textField()->clear();
    }
    datasourceArray = allDrugsArray;
    m_drugs->reloadData();
    showEmptyDrugList();
}

void PrescriptionViewController::searchBarTextDidEndEditing() {
    scribbleSpace()->becomeFirstResponder();
}

// Remembers the button and the drug with its tag. The time of day is read from the tag of the
// button's parent, and is 0 when the button has no parent. It then shows the four quantities in
// the window's shared edit menu, anchored under the button.
void PrescriptionViewController::showQuantitySelectionMenu(QPushButton *sender) {
    selectedButton = sender;
    selectedDrug = drugWithId(selectedDrugsArray, viewTag(sender));
    QWidget *container = sender->parentWidget();
    selectedTime = container ? int(viewTag(container)) : 0;
    EditMenu *menu = menuController();
    if (!menu) {
        return;
    }
    m_menu = menu;
    // The actions capture this controller, which is why the destructor clears the items.
    menu->setMenuItems({{QStringLiteral("0"), [this] { zeroSelected(); }},
                        {QStringLiteral("1/2"), [this] { halfSelected(); }},
                        {QStringLiteral("1"), [this] { oneSelected(); }},
                        {QStringLiteral("2"), [this] { twoSelected(); }}});
    menu->setArrowDirection(EditMenu::Arrow::Up);
    menu->showMenu(sender->geometry(), container ? container : sender);
}

void PrescriptionViewController::zeroSelected() {
    quantityPicked(QStringLiteral("0"));
}

void PrescriptionViewController::halfSelected() {
    quantityPicked(QStringLiteral("1/2"));
}

void PrescriptionViewController::oneSelected() {
    quantityPicked(QStringLiteral("1"));
}

void PrescriptionViewController::twoSelected() {
    quantityPicked(QStringLiteral("2"));
}

// Sets the remembered button's text. It writes the quantity into the drug field that
// `quantityField` maps the remembered time to, and leaves the drug alone when no field matches.
void PrescriptionViewController::quantityPicked(const QString &quantity) {
    if (selectedButton) {
        selectedButton->setText(quantity);
    }
    if (selectedDrug) {
        if (auto field = quantityField(selectedTime)) {
            (*selectedDrug).*field = quantity;
        }
    }
    draftChanged();
}

// Remembers the button and drug as `showQuantitySelectionMenu` does, then shows the food-timing
// picker over the navigation view, or over the window when there is none.
void PrescriptionViewController::showFoodTypePicker(QPushButton *sender) {
    selectedButton = sender;
    selectedDrug = drugWithId(selectedDrugsArray, viewTag(sender));
    NavigationController *navigation = navigationController();
    navBarView = navigation ? navigation->view() : Window::windowOf(this);
    if (!navBarView) {
        return;
    }
    const QRect frame = sender->geometry();
    // The panel's top-left corner is placed at the button's left edge and vertical middle, mapped
    // into the host view.
    const QPoint anchor =
        sender->mapTo(navBarView, QPoint(frame.x(), frame.y() + frame.height() / 2));
    // One button height per choice, so three choices make the panel three buttons tall.
    const int height = buttonHeight * int(pickerViewChoises.size());
    // The picker is built the first time and reused afterwards; only its parent and position
    // change on later calls.
    if (!pickerBackground) {
        auto *background = new OverlayLayer;
        background->setObjectName(QStringLiteral("pickerBackground"));
        background->tapped = [this] { closePicker(); };
        pickerBackground = background;
        auto *panel = new QWidget(background);
        panel->setObjectName(QStringLiteral("pickerContentView"));
        panel->setAttribute(Qt::WA_StyledBackground);
        Style::setLook(panel, "menuPanel");
        background->setShadowedPanel(panel, 0.6, 3);
        auto *stack = new QVBoxLayout(panel);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(0);
        for (const ButtonDetail &choice : pickerViewChoises) {
            auto *button = new QPushButton(choice.title, panel);
            setViewTag(button, choice.tag);
            button->setFixedHeight(buttonHeight);
            button->setCursor(Qt::PointingHandCursor);
            button->setFocusPolicy(Qt::NoFocus);
            Style::setLook(button, "foodPickerChoice");
            connect(button, &QPushButton::clicked, this,
                    [this, button] { foodPickerClicked(button); });
            stack->addWidget(button);
        }
        pickerContentView = panel;
    }
    pickerBackground->setParent(navBarView);
    pickerBackground->setGeometry(navBarView->rect());
    // The panel is as wide as the tapped button.
    pickerContentView->setGeometry(anchor.x(), anchor.y(), frame.width(), height);
    pickerBackground->show();
    pickerBackground->raise();
}

void PrescriptionViewController::foodPickerClicked(QPushButton *sender) {
    if (selectedButton) {
        selectedButton->setText(sender->text());
    }
    if (selectedDrug) {
        selectedDrug->takingType = sender->text();
    }
    draftChanged();
    // Without a drug the title still changes; the picker closes either way.
    closePicker();
}

// Hides the picker and moves it back under this controller, off the navigation view.
void PrescriptionViewController::closePicker() {
    if (pickerBackground) {
        pickerBackground->hide();
        pickerBackground->setParent(this);
    }
}

// Acts only on the "caseSheet" segue to a destination that takes case-sheet data. It hands on the
// draft, marks the case sheet as the step reached, and builds the case-sheet model from every
// step's data plus this step's drugs and notes.
void PrescriptionViewController::prepare(const StoryboardSegue &segue, QObject *) {
    if (segue.identifier() != QLatin1String("caseSheet")) {
        return;
    }
    auto *caseSheet = dynamic_cast<CaseSheetReceiver *>(segue.destination());
    if (!caseSheet) {
        return;
    }
    handOnDraft(segue);
    if (draftSession) {
        // The case sheet ends the draft when it is filed; until then it is the step reached.
        if (!draftSession->resumingTo) {
            draftSession->draft().reached = ConsultationStage::CaseSheet;
            draftChanged();
        }
        // The callback holds its own copy of the session handle, so filing discards the draft even
        // after this step is gone.
        caseSheet->setConsultationFiled([session = draftSession] { session->discard(); });
    }
    const ScribbleNote note = noteFromScribble(scribbleSpace()->drawing());
    caseSheet->setCaseSheetData(std::make_shared<CaseSheetModal>(
        caseSheetPatientData, caseSheetSymptomData, caseSheetExaminationData,
        caseSheetDiagnosisData,
        caseSheetPrescription{selectedDrugsArray, note.drawing, note.height}));
}

// Converts each chosen drug to its draft form, replacing what the draft held.
void PrescriptionViewController::saveDraft(ConsultationDraft &draft) const {
    draft.drugs.clear();
    for (const DrugRef &drug : selectedDrugsArray) {
        draft.drugs.push_back(draftDrug(*drug));
    }
    draft.prescriptionNotes = scribbleSpace()->drawing();
}

// Rebuilds the chosen drugs from the draft. If the catalog is already loaded they take its objects
// at once; otherwise `catalogDocumentAdded` does it when the catalog arrives.
void PrescriptionViewController::restoreDraft(const ConsultationDraft &draft) {
    selectedDrugsArray.clear();
    for (const DraftDrug &drug : draft.drugs) {
        selectedDrugsArray.push_back(drugFromDraft(drug));
    }
    adoptCatalogDrugs(selectedDrugsArray, allDrugsArray);
    scribbleSpace()->setDrawing(draft.prescriptionNotes);
}

} // namespace vendara
