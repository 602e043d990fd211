/*
 * A popup that adds diagnoses either to an existing region picked from a drop-down list or under a
 * new region named in a field; a two-segment control chooses between the two. Typed names live in
 * m_typed rather than in the reused cells, and addNewCell grows numberOfRows and m_typed together.
 * The drop-down is an overlay covering the whole popup, listing diagnosisRegionArray; picking a
 * row sets selectedRegionId. Save checks the region choice, hands the names to one of two store
 * calls and dismisses without waiting. The callback records the last returned id in
 * diagnosisCountOnServer.
 */
#include "consultation/AddDiagnosisViewController.h"

#include "consultation/StepControls.h"
#include "consultation/StepRules.h"
#include "consultation/StepTable.h"
#include "model/ClinicalCatalog.h"
#include "platform/base/Console.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Assets.h"
#include "platform/ui/PresentationLayer.h"
#include "platform/ui/Style.h"
#include "platform/ui/Theme.h"
#include "platform/ui/ViewTag.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QResizeEvent>

namespace vendara {

namespace {
// One diagnosis row's height. It is also the unit of the input list's fixed height and the
// distance a new row slides.
constexpr int InputRowHeight = 60;
// One region row's height. placeRegionContainer also uses it to size the drop-down.
constexpr int RegionRowHeight = 44;

// The label has no parent until a layout takes it.
QLabel *fieldLabel(const QString &text) {
    auto *label = new QLabel(text);
    label->setFont(Theme::font(13, QFont::DemiBold));
    Style::setLook(label, "secondaryText");
    return label;
}

// The region list's own row.
class RegionNameCell : public QLabel {
public:
    RegionNameCell() {
        setObjectName(QStringLiteral("regionNameCell"));
        setFont(Theme::font(16));
        setContentsMargins(16, 0, 16, 0);
        Style::setLook(this, "labelText");
    }
};
} // namespace

// m_regionLayer is a child of this controller, m_regionContainer a child of the layer, and the
// region list a child of the container. The other widgets get their parent from the layouts built
// below.
AddDiagnosisViewController::AddDiagnosisViewController(DocumentStore &store, QWidget *parent)
    : ViewController(parent)
    , dataBase(store)
    , m_segments(new SegmentedControl({tr("Existing region"), tr("New region")}))
    , m_existingStack(new QWidget)
    , m_existingField(new QLineEdit)
    , m_newStack(new QWidget)
    , m_newField(new QLineEdit)
    , m_inputs(new StepTable(QStringLiteral("diagnosisInputTableView"),
                             StepTable::Selection::Single, this))
    , m_addRow(new QPushButton(tr("+ Add another diagnosis")))
    , m_cancel(new QPushButton(tr("Cancel")))
    , m_save(new QPushButton(tr("Save")))
    , m_offlineNote(
          new QLabel(tr("The clinic's store cannot be reached: the new diagnosis is kept on "
                        "this tablet and will be numbered when the store is reachable "
                        "again.")))
    , m_regionLayer(new OverlayLayer(this))
    , m_regionContainer(new QWidget(m_regionLayer))
    , m_regionList(new StepTable(QStringLiteral("regionInputTableView"),
                                 StepTable::Selection::Single, m_regionContainer)) {
    setObjectName(QStringLiteral("addDiagnois"));
    setAttribute(Qt::WA_StyledBackground);

    auto *title = new QLabel(tr("Add diagnosis"));
    title->setFont(Theme::font(20, QFont::Bold));
    Style::setLook(title, "labelText");

    m_segments->setObjectName(QStringLiteral("inputSegmentedControl"));
    connect(m_segments, &SegmentedControl::valueChanged, this,
            &AddDiagnosisViewController::segmentChanged);

    m_existingField->setObjectName(QStringLiteral("existingRegionField"));
    m_existingField->setPlaceholderText(tr("Choose a region"));
    // The field cannot be edited or focused. eventFilter turns a mouse release on it into opening
    // the region list.
    m_existingField->setReadOnly(true);
    m_existingField->setFocusPolicy(Qt::NoFocus);
    m_existingField->setCursor(Qt::PointingHandCursor);
    Style::setLook(m_existingField, "diagnosisField");
    // The chevron is added only when the asset is found.
    if (auto chevron = Assets::image(QStringLiteral("chevronDown"))) {
        m_existingField->addAction(chevron->icon(), QLineEdit::TrailingPosition);
    }
    m_existingField->installEventFilter(this);
    auto *existing = new QVBoxLayout(m_existingStack);
    existing->setContentsMargins(0, 0, 0, 0);
    existing->setSpacing(6);
    existing->addWidget(fieldLabel(tr("Region")));
    existing->addWidget(m_existingField);

    m_newField->setObjectName(QStringLiteral("newRegionField"));
    m_newField->setPlaceholderText(tr("Name of the new region"));
    Style::setLook(m_newField, "diagnosisField");
    auto *fresh = new QVBoxLayout(m_newStack);
    fresh->setContentsMargins(0, 0, 0, 0);
    fresh->setSpacing(6);
    fresh->addWidget(fieldLabel(tr("New region")));
    fresh->addWidget(m_newField);
    // Hidden until segmentChanged shows it for segment 1.
    m_newStack->hide();

    m_inputs->reuseIdentifier = QStringLiteral("diagnosisInputCell");
    m_inputs->rowHeight = InputRowHeight;
    m_inputs->view()->setSeparatorsVisible(false);
    // The count is read at every reload, so after addNewCell raises numberOfRows a reload shows
    // the new row.
    m_inputs->rowCount = [this] { return numberOfRows; };
    m_inputs->makeCell = [this](int row) {
        auto *cell = new QWidget;
        auto *field = new QLineEdit(cell);
        field->setPlaceholderText(tr("Diagnosis name"));
        Style::setLook(field, "diagnosisField");
        // Tag 1 is how inputField and configure find the line edit inside a cell.
        setViewTag(field, 1);
        auto *layout = new QHBoxLayout(cell);
        layout->setContentsMargins(0, 8, 0, 8);
        layout->addWidget(field);
        // The cell is filled again for other rows as the list scrolls: the row is asked.
        connect(field, &QLineEdit::textChanged, this, [this, cell](const QString &text) {
            const auto row = m_inputs->rowForCell(cell);
            // A row with no entry in m_typed is ignored instead of growing the list.
            if (row && *row < m_typed.size()) {
                m_typed[*row] = text;
            }
        });
        return cell;
    };
    m_inputs->configure = [this](QWidget *cell, int row) {
        if (auto *field = qobject_cast<QLineEdit *>(viewWithTag(cell, 1))) {
            // With signals blocked, refilling a reused cell does not emit textChanged back into
            // m_typed. value() gives an empty string for a row past the end.
            const QSignalBlocker quiet(field);
            field->setText(m_typed.value(row));
        }
    };

    m_addRow->setObjectName(QStringLiteral("addNewCell"));
    m_addRow->setCursor(Qt::PointingHandCursor);
    Style::setLook(m_addRow, "addRowButton");
    connect(m_addRow, &QPushButton::clicked, this, &AddDiagnosisViewController::addNewCell);

    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_save->setObjectName(QStringLiteral("saveButton"));
    for (QPushButton *button : {m_cancel, m_save}) {
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumHeight(44);
    }
    // The cancel button's border: width 1, grey 151.
    Style::setLook(m_cancel, "formCancelButton");
    Style::setLook(m_save, "formSaveButton");
    connect(m_cancel, &QPushButton::clicked, this, &AddDiagnosisViewController::closePopUp);
    connect(m_save, &QPushButton::clicked, this, &AddDiagnosisViewController::addDiagnosis);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);
    layout->addWidget(title);
    layout->addWidget(m_segments);
    layout->addWidget(m_existingStack);
    layout->addWidget(m_newStack);
    layout->addSpacing(4);
    layout->addWidget(fieldLabel(tr("Diagnoses")));
    // The rows' own height, up to five rows; the popup grows with them.
    m_inputs->view()->setFixedHeight(InputRowHeight);
    layout->addWidget(m_inputs->view());
    layout->addWidget(m_addRow);
    layout->addStretch(1);
    // Numbers come from the clinic's counter, which only the store can move: out of reach,
    // the save waits on the tablet and is numbered when the store decides it.
    m_offlineNote->setObjectName(QStringLiteral("offlineNumberingNote"));
    m_offlineNote->setWordWrap(true);
    Style::setLook(m_offlineNote, "noteText");
    // The note shows only while the store is unreachable. It is run once now so it matches the
    // current status, then again on every status change.
    auto showReach = [this](SyncStatus status) { m_offlineNote->setVisible(!status.reachable); };
    connect(&dataBase, &DocumentStore::syncStatusChanged, this, showReach);
    showReach(dataBase.syncStatus());
    layout->addWidget(m_offlineNote);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    layout->addLayout(buttons);

