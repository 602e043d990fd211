// A consultation that survives the end of the application's process: the real application
// runs in a child process, a doctor's choices and strokes are made on all four steps, and
// the process is killed (SIGKILL: no clean-up of any kind) a little more than a second after
// the last change. A second process opens the same appointment's consultation, is offered to
// resume it, and comes back on the prescription with everything chosen and drawn.
//
// The child runs are this test program itself, on the ConsultationKillChild tests, which do
// nothing unless the parent sets VENDARA_KILL_TEST_DIR.
#include "AppConsultation.h"

#include "platform/ui/AlertController.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <gtest/gtest.h>

#include <iostream>

using namespace vendara;
using namespace vendara::test;

namespace {

const char *FolderVariable = "VENDARA_KILL_TEST_DIR";

// One line to the parent, at once.
void tell(const QString &line) {
    std::cout << line.toStdString() << std::endl;
}

// The child's application, signed in, on the day view.
bool launchChild(AppDriver &driver) {
    if (!driver.launch()) {
        return false;
    }
    driver.logIn(Doctor, Password);
    return driver.waitForHome();
}

QString encoded(const ConsultationDraft &state) {
    return QString::fromLatin1(encodeConsultationDraft(state).toBase64());
}

// The rest of the child's first line that starts with `prefix`, waiting up to `ms` for it.
std::optional<QString> waitForLine(QProcess &child, QString &output, const QString &prefix,
                                   int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        for (const QString &line : output.split(QLatin1Char('\n'))) {
            if (line.startsWith(prefix)) {
                return line.mid(prefix.size()).trimmed();
            }
        }
        if (child.state() == QProcess::NotRunning) {
            output += QString::fromUtf8(child.readAllStandardOutput());
            break;
        }
        child.waitForReadyRead(200);
        output += QString::fromUtf8(child.readAllStandardOutput());
    }
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        if (line.startsWith(prefix)) {
            return line.mid(prefix.size()).trimmed();
        }
    }
    return std::nullopt;
}

} // namespace

// The first run: consult until the prescription, say what the steps hold, then wait to be
// killed.
TEST(ConsultationKillChild, ConsultsAndWaitsToBeKilled) {
    const QString folder = qEnvironmentVariable(FolderVariable);
    if (folder.isEmpty()) {
        GTEST_SKIP() << "run by ConsultationKill only";
    }
    AppDriver driver(QStringLiteral("vendara-test"), folder);
    ASSERT_TRUE(launchChild(driver));
    const OpenedConsultation opened = openConsultation(driver);
    ASSERT_TRUE(opened.symptoms);
    ASSERT_FALSE(opened.symptoms->presentedViewController()) << "nothing to resume yet";
    ASSERT_TRUE(consultThroughPrescription(driver.navigation(), opened.symptoms));
    tell(QStringLiteral("STATE ") +
         encoded(stateOfSteps(driver.navigation(), opened.appointmentId)));
    tell(QStringLiteral("READY"));
    // The application goes on as usual until the kill.
    waitUntil([] { return false; }, 60000);
    ADD_FAILURE() << "not killed";
}

// The second run: the same appointment's consultation offers to resume; resumed, the steps
// hold what the first run had.
TEST(ConsultationKillChild, ResumesAfterTheKill) {
    const QString folder = qEnvironmentVariable(FolderVariable);
    if (folder.isEmpty()) {
        GTEST_SKIP() << "run by ConsultationKill only";
    }
    AppDriver driver(QStringLiteral("vendara-test"), folder);
    ASSERT_TRUE(launchChild(driver));
    const OpenedConsultation opened = openConsultation(driver);
    ASSERT_TRUE(opened.symptoms);
    AlertController *alert = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        alert = qobject_cast<AlertController *>(opened.symptoms->presentedViewController());
        return alert && alert->isAppeared();
    }));
    ASSERT_EQ(alert->buttons().size(), 2);
    tell(QStringLiteral("OFFERED ") + alert->buttons()[0]->text() + QStringLiteral(" | ") +
         alert->buttons()[1]->text());
    tap(alert->buttons()[0]);
    auto *prescription = waitForTop<PrescriptionViewController>(driver.navigation());
    ASSERT_TRUE(prescription);
    // The catalog is in when the chosen drug is the catalog's own again.
    ASSERT_TRUE(waitUntil([&] {
        return prescription->selectedDrugsArray.size() == 1 &&
               std::count(prescription->allDrugsArray.begin(), prescription->allDrugsArray.end(),
                          prescription->selectedDrugsArray[0]) == 1;
    }));
    tell(QStringLiteral("STATE ") +
         encoded(stateOfSteps(driver.navigation(), opened.appointmentId)));
    driver.quit();
}

