// Case sheets fetched for the system's viewer: the copies stay while the doctor may still print
// from them, and are removed past the bound, never the one just handed to the viewer.
#include "timeline/CaseSheetViewer.h"
#include "platform/files/PrivateFiles.h"
#include "store/files/DirFileStore.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vendara;
using namespace vendara::test;

namespace {

class CaseSheetViewerCopies : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_temp.isValid());
        QString error;
        files = DirFileStore::open(m_temp.filePath(QStringLiteral("storage")), &error);
        ASSERT_TRUE(files) << error.toStdString();
        copies = m_temp.filePath(QStringLiteral("opened"));
    }

    // A sheet filed in the storage under `name`, with an address the viewer cannot open as it
    // is (so it is fetched).
    FiledCaseSheet filed(const QString &name) {
        QFile sheet(QDir(m_temp.filePath(QStringLiteral("storage"))).filePath(name));
        EXPECT_TRUE(sheet.open(QIODevice::WriteOnly));
        sheet.write("%PDF-1.4 " + name.toUtf8());
        return FiledCaseSheet{name, std::nullopt,
                              QUrl(QStringLiteral("https://files.example/sheets/") + name)};
    }

    // The local copy handed to the viewer for `sheet`.
    QString open(CaseSheetViewer &viewer, const FiledCaseSheet &sheet) {
        std::optional<QString> opened;
        viewer.open(sheet, [&](const QUrl *file, const QString *error) {
            opened = file ? file->toLocalFile() : QString();
            EXPECT_FALSE(error) << error->toStdString();
        });
        EXPECT_TRUE(waitUntil([&] { return opened.has_value(); }));
        return opened.value_or(QString());
    }

    QStringList copiesLeft() const { return QDir(copies).entryList(QDir::Files, QDir::Name); }

    std::unique_ptr<DirFileStore> files;
    QString copies;

private:
    QTemporaryDir m_temp;
};

TEST_F(CaseSheetViewerCopies, OnlyTheNewestCopiesStayAndTheOneJustOpenedAlways) {
    CaseSheetViewer viewer(
        *files, copies, [](const QUrl &) { return true; },
        CaseSheetViewer::Keep{3, std::chrono::hours(12)});
    const QStringList names{"a1.pdf", "a2.pdf", "a3.pdf", "a4.pdf", "a5.pdf"};
    for (int i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(i);
        settle(20); // file times apart, so that the newest are known
        const QString shown = open(viewer, filed(names[i]));
        ASSERT_EQ(shown, QDir(copies).filePath(names[i]));
        QFile copy(shown);
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << "the copy the viewer prints from is there";
        EXPECT_EQ(copy.readAll(), "%PDF-1.4 " + names[i].toUtf8());
        EXPECT_EQ(copiesLeft(), names.mid(std::max(0, i - 2), std::min(i + 1, 3)));
    }
    // Opened again: fetched anew, the others kept.
    EXPECT_EQ(open(viewer, filed(names[0])), QDir(copies).filePath(names[0]));
    EXPECT_EQ(copiesLeft().size(), 3);
    EXPECT_TRUE(copiesLeft().contains(names[0]));
}

TEST_F(CaseSheetViewerCopies, CopiesOlderThanTheBoundGoWhenTheViewerIsMadeAndAtTheNextOpen) {
    ASSERT_TRUE(PrivateFiles::makeFolder(copies));
    const auto leave = [&](const QString &name, qint64 hoursAgo) {
        QFile copy(QDir(copies).filePath(name));
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write("%PDF-1.4");
        ASSERT_TRUE(copy.flush()); // else the write at close would set the time again
        ASSERT_TRUE(copy.setFileTime(QDateTime::currentDateTime().addSecs(-hoursAgo * 3600),
                                     QFileDevice::FileModificationTime));
    };
    leave(QStringLiteral("yesterday.pdf"), 26);
    leave(QStringLiteral("this-morning.pdf"), 3);
    CaseSheetViewer viewer(
        *files, copies, [](const QUrl &) { return true; },
        CaseSheetViewer::Keep{16, std::chrono::hours(12)});
    EXPECT_EQ(copiesLeft(), QStringList{"this-morning.pdf"}) << "a copy of an earlier run";

    leave(QStringLiteral("this-morning.pdf"), 13);
    open(viewer, filed(QStringLiteral("now.pdf")));
    EXPECT_EQ(copiesLeft(), QStringList{"now.pdf"});
}

} // namespace
