/*
 * Answers the page table's questions for whichever page the screen has selected, reading the
 * screen's lists on every call rather than keeping copies. Section counts come from date keys or
 * record lists. Row counts add fixed title, total, payment or signature rows around the records,
 * and cellForRow builds a new widget on each call from the same row layout, so numberOfRows and
 * cellForRow must agree on what each row index means. Pages with dated sections also get a day
 * header above and a rule below each section, while Case History and Appointment History have one
 * undated section.
 */
#include "timeline/TimelinePageSource.h"

#include "timeline/SectionFooter.h"
#include "timeline/TimeLineViewController.h"
#include "timeline/TimelineCells.h"
#include "views/prescriptionCell.h"

#include <QPushButton>

namespace vendara {

int TimelinePageSource::numberOfSections() {
    // The Files page falls to the default, so its table has no sections.
    switch (m_screen.selectedPage) {
    case TimelinePage::CaseHistory:
    case TimelinePage::AppointmentHistory:
        return 1;
    case TimelinePage::Prescriptions:
        // Grouped pages have one section per date key. A key missing from its map still makes a
        // section, which then has only the fixed rows.
        return int(m_screen.prescriptionKeys.size());
    case TimelinePage::LabRequests:
        return int(m_screen.labRequestArray.size());
    case TimelinePage::Estimates:
        return int(m_screen.estimationKeys.size());
    case TimelinePage::Exercises:
        return int(m_screen.exerciseKeys.size());
    case TimelinePage::BillHistory:
        return int(m_screen.billHistoryArray.size());
    default:
        return 0;
    }
}

namespace {
// Looks up the records of one day and falls back to a shared static empty vector when the map is
// absent, the section is out of range or the key has no entry. Returning a reference to that
// static lets callers bind the result to a const reference without a copy.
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

int TimelinePageSource::numberOfRows(int section) {
    switch (m_screen.selectedPage) {
    case TimelinePage::CaseHistory:
        return int(m_screen.caseHistoryArray.size());
    case TimelinePage::Prescriptions:
        // The two extra rows are the title row at 0 and the signature row at the end: a day with 3
        // drugs has 5 rows, with drugs at 1 to 3 and the signature at 4.
        return int(dayOf(m_screen.prescriptionArray, m_screen.prescriptionKeys, section).size()) +
               2;
    case TimelinePage::LabRequests:
        // Indexes the list by section without a range check. An absent name list gives 0 rows.
        return int(m_screen.labRequestArray[size_t(section)]
                       .labRequestArray.value_or(QStringList())
                       .size());
    case TimelinePage::Estimates:
        // The two extra rows are the title row at 0 and the total row after the last treatment.
        return int(dayOf(m_screen.estimationArray, m_screen.estimationKeys, section).size()) + 2;
    case TimelinePage::Exercises:
        return int(dayOf(m_screen.exerciseArray, m_screen.exerciseKeys, section).size());
    case TimelinePage::BillHistory:
        // The three extra rows are the title, received and balance rows: a bill with 2 treatments
        // has 5 rows, with treatments at 1 and 2, received at 3 and balance at 4.
        return int(m_screen.billHistoryArray[size_t(section)]
                       .treatments.value_or(std::vector<timelineTreatmentObject>{})
                       .size()) +
               3;
    case TimelinePage::AppointmentHistory:
        // Store visits come first, then the appointment history records, in one section.
        return int(m_screen.storeVisits.size() + m_screen.appoitmentHistoryArray.size());
    default:
        return 0;
    }
}

qreal TimelinePageSource::heightForRow(const IndexPath &indexPath) {
    switch (m_screen.selectedPage) {
    case TimelinePage::CaseHistory:
        return caseHistoryCell::Height;
    case TimelinePage::Prescriptions:
        // Only the last row, the signature row, is 120 high, which matches the row height
        // makeSignatureRow builds. This recomputes the row count for the section on each call.
        return indexPath.row == numberOfRows(indexPath.section) - 1 ? 120 : 44;
    case TimelinePage::LabRequests:
        return 48;
    case TimelinePage::Estimates:
    case TimelinePage::BillHistory:
        return 46;
    case TimelinePage::Exercises:
        return TimelineExerciseCell::Height;
    case TimelinePage::AppointmentHistory:
        return TimelineAppointmentHistoryCell::Height;
    default:
        return 44;
    }
}

QWidget *TimelinePageSource::cellForRow(const IndexPath &indexPath) {
    const int row = indexPath.row;
    const int section = indexPath.section;
    switch (m_screen.selectedPage) {
    case TimelinePage::CaseHistory: {
        auto *cell = new caseHistoryCell;
        cell->setObjectName(QStringLiteral("caseHistoryCell"));
        // Each entry is dereferenced, so the list holds pointers that must not be null.
        cell->configure(*m_screen.caseHistoryArray[size_t(row)]);
        // The row is stored on the button so that viewProgressNote can tell from the button alone
        // which entry was tapped.
        cell->viewProgressButton->setProperty("tag", row);
        cell->viewCaseHistorybutton->setProperty("tag", row);
        // Using the screen as the context object ends the connection when the screen is destroyed.
        QObject::connect(cell->viewProgressButton, &QPushButton::clicked, &m_screen,
                         [screen = &m_screen, button = cell->viewProgressButton] {
                             screen->viewProgressNote(button);
                         });
        return cell;
    }
    case TimelinePage::Prescriptions: {
        const auto &drugs = dayOf(m_screen.prescriptionArray, m_screen.prescriptionKeys, section);
        // The last row of the day is the signature row, sized to the table's current viewport
        // width.
        if (row == int(drugs.size()) + 1) {
            QWidget *signature = makeSignatureRow(m_screen.pageTableView->viewport()->width());
            signature->setObjectName(QStringLiteral("signatureRow"));
            return signature;
        }
        auto *cell = new prescriptionCell;
        cell->setObjectName(QStringLiteral("prescriptionCell"));
        if (row == 0) {
            cell->configureTitleRow();
        } else {
            // Drug rows are offset by the title row. The row number doubles as the 1-based serial
            // number shown.
            configurePrescriptionRow(*cell, drugs[size_t(row - 1)], row);
        }
        return cell;
    }
    case TimelinePage::LabRequests: {
        const QStringList names =
            m_screen.labRequestArray[size_t(section)].labRequestArray.value_or(QStringList());
        // value returns an empty text for a row past the end of the list, rather than failing.
        QWidget *cell = makeLabRow(names.value(row));
        cell->setObjectName(QStringLiteral("labCell"));
        return cell;
    }
    case TimelinePage::Estimates: {
        const auto &treatments = dayOf(m_screen.estimationArray, m_screen.estimationKeys, section);
        auto *cell = new EstimationCell;
        cell->setObjectName(QStringLiteral("estimationCell"));
        if (row == 0) {
            cell->configureTitleRow();
        } else if (row <= int(treatments.size())) {
            const auto &treatment = treatments[size_t(row - 1)];
            cell->configureTreatmentRow(treatment.treatmentName, treatment.amount, row);
        } else {
            // Every row after the treatments is the total row, summed over all of the day's
            // treatments.
            cell->configureTotalRow(treatments);
        }
        return cell;
    }
    case TimelinePage::Exercises: {
        auto *cell = new TimelineExerciseCell;
        cell->setObjectName(QStringLiteral("exerciseCell"));
        // Indexes the day's exercises by row without a check. A missing day gives 0 rows, so no
        // such call comes for it.
        cell->configure(dayOf(m_screen.exerciseArray, m_screen.exerciseKeys, section)[size_t(row)]);
        return cell;
    }
    case TimelinePage::BillHistory: {
        const timeLineBillHistoryObject &bill = m_screen.billHistoryArray[size_t(section)];
        // Copies the bill's treatments, or an empty list when they are absent, so n is 0 and rows
        // 1 and 2 become the payment rows.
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
            // The payment type goes to both payment rows. Only the amount differs: paid on row n +
            // 1, balance on row n + 2.
            cell->configurePaymentRow(QStringLiteral("receivedCell"), bill.paymentType,
                                      bill.paidAmount);
        } else {
            cell->configurePaymentRow(QStringLiteral("balanceCell"), bill.paymentType,
                                      bill.balanceAmount);
        }
        return cell;
    }
    case TimelinePage::AppointmentHistory: {
        auto *cell = new TimelineAppointmentHistoryCell;
        cell->setObjectName(QStringLiteral("appointmentHistoryCell"));
        // Rows past the store visits map onto the history records: with 2 store visits, row 3
        // shows history record 1.
        cell->configure(
            row < int(m_screen.storeVisits.size())
                ? m_screen.storeVisits[size_t(row)]
                : m_screen.appoitmentHistoryArray[size_t(row) - m_screen.storeVisits.size()]);
        return cell;
    }
    default:
        return new QWidget;
    }
}

namespace {
// The pages whose sections are days (or bills) under a header, with a rule below each.
bool hasDatedSections(TimelinePage page) {
    // Files counts as dated here, so it gets header and footer heights even though viewForHeader
    // returns no view for it.
    return page != TimelinePage::CaseHistory && page != TimelinePage::AppointmentHistory;
}
} // namespace

qreal TimelinePageSource::heightForHeader(int) {
    // Uses the header cell's own height constant, 70, so the table reserves the same space the
    // header lays out.
    return hasDatedSections(m_screen.selectedPage) ? headerTableCell::Height : 0;
}

qreal TimelinePageSource::heightForFooter(int) {
    return hasDatedSections(m_screen.selectedPage) ? 20 : 0;
}

QWidget *TimelinePageSource::viewForHeader(int section) {
    // The file grid shows instead of the table: no header views for it.
    if (!hasDatedSections(m_screen.selectedPage) || m_screen.selectedPage == TimelinePage::Files) {
        return nullptr;
    }
    QString date;
    std::optional<QString> receipt;
    switch (m_screen.selectedPage) {
    case TimelinePage::Prescriptions:
        // Grouped pages take the date text from the section's key. Lab requests and bills take it
        // from their own record, and an absent date gives an empty text, which leaves the header
        // labels empty.
        date = m_screen.prescriptionKeys.value(section);
        break;
    case TimelinePage::LabRequests:
        date = m_screen.labRequestArray[size_t(section)].date.value_or(QString());
        break;
    case TimelinePage::Estimates:
        date = m_screen.estimationKeys.value(section);
        break;
    case TimelinePage::Exercises:
        date = m_screen.exerciseKeys.value(section);
        break;
    case TimelinePage::BillHistory:
        date = m_screen.billHistoryArray[size_t(section)].date.value_or(QString());
        // An absent receipt number still arrives as an engaged optional holding an empty text.
        receipt = m_screen.billHistoryArray[size_t(section)].receiptNumber.value_or(QString());
        break;
    default:
        break;
    }
    auto *header = new headerTableCell;
    header->setObjectName(QStringLiteral("header"));
    header->configure(date, receipt);
    return header;
}

QWidget *TimelinePageSource::viewForFooter(int) {
    if (!hasDatedSections(m_screen.selectedPage)) {
        return nullptr;
    }
    // The footer spans the viewport width. Its flag is set only for the Estimates and Bill History
    // pages.
    return new SectionFooter(m_screen.pageTableView->viewport()->width(),
                             m_screen.selectedPage == TimelinePage::Estimates ||
                                 m_screen.selectedPage == TimelinePage::BillHistory);
}

} // namespace vendara