    // The region drop-down: a list under the region field, with a shadow.
    m_regionContainer->setObjectName(QStringLiteral("regionContainerView"));
    m_regionContainer->setAttribute(Qt::WA_StyledBackground);
    Style::setLook(m_regionContainer, "dropDownPanel");
    // A tap beside the list closes it, as its close button does.
    m_regionLayer->setShadowedPanel(m_regionContainer, 0.5, 2);
    // A tap on the layer outside the panel closes the list, the same as the close button.
    m_regionLayer->tapped = [this] { closeRegionInput(); };
    auto *close = new QPushButton(QStringLiteral("\u00d7"), m_regionContainer);
    close->setObjectName(QStringLiteral("closeRegionInput"));
    close->setFixedSize(32, 32);
    close->setCursor(Qt::PointingHandCursor);
    Style::setLook(close, "closeCrossButton");
    connect(close, &QPushButton::clicked, this, &AddDiagnosisViewController::closeRegionInput);
    auto *listHeader = new QHBoxLayout;
    listHeader->setContentsMargins(16, 4, 4, 0);
    listHeader->addWidget(makeCaption(tr("Regions")), 1);
    listHeader->addWidget(close);
    auto *list = new QVBoxLayout(m_regionContainer);
    list->setContentsMargins(0, 0, 0, 6);
    list->setSpacing(0);
    list->addLayout(listHeader);
    list->addWidget(m_regionList->view(), 1);
    m_regionList->reuseIdentifier = QStringLiteral("regionNameCell");
    m_regionList->rowHeight = RegionRowHeight;
    // With no region array the list has no rows, so configure and regionPicked are only called
    // while the array exists.
    m_regionList->rowCount = [this] {
        return diagnosisRegionArray ? int(diagnosisRegionArray->size()) : 0;
    };
    m_regionList->makeCell = [](int) { return new RegionNameCell; };
    m_regionList->configure = [this](QWidget *cell, int row) {
        static_cast<QLabel *>(cell)->setText(
            (*diagnosisRegionArray)[row].regionName.value_or(QString()));
    };
    m_regionList->selected = [this](int row) { regionPicked(row); };
    // The drop-down stays hidden until the region field is released on.
    m_regionLayer->hide();
}