TEST(ConsultationKill, AKilledConsultationResumesWithEverythingChosenAndDrawn) {
    if (!qEnvironmentVariableIsEmpty(FolderVariable)) {
        GTEST_SKIP() << "this is a child run";
    }
    AppDriver driver;
    driver.addAccount(Doctor, Password.toUtf8());
    {
        QProcess tool;
        tool.start(QStringLiteral(VENDARA_ADMIN_BINARY), {QStringLiteral("demo")});
        ASSERT_TRUE(tool.waitForFinished(30000));
        ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    }
    const auto child = [&](const char *test) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(FolderVariable), driver.path(QString()));
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::SeparateChannels);
        process->start(
            QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_filter=ConsultationKillChild.") + QLatin1String(test)});
        return process;
    };

    auto first = child("ConsultsAndWaitsToBeKilled");
    QString firstOutput;
    ASSERT_TRUE(waitForLine(*first, firstOutput, QStringLiteral("READY"), 90000))
        << firstOutput.toStdString() << first->readAllStandardError().toStdString();
    const std::optional<QString> chosen =
        waitForLine(*first, firstOutput, QStringLiteral("STATE "), 0);
    ASSERT_TRUE(chosen);
    // Everything up to a second before the kill is on the tablet.
    QThread::msleep(1300);
    first->kill(); // SIGKILL
    ASSERT_TRUE(first->waitForFinished(10000));
    EXPECT_EQ(first->exitStatus(), QProcess::CrashExit);

    auto second = child("ResumesAfterTheKill");
    QString secondOutput;
    const std::optional<QString> resumed =
        waitForLine(*second, secondOutput, QStringLiteral("STATE "), 90000);
    ASSERT_TRUE(second->waitForFinished(30000));
    secondOutput += QString::fromUtf8(second->readAllStandardOutput());
    ASSERT_TRUE(resumed && second->exitCode() == 0)
        << secondOutput.toStdString() << second->readAllStandardError().toStdString();
    const QString offered =
        waitForLine(*second, secondOutput, QStringLiteral("OFFERED "), 0).value_or(QString());
    EXPECT_TRUE(offered.startsWith(QStringLiteral("Resume the consultation started at ")) &&
                offered.endsWith(QStringLiteral(" | Start again")))
        << offered.toStdString();

    const auto before = decodeConsultationDraft(QByteArray::fromBase64(chosen->toLatin1()));
    const auto after = decodeConsultationDraft(QByteArray::fromBase64(resumed->toLatin1()));
    ASSERT_TRUE(before && after);
    EXPECT_EQ(before->reached, ConsultationStage::Prescription);
    ASSERT_EQ(before->symptoms.size(), 1u);
    EXPECT_EQ(before->symptoms[0].duration, 3);
    EXPECT_EQ(before->symptoms[0].period, QStringLiteral("Week"));
    ASSERT_EQ(before->drugs.size(), 1u);
    EXPECT_EQ(before->drugs[0].eveningCount, QStringLiteral("1/2"));
    EXPECT_EQ(before->drugs[0].takingType, QStringLiteral("After"));
    EXPECT_EQ(before->examinationNotes.strokes().size(), 2u);
    // Everything, stroke points included.
    EXPECT_EQ(*after, *before);
}
