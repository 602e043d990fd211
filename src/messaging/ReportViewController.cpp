/*
 * Shows the sample reports as a read-only list under a column header. The constructor stacks the
 * header over a frameless table and makes itself the table's data source and delegate. viewDidLoad
 * then loads the reports file, reloads the table and, if nothing was loaded, puts a "No reports"
 * label behind it. Each row reuses or creates a ReportTableViewCell and fills it from that
 * report's row content.
 */
#include "messaging/ReportViewController.h"

#include "messaging/ReportRowContent.h"
#include "messaging/ReportTableViewCell.h"
#include "platform/ui/Style.h"
#include "views/StyledLabel.h"

#include <QBoxLayout>
#include <QLabel>

namespace vendara {

namespace {
// Column titles over the rows, lined up with the cells' columns.
QWidget *columnHeader() {
    auto *header = new QWidget;
    header->setFixedHeight(40);
    Style::setLook(header, "reportColumnHeader");
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(ReportTableViewCell::SideMargin, 0, ReportTableViewCell::SideMargin, 0);
    row->setSpacing(ReportTableViewCell::Spacing);
    // A title with a width gets exactly that width, like the cell columns; a width of 0 gives the
    // title stretch 1, like the complaint column, so the four titles sit over their columns.
    const auto add = [&](const QString &text, int width) {
        QLabel *title = captionLabel(11, header, QFont::AllUppercase);
        title->setText(text);
        if (width > 0) {
            title->setFixedWidth(width);
            row->addWidget(title);
        } else {
            row->addWidget(title, 1);
        }
    };
    add(QObject::tr("Patient"), ReportTableViewCell::PatientColumn);
    add(QObject::tr("Complaint or diagnosis"), 0);
    add(QObject::tr("Payment"), ReportTableViewCell::PaymentColumn);
    add(QObject::tr("Appointment"), ReportTableViewCell::AppointmentColumn);
    return header;
}
} // namespace

ReportViewController::ReportViewController(const QString &sampleFolder, QWidget *parent)
    : ViewController(parent)
    , m_sampleFolder(sampleFolder)
    , m_tableView(new TableView(TableView::Style::Plain, this)) {
    setObjectName(QStringLiteral("ReportViewController"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(columnHeader());
    m_tableView->setFrameShape(QFrame::NoFrame);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    layout->addWidget(m_tableView, 1);
}

void ReportViewController::viewDidLoad() {
    // When loading fails the list keeps its earlier contents, which are empty on first load, and
    // the empty label below is shown.
    if (auto reports = SampleFile::loadReports(m_sampleFolder)) {
        dataSourceArray = std::move(*reports);
    }
    m_tableView->setTableFooterView(new QWidget);
    m_tableView->reloadData();
    // An empty list says so rather than showing a blank page.
    if (dataSourceArray.empty()) {
        QLabel *empty = styledLabel(17, QFont::Normal, "secondaryText");
        empty->setObjectName(QStringLiteral("noReports"));
        empty->setText(tr("No reports"));
        empty->setAlignment(Qt::AlignCenter);
        m_tableView->setBackgroundView(empty);
    }
}

// There is one section only, so the section number is ignored.
int ReportViewController::numberOfRows(int) {
    return int(dataSourceArray.size());
}

qreal ReportViewController::heightForRow(const IndexPath &) {
    return ReportTableViewCell::RowHeight;
}

QWidget *ReportViewController::cellForRow(const IndexPath &indexPath) {
    auto *cell =
        qobject_cast<ReportTableViewCell *>(m_tableView->dequeueReusableCell(ReuseIdentifier));
    if (!cell) {
        cell = new ReportTableViewCell;
        TableView::setReuseIdentifier(cell, ReuseIdentifier);
    }
    // at() checks the row against the loaded reports. The row content is rebuilt on each call, so
    // a reused cell shows only this report's values.
    cell->configure(reportRowContent(*dataSourceArray.at(size_t(indexPath.row))));
    return cell;
}

} // namespace vendara