QLineEdit *AddDiagnosisViewController::inputField(int row) const {
    QWidget *cell = m_inputs->cell(row);
    // Null when the row has no live cell.
    return cell ? qobject_cast<QLineEdit *>(viewWithTag(cell, 1)) : nullptr;
}

void AddDiagnosisViewController::resizeEvent(QResizeEvent *event) {
    ViewController::resizeEvent(event);
    // The inputs are loaded on the first resize that finds the list empty. The drop-down is placed
    // again on every resize so it stays under the field.
    if (!m_inputs->rows()) {
        m_inputs->reloadData();
    }
    placeRegionContainer();
}

void AddDiagnosisViewController::segmentChanged() {
    // Segment 1 is a new region. Any open drop-down closes when the segment changes.
    const bool newRegion = m_segments->selectedSegmentIndex() == 1;
    m_existingStack->setVisible(!newRegion);
    m_newStack->setVisible(newRegion);
    m_regionLayer->hide();
}

// Opens the drop-down in place of editing: it is placed, raised above its siblings and reloaded
// from the current region array. Returning false keeps the field from editing.
bool AddDiagnosisViewController::textFieldShouldBeginEditing(QLineEdit *) {
    placeRegionContainer();
    m_regionLayer->show();
    m_regionLayer->raise();
    m_regionList->reloadData();
    return false;
}

bool AddDiagnosisViewController::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_existingField && event->type() == QEvent::MouseButtonRelease) {
        textFieldShouldBeginEditing(m_existingField);
        return true;
    }
    return ViewController::eventFilter(watched, event);
}

