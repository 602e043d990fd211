/*
 * Drives the reports screen from a temporary folder. Each test writes or chooses a
 * reportData.json, builds a ReportViewController on that folder inside a ScreenInWindow, then
 * reads the rows back from its table view and the console lines from a ConsoleCapture. The fixture
 * owns the folder, the capture and the window, so all three outlive every cell a test inspects.
 * Every test that writes a file does so before calling show, so the file exists before the
 * controller is built. The cases cover a full record with its fallbacks, a missing file, broken
 * files and the shipped sample list.
 */
#include "messaging/ReportViewController.h"
#include "MessagingTestSupport.h"
#include "messaging/ReportTableViewCell.h"
#include "platform/ui/ImageView.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vendara::test {
namespace {

class ReportsScreen : public ::testing::Test {
protected:
    // Writes reportData.json into the fixture's folder and replaces any earlier content. The QFile
    // closes when the helper returns, so the bytes are on disk before show builds the screen. A
    // failed open makes ASSERT_TRUE fail the test, but it returns only from this helper, so the
    // caller goes on.
    void writeReports(const QByteArray &json) {
        QFile file(folder.filePath(QStringLiteral("reportData.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(json);
    }
    // Keeps the raw controller pointer for the test's checks and hands the controller to a
    // ScreenInWindow held in window, which lives until the fixture is destroyed; calling show
    // again replaces the earlier window.
    ReportViewController *show(const QString &sampleFolder) {
        screen = new ReportViewController(sampleFolder);
        window = std::make_unique<ScreenInWindow>(screen);
        return screen;
    }

    QTemporaryDir folder;
    ConsoleCapture console;
    ReportViewController *screen = nullptr;
    std::unique_ptr<ScreenInWindow> window;
};

// The first record sets every key the row shows; the second has an unknown patient id, an empty
// gender and a diagnosis but no complaint, so each of its labels comes from a fallback.
TEST_F(ReportsScreen, RowsShowTheReportsOfTheFile) {
    writeReports(R"([
        {"patientId": "patient02", "patientName": "Arjun Mehta", "gender": "Male", "age": "52",
         "paidVia": "Card", "amount": "1500", "isFirstVisit": true,
         "complaint": "Lower back pain", "appointmentTime": "09:15AM - 09:30AM",
         "patientPhoneNumber": "+91 98450 11202"},
        {"patientId": "nobody", "gender": "", "diagnosis": "Tennis elbow"}
    ])");
    show(folder.path());
    TableView *table = screen->tableView();
    ASSERT_EQ(table->numberOfRows(0), 2);

    auto *first = cellAt<ReportTableViewCell>(table, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->property("reuseIdentifier").toString(), "reporttCell");
    EXPECT_EQ(first->reportNameLabel->text(), "Arjun Mehta (M)");
    EXPECT_EQ(first->reportAgeLabel->text(), "52");
    EXPECT_EQ(first->reportComplaintTitleLabel->text(), "Complaint");
    EXPECT_EQ(first->reportComplaintDetailLabel->text(), "Lower back pain");
    EXPECT_EQ(first->paidViaLabel->text(), "Card");
    EXPECT_EQ(first->paidViaPictureName, "paymentCardIcon");
    // The icon must actually hold an image, not just carry its name.
    EXPECT_FALSE(first->paidViaIcon->image().isNull());
    EXPECT_EQ(first->reportAmountLabel->text(), "1500");
    EXPECT_EQ(first->reportAppointmentTimeLabel->text(), "09:15AM - 09:30AM");
    EXPECT_EQ(first->mobileNumberLabel->text(), "+91 98450 11202");
    EXPECT_EQ(first->profilePictureName, "patient02");
    EXPECT_TRUE(first->isVisible());

    // A patient id that names no picture, and every other fallback.
    auto *second = cellAt<ReportTableViewCell>(table, 1);
    ASSERT_TRUE(second);
    // An unmatched patient id falls back to the placeholder name, and the image check below shows
    // that this picture loads.
    EXPECT_EQ(second->profilePictureName, "PlaceHolder");
    EXPECT_FALSE(second->reportProfileImageView->image().isNull());
    // The empty gender still shows as (M); with isFirstVisit absent, the title becomes Diagnosis
    // and the detail shows the diagnosis text.
    EXPECT_EQ(second->reportNameLabel->text(), "Name (M)");
    EXPECT_EQ(second->reportAgeLabel->text(), "18");
    EXPECT_EQ(second->reportComplaintTitleLabel->text(), "Diagnosis");
    EXPECT_EQ(second->reportComplaintDetailLabel->text(), "Tennis elbow");
    EXPECT_EQ(second->paidViaPictureName, "paymentCashIcon");
    EXPECT_EQ(second->reportAmountLabel->text(), "1000");
    // Falling back is silent: none of the defaults writes a console line.
    EXPECT_TRUE(console.all().isEmpty());
}

TEST_F(ReportsScreen, MissingFileLeavesTheListEmptyWithoutAWord) {
    // The folder itself does not exist, so there is no file to read; the screen shows zero rows,
    // writes nothing and makes its noReports label visible instead.
    show(folder.filePath(QStringLiteral("nowhere")));
    EXPECT_EQ(screen->tableView()->numberOfRows(0), 0);
    EXPECT_TRUE(console.all().isEmpty());
    auto *empty = screen->findChild<QLabel *>(QStringLiteral("noReports"));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isVisible());
}

TEST_F(ReportsScreen, BrokenFileLeavesTheListEmptyAndSaysWhy) {
    // Three ways a file can be wrong: an element with numbers where texts belong, an object at the
    // top level, and JSON cut off before its end.
    const std::vector<QByteArray> broken = {
        R"([{"patientName": "A"}, {"reportIds": [1, 2]}])", // numbers where texts belong
        R"({"patientName": "A"})",                          // not an array
        R"([{"patientName": "A"})",                         // cut short
    };
    for (const QByteArray &json : broken) {
        SCOPED_TRACE(json.toStdString());
        ConsoleCapture lines;
        writeReports(json);
        auto *reports = new ReportViewController(folder.path());
        // ScreenInWindow is a local, so each input's screen is destroyed at the end of its
        // iteration, before the next file is written.
        ScreenInWindow shown(reports);
        EXPECT_EQ(reports->tableView()->numberOfRows(0), 0);
        // Each broken file must give exactly one line, and that line starts with error:.
        ASSERT_EQ(lines.all().size(), 1);
        EXPECT_TRUE(lines.all().first().startsWith(QStringLiteral("error:")));
    }
}

// Reads the shipped resource directly and compares the screen against it: one row per array
// element in file order, each cell's picture named by that element's patientId, and every payment
// text mapped to some icon name; the failure message shows the payment text that had none.
TEST_F(ReportsScreen, ShippedReportsAllHavePicturesAndPaymentIcons) {
    QFile shipped(QStringLiteral(":/samples/reportData.json"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QJsonArray reports = QJsonDocument::fromJson(shipped.readAll()).array();
    ASSERT_FALSE(reports.isEmpty());
    show(SampleFile::resourceFolder());
    TableView *table = screen->tableView();
    ASSERT_EQ(table->numberOfRows(0), reports.size());
    for (int row = 0; row < reports.size(); ++row) {
        SCOPED_TRACE(row);
        auto *cell = cellAt<ReportTableViewCell>(table, row);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->profilePictureName, reports[row]["patientId"].toString());
        EXPECT_FALSE(cell->paidViaPictureName.isEmpty())
            << cell->paidViaLabel->text().toStdString();
    }
}

} // namespace
} // namespace vendara::test
