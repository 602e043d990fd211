/*
 * Builds the printer options card and keeps it in step with its PrintController. A bar with Cancel
 * and Print sits above a two-section table: printers first, then the job's settings and, when
 * shown, a copies row. The controller passes in the printers it found through setPrinters, which
 * also picks the selection. The data-source methods rebuild each row from m_printers, m_selected
 * and the controller's PrintInfo. Button taps go back to the controller's private cancelTapped and
 * printTapped. m_searching starts true, so until setPrinters is first called the printer section
 * shows a "looking" row.
 */
#include "platform/ui/print/PrintOptionsViewController.h"

#include "platform/ui/Style.h"
#include "platform/ui/Theme.h"
#include "platform/ui/print/PrintController.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace vendara {

namespace {
// Section 0 holds the printers; every other section index is treated as the settings section by
// the data-source methods.
constexpr int PrinterSection = 0;
// Upper bound of the copies spin box; the lower bound is 1.
constexpr int MaxCopies = 99;

// `parent` may be nullptr; settingRow then reparents the label into its row.
QLabel *label(const QString &text, int size, const char *look, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setFont(Theme::font(size));
    Style::setLook(label, look);
    return label;
}

// The title gets stretch factor 1, so the accessory is pushed to the right edge. The accessory is
// reparented into the new row.
QWidget *settingRow(const QString &title, QWidget *accessory) {
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 0, 16, 0);
    layout->addWidget(label(title, 17, "labelText", row), 1);
    accessory->setParent(row);
    layout->addWidget(accessory);
    return row;
}

// None breaks out of the switch to the shared fallback, so it reads "Off".
QString sidesText(PrintInfo::Duplex duplex) {
    switch (duplex) {
    case PrintInfo::Duplex::LongEdge:
        return PrintOptionsViewController::tr("Long edge");
    case PrintInfo::Duplex::ShortEdge:
        return PrintOptionsViewController::tr("Short edge");
    case PrintInfo::Duplex::None:
        break;
    }
    return PrintOptionsViewController::tr("Off");
}

// "iso_a4_210x297mm" reads "A4", "na_letter_8.5x11in" reads "Letter".
QString mediaText(const QString &media) {
    // An empty media name means the printer's own default, as in PrintInfo.
    if (media.isEmpty()) {
        return PrintOptionsViewController::tr("Printer's default");
    }
    // A name of exactly three underscore-separated parts shows its middle part with a capital
    // initial. For example, "iso_a4_210x297mm" splits into iso, a4 and 210x297mm, giving "A4". Any
    // other shape is shown as it stands.
    const QStringList parts = media.split(QLatin1Char('_'));
    if (parts.size() == 3) {
        QString name = parts[1];
        name[0] = name[0].toUpper();
        return name;
    }
    return media;
}
} // namespace

// Only sets the presentation here; the widgets are built in viewDidLoad. The preferred size is the
// 460×520 of sizeHint.
PrintOptionsViewController::PrintOptionsViewController(PrintController *controller)
    : m_controller(controller) {
    setObjectName(QStringLiteral("printOptions"));
    setTitle(tr("Printer Options"));
    setModalPresentationStyle(ModalPresentationStyle::FormSheet);
    setPreferredContentSize(sizeHint());
}