void AddDiagnosisViewController::placeRegionContainer() {
    // The field's rectangle in this controller's coordinates, so the panel can sit 4 points below
    // it at the same left edge and width.
    const QRect field(m_existingField->mapTo(this, QPoint(0, 0)), m_existingField->size());
    const int rows = diagnosisRegionArray ? int(diagnosisRegionArray->size()) : 0;
    // 40 for the header, one row per region (at least one) and 6 of bottom margin. With 3 regions:
    // 40 + 132 + 6 = 178. With 10: 486.
    const int wanted = 40 + qMax(1, rows) * RegionRowHeight + 6;
    // The space below the field less 12, but never under 120. With the field ending at 200 in a
    // 500-high popup, the room is 288. So 3 regions get 178, and 10 are cut to 288.
    const int room = qMax(120, height() - field.bottom() - 12);
    // The layer covers the whole popup so that taps outside the panel reach it.
    m_regionLayer->setGeometry(rect());
    m_regionContainer->setGeometry(field.left(), field.bottom() + 4, field.width(),
                                   qMin(wanted, room));
}

void AddDiagnosisViewController::regionPicked(int row) {
    const DiagnosisRegion &region = (*diagnosisRegionArray)[row];
    m_existingField->setText(region.regionName.value_or(QString()));
    m_regionLayer->hide();
    // The region id is what the save uses; the shown name is only for display.
    selectedRegionId = region.regionId;
}

void AddDiagnosisViewController::closeRegionInput() {
    m_regionLayer->hide();
}

void AddDiagnosisViewController::addNewCell() {
    // numberOfRows and m_typed grow together, so the new row's textChanged finds its entry.
    ++numberOfRows;
    m_typed.append(QString());
    m_inputs->reloadData();
    // The new row slides up from the bottom into its place.
    if (QWidget *cell = m_inputs->cell(numberOfRows - 1)) {
        // The animation is owned by the cell and deleted when it stops. The row moves from 60
        // below its place up to 0.
        auto *slide = new QPropertyAnimation(cell, "pos", cell);
        slide->setDuration(250);
        slide->setStartValue(QPoint(0, InputRowHeight));
        slide->setEndValue(QPoint(0, 0));
        slide->setEasingCurve(QEasingCurve::OutCubic);
        slide->start(QAbstractAnimation::DeleteWhenStopped);
        if (QLineEdit *field = inputField(numberOfRows - 1)) {
            field->setFocus();
        }
    }
    // With 7 rows: min(7, 5) * 60 = 300, so rows past the fifth are reached by scrolling.
    m_inputs->view()->setFixedHeight(qMin(numberOfRows, 5) * InputRowHeight);
    setPreferredContentSize(QSize(width(), addDiagnosisPreferredHeight(numberOfRows)));
    // The popover takes its new size at once.
    if (PresentationLayer *layer = PresentationLayer::of(this)) {
        // Sending the layer a resize to its own size makes it lay out now with the new preferred
        // size.
        QResizeEvent relayout(layer->size(), layer->size());
        QApplication::sendEvent(layer, &relayout);
    }
}

void AddDiagnosisViewController::closePopUp() {
    // Closes without saving anything.
    dismiss(true);
}

void AddDiagnosisViewController::refuse(const QString &message) {
    AlertController::show(this, tr("Not saved"), message);
}

void AddDiagnosisViewController::addDiagnosis() {
    const QStringList names = diagnosisNamesToFile(m_typed);
    QPointer<AddDiagnosisViewController> self = this;
    // The popup may already be gone when this runs, since addDiagnosis dismisses it at once. The
    // QPointer skips the update then. An error is only logged, and an empty id list changes
    // nothing.
    auto given = [self](const std::vector<qint64> *ids, const StoreError *error) {
        if (error) {
            Console::line(QStringLiteral("Error : ") + error->description);
        } else if (self && ids && !ids->empty()) {
            self->diagnosisCountOnServer = ids->back();
        }
    };
    // Segment 1 requires a non-blank new region name; segment 0 requires a picked region. A
    // refusal shows an alert and leaves the popup open.
    if (m_segments->selectedSegmentIndex() == 1) {
        if (m_newField->text().trimmed().isEmpty()) {
            refuse(tr("Give the new region a name."));
            return;
        }
        addRegionWithDiagnoses(dataBase, m_newField->text(), names, given);
    } else {
        if (!selectedRegionId) {
            refuse(tr("Choose the region the diagnoses belong to."));
            return;
        }
        addDiagnosesToRegion(dataBase, *selectedRegionId, names, given);
    }
    // Dismissed as soon as the store call is made, without waiting for its result.
    dismiss(true);
}

} // namespace vendara