// Builds the bar and the table, then wires the buttons. The button handlers check m_controller
// because it is a QPointer and goes null once the controller is destroyed.
void PrintOptionsViewController::viewDidLoad() {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new QWidget(this);
    bar->setFixedHeight(56);
    bar->setObjectName(QStringLiteral("printOptionsBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(8, 0, 8, 0);
    m_cancel = new QPushButton(tr("Cancel"), bar);
    m_cancel->setObjectName(QStringLiteral("printCancel"));
    Style::setLook(m_cancel, "barTextButton");
    m_print = new QPushButton(tr("Print"), bar);
    m_print->setObjectName(QStringLiteral("printPrint"));
    Style::setLook(m_print, "barTextButtonDone");
    auto *title = new QLabel(this->title(), bar);
    title->setFont(Theme::font(17, QFont::DemiBold));
    title->setAlignment(Qt::AlignCenter);
    barLayout->addWidget(m_cancel);
    barLayout->addWidget(title, 1);
    barLayout->addWidget(m_print);
    column->addWidget(bar);

    // This object is both data source and delegate, through its private bases.
    m_table = new TableView(TableView::Style::InsetGrouped, this);
    m_table->setDataSource(this);
    m_table->setDelegate(this);
    column->addWidget(m_table, 1);

    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_controller) {
            m_controller->cancelTapped();
        }
    });
    // The printer is read at tap time. When the copies control is hidden, 1 copy is sent whatever
    // m_copyCount holds.
    connect(m_print, &QPushButton::clicked, this, [this] {
        const std::optional<cups::Printer> printer = selectedPrinter();
        if (m_controller && printer) {
            m_controller->printTapped(*printer,
                                      m_controller->showsNumberOfCopies() ? m_copyCount : 1);
        }
    });
    // Reloading here shows any printers set before the view loaded. Print stays disabled until a
    // printer is selected.
    m_table->reloadData();
    updatePrintButton();
}

// Ends the searching state. The selection defaults to the first printer, or -1 when the list is
// empty, so Print is disabled.
void PrintOptionsViewController::setPrinters(const QList<cups::Printer> &printers,
                                             const std::optional<cups::Printer> &preferred) {
    m_searching = false;
    m_printers = printers;
    m_selected = m_printers.isEmpty() ? -1 : 0;
    // The printer used last, found by what names it (its description may have changed).
    for (int i = 0; preferred && i < m_printers.size(); ++i) {
        // Both name and uri must match, so two queues with the same name at different addresses
        // are told apart.
        if (m_printers[i].name == preferred->name && m_printers[i].uri == preferred->uri) {
            m_selected = i;
            break;
        }
    }
    // Before viewDidLoad there is no table; viewDidLoad does this reload itself.
    if (m_table) {
        m_table->reloadData();
        updatePrintButton();
    }
}

std::optional<cups::Printer> PrintOptionsViewController::selectedPrinter() const {
    // Guards against the -1 of an empty list and against an index left over from a longer list.
    if (m_selected < 0 || m_selected >= m_printers.size()) {
        return std::nullopt;
    }
    return m_printers[m_selected];
}

// Null until the copies row has been built, and again once that row's spin box is destroyed, since
// m_copies is a QPointer.
QSpinBox *PrintOptionsViewController::copiesControl() const {
    return m_copies;
}

// Asks the table for the row it already holds; nullptr before the view loads or for an index
// outside the list.
QWidget *PrintOptionsViewController::printerCell(int index) const {
    if (!m_table || index < 0 || index >= m_printers.size()) {
        return nullptr;
    }
    return m_table->cellForRow({PrinterSection, index});
}

void PrintOptionsViewController::updatePrintButton() {
    if (m_print) {
        m_print->setEnabled(selectedPrinter().has_value());
    }
}

// The order of this list fixes the settings rows' indexes, which cellForRow and numberOfRows rely
// on. Without a controller, a default PrintInfo is shown.
QList<std::pair<QString, QString>> PrintOptionsViewController::settingRows() const {
    const PrintInfo info = m_controller ? m_controller->printInfo() : PrintInfo();
    return {
        {tr("Double-sided"), sidesText(info.duplex)},
        {tr("Orientation"),
         info.orientation == PrintInfo::Orientation::Portrait ? tr("Portrait") : tr("Landscape")},
        {tr("Paper"), mediaText(info.media)},
    };
}

// For the settings section: 3 setting rows, plus 1 when copies are shown, gives 4.
int PrintOptionsViewController::numberOfRows(int section) {
    if (section == PrinterSection) {
        // While searching, or when nothing was found, one row says so.
        return m_printers.isEmpty() ? 1 : int(m_printers.size());
    }
    const bool copies = m_controller && m_controller->showsNumberOfCopies();
    return int(settingRows().size()) + (copies ? 1 : 0);
}

QString PrintOptionsViewController::titleForHeader(int section) {
    return section == PrinterSection ? tr("Printer") : tr("Options");
}

// Printer rows are 58 tall. The single status row and all settings rows are 46.
qreal PrintOptionsViewController::heightForRow(const IndexPath &indexPath) {
    return indexPath.section == PrinterSection && !m_printers.isEmpty() ? 58 : 46;
}

// Builds a fresh widget on every call; nothing is cached here.
QWidget *PrintOptionsViewController::cellForRow(const IndexPath &indexPath) {
    if (indexPath.section == PrinterSection) {
        if (m_printers.isEmpty()) {
            auto *row = new QWidget;
            row->setObjectName(QStringLiteral("printerStatus"));
            auto *layout = new QHBoxLayout(row);
            layout->setContentsMargins(16, 0, 16, 0);
            layout->addWidget(
                label(m_searching ? tr("Looking for printers…") : tr("No printers found"), 17,
                      "secondaryText", row));
            return row;
        }
        // indexPath.row is within range because numberOfRows returned exactly m_printers.size()
        // for this case.
        const cups::Printer &printer = m_printers[indexPath.row];
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("printerCell"));
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(16, 0, 16, 0);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addStretch();
        QLabel *name = label(printer.name, 17, "labelText", row);
        name->setObjectName(QStringLiteral("printerName"));
        texts->addWidget(name);
        // The second line appears only when the printer has details.
        if (!printer.details.isEmpty()) {
            texts->addWidget(label(printer.details, 13, "secondaryText", row));
        }
        texts->addStretch();
        layout->addLayout(texts, 1);
        // The check is drawn from m_selected, so rebuilt rows show the current selection.
        QLabel *check = label(indexPath.row == m_selected ? QStringLiteral("✓") : QString(), 20,
                              "tintText", row);
        check->setObjectName(QStringLiteral("printerCheck"));
        layout->addWidget(check);
        return row;
    }
    // Rows past the settings rows can only be the copies row, since numberOfRows adds it only when
    // copies are shown.
    const QList<std::pair<QString, QString>> rows = settingRows();
    if (indexPath.row < rows.size()) {
        const auto &[title, value] = rows[indexPath.row];
        return settingRow(title, label(value, 17, "secondaryText", nullptr));
    }
    // A new spin box is made each time the row is built. m_copyCount carries the value across
    // rebuilds, and valueChanged writes edits back into it.
    m_copies = new QSpinBox;
    m_copies->setObjectName(QStringLiteral("printCopies"));
    m_copies->setRange(1, MaxCopies);
    m_copies->setValue(m_copyCount);
    m_copies->setMinimumHeight(32);
    connect(m_copies, &QSpinBox::valueChanged, this, [this](int value) { m_copyCount = value; });
    return settingRow(tr("Copies"), m_copies);
}

// Taps in the settings section are ignored. So is the status row: with no printers, row 0 is not
// below size 0.
void PrintOptionsViewController::didSelectRow(const IndexPath &indexPath) {
    if (indexPath.section != PrinterSection || indexPath.row >= m_printers.size()) {
        return;
    }
    m_selected = indexPath.row;
    // The check moves in place: the tapped row is still handling its tap.
    for (int i = 0; i < m_printers.size(); ++i) {
        // A row the table has no cell for is skipped; cellForRow draws its check from m_selected
        // whenever it is built.
        if (QWidget *cell = printerCell(i)) {
            if (auto *check = cell->findChild<QLabel *>(QStringLiteral("printerCheck"))) {
                check->setText(i == m_selected ? QStringLiteral("✓") : QString());
            }
        }
    }
    // Enables Print now that a valid printer is selected.
    updatePrintButton();
}

} // namespace vendara
