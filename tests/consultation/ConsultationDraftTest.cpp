// The consultation kept on the tablet: the draft's encoding (exact, and refused when
// damaged), what going back forgets, drugs that become the catalog's again, the resume
// title in the device locale.
#include "consultation/ConsultationDraft.h"

#include <QCborMap>
#include <QCborValue>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <limits>

using namespace vendara;

namespace {

// Every stroke gets the same ink, and `t` carries over from stroke to stroke, so times keep rising
// across the whole drawing. In symptomNotes the lone point of the second stroke is the third point
// overall, at t = 3/120. Its pressure is 0.1 + (1/3)/3000.
Drawing drawingOf(std::initializer_list<std::initializer_list<QPointF>> strokes, Ink ink = Ink()) {
    Drawing drawing;
    qreal t = 0;
    for (const auto &points : strokes) {
        Stroke stroke{ink, {}};
        for (const QPointF &point : points) {
            // Pressures and times that a decimal text could round.
            stroke.points.push_back({point, 0.1 + point.x() / 1000.0 / 3.0, t += 1.0 / 120.0});
        }
        drawing.append(std::move(stroke));
    }
    return drawing;
}

// Every field is filled, with edge values: an id with a slash, a quote, a newline and escaped
// non-ASCII code points, and entries whose optional fields are all empty. Each call builds an
// equal draft, so tests compare against a fresh one.
ConsultationDraft fullDraft() {
    ConsultationDraft draft;
    draft.appointmentId = QStringLiteral("Ap/\u0915\u0947 0\"\n");
    // The 250 ms checks that the start time keeps its milliseconds and its UTC zone.
    draft.startedAt = QDateTime(QDate(2026, 3, 9), QTime(10, 42, 17, 250), QTimeZone::utc());
    draft.reached = ConsultationStage::Prescription;
    draft.symptoms = {
        {4, QStringLiteral("Low back pain"), 3, QStringLiteral("Week")},
        {std::numeric_limits<qint64>::max(), std::nullopt, std::nullopt, std::nullopt}};
    draft.symptomNotes = drawingOf({{{10.5, 20.25}, {40.125, 80.0}}, {{1.0 / 3.0, 2.0 / 3.0}}});
    draft.examinationNotes = drawingOf({{{5, 5}, {6, 7}, {300.3, 120.7}}},
                                       Ink{Ink::Kind::Marker, QColor(255, 0, 0, 128), 9.5});
    // (1 << 32) + 9 = 4294967305, an id that only survives if it is encoded wider than 32 bits.
    draft.diagnoses = {{(qint64(1) << 32) + 9, QStringLiteral("Sciatica"), QStringLiteral("r4"),
                        QStringLiteral("Lower back")},
                       {std::nullopt, QStringLiteral("No id"), std::nullopt, std::nullopt}};
    // Coordinates far apart in size, 1e-9 next to 123456.789, in a single stroke.
    draft.diagnosisNotes = drawingOf({{{0, 0}, {1e-9, 123456.789}}});
    draft.drugs = {{7, QStringLiteral("Vitamin D3 60000 IU"), QStringLiteral("1"),
                    QStringLiteral("1/2"), std::nullopt, QStringLiteral("0"),
                    QStringLiteral("After"), QStringLiteral("8 weeks")},
                   {std::nullopt, QStringLiteral("Unlisted"), std::nullopt, std::nullopt,
                    std::nullopt, std::nullopt, std::nullopt, std::nullopt}};
    draft.prescriptionNotes = drawingOf({{{2, 3}, {4, 5}}});
    return draft;
}

} // namespace

TEST(ConsultationDraft, EncodingKeepsEveryChoiceAndEveryStrokePointExactly) {
    const ConsultationDraft draft = fullDraft();
    QString error;
    // The error text is printed only if decoding fails. Success requires the decoded draft to
    // compare equal to the original, field by field.
    const auto decoded = decodeConsultationDraft(encodeConsultationDraft(draft), &error);
    ASSERT_TRUE(decoded) << error.toStdString();
    EXPECT_EQ(*decoded, draft);
    // Absent stays absent, not 0 or empty.
    EXPECT_FALSE(decoded->symptoms[1].duration);
    EXPECT_FALSE(decoded->drugs[1].morningCount);
    EXPECT_EQ(decoded->examinationNotes.strokes().front().ink.color.alpha(), 128);
    // Bounds are derived from the stroke points, so they must also match after the round trip.
    EXPECT_EQ(decoded->symptomNotes.bounds(), draft.symptomNotes.bounds());
    // A blank consultation too.
    ConsultationDraft blank;
    // Only the id and the start are set. Every list and drawing stays default-empty. Comparing as
    // an optional makes a nullopt result fail.
    blank.appointmentId = QStringLiteral("A");
    blank.startedAt = QDateTime::currentDateTimeUtc();
    EXPECT_EQ(decodeConsultationDraft(encodeConsultationDraft(blank)),
              std::optional<ConsultationDraft>(blank));
}

TEST(ConsultationDraft, DamagedOrForeignBytesAreRefusedWithAReason) {
    const QByteArray good = encodeConsultationDraft(fullDraft());
    // These are, in order: no bytes, half of a valid encoding, JSON text, a CBOR map with version
    // 2, and a version-1 CBOR map with nothing else in it.
    const QByteArray cases[] = {
        QByteArray(),
        good.left(good.size() / 2),    // cut short
        QByteArray("{\"version\":1}"), // not ours
        QCborMap{{QStringLiteral("version"), 2}}.toCborValue().toCbor(),
        QCborMap{{QStringLiteral("version"), 1}}.toCborValue().toCbor(), // no appointment
    };
    for (const QByteArray &bytes : cases) {
        QString error;
        // The hex dump identifies which case was accepted.
        EXPECT_FALSE(decodeConsultationDraft(bytes, &error)) << bytes.toHex().toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
    // A stroke whose points are not (x, y, pressure, time) fours.
    ConsultationDraft odd = fullDraft();
    // The replacement has the same length as the key, so the CBOR stays well formed and only the
    // key name changes. The decoder must then reject the stroke data itself and say so in the
    // error.
    QByteArray bytes = encodeConsultationDraft(odd);
    const QByteArray width = QByteArray("width");
    ASSERT_TRUE(bytes.contains(width));
    bytes.replace(width, QByteArray("wodth"));
    QString error;
    EXPECT_FALSE(decodeConsultationDraft(bytes, &error));
    EXPECT_TRUE(error.contains(QLatin1String("stroke"))) << error.toStdString();
}

// Each row names the stage gone back to, and whether the examination notes, the diagnoses with
// their notes, and the drugs with their notes survive. Symptoms and their notes are checked as
// kept in every row.
TEST(ConsultationDraft, GoingBackForgetsTheLaterStepsOnly) {
    struct Row {
        ConsultationStage back;
        bool examination, diagnoses, drugs;
    };
    const Row rows[] = {
        {ConsultationStage::CaseSheet, true, true, true},
        {ConsultationStage::Prescription, true, true, true},
        {ConsultationStage::Diagnosis, true, true, false},
        {ConsultationStage::Examination, true, false, false},
        {ConsultationStage::Symptoms, false, false, false},
    };
    for (const Row &row : rows) {
        // A failure message carries the stage's integer value, to tell the rows apart.
        SCOPED_TRACE(int(row.back));
        ConsultationDraft draft = fullDraft();
        draft.leaveStepsAfter(row.back);
        EXPECT_EQ(draft.reached, row.back);
        EXPECT_EQ(draft.symptoms, fullDraft().symptoms);
        EXPECT_EQ(draft.symptomNotes, fullDraft().symptomNotes);
        EXPECT_EQ(!draft.examinationNotes.isEmpty(), row.examination);
        EXPECT_EQ(!draft.diagnoses.empty(), row.diagnoses);
        EXPECT_EQ(!draft.diagnosisNotes.isEmpty(), row.diagnoses);
        EXPECT_EQ(!draft.drugs.empty(), row.drugs);
        EXPECT_EQ(!draft.prescriptionNotes.isEmpty(), row.drugs);
        // Symptoms survive every row, so no row can leave the draft blank.
        EXPECT_EQ(draft.isBlank(), false);
    }
    // A default draft is blank. A single symptom-notes stroke makes it non-blank, so isBlank looks
    // at drawings as well as lists.
    ConsultationDraft draft;
    EXPECT_TRUE(draft.isBlank());
    draft.symptomNotes = drawingOf({{{1, 1}, {2, 2}}});
    EXPECT_FALSE(draft.isBlank());
}

TEST(ConsultationDraft, RestoredDrugsBecomeTheCatalogsOwnWithTheirQuantities) {
    // The catalog holds ids 3 and 7. The draft's first drug has id 7 and the second has no id.
    auto catalogDrug = std::make_shared<Drug>(7, QStringLiteral("Vitamin D3 60000 IU"));
    catalogDrug->course = QStringLiteral("8 weeks");
    const std::vector<DrugRef> catalog{std::make_shared<Drug>(3, QStringLiteral("Other")),
                                       catalogDrug};
    std::vector<DrugRef> chosen{drugFromDraft(fullDraft().drugs[0]),
                                drugFromDraft(fullDraft().drugs[1])};
    const DrugRef unlisted = chosen[1];
    // Before the catalog arrives: stand-ins with what was chosen.
    adoptCatalogDrugs(chosen, {});
    EXPECT_EQ(draftDrug(*chosen[0]), fullDraft().drugs[0]);

    // Entry 0 is replaced by the catalog's own shared pointer (pointer equality). The draft's
    // quantities and food timing are written onto that catalog drug.
    adoptCatalogDrugs(chosen, catalog);
    EXPECT_EQ(chosen[0], catalogDrug) << "the catalog's instance, shared with its list";
    EXPECT_EQ(catalogDrug->morningCount, QStringLiteral("1"));
    EXPECT_EQ(catalogDrug->afterNoonCount, QStringLiteral("1/2"));
    EXPECT_EQ(catalogDrug->nightCount, QStringLiteral("0"));
    EXPECT_EQ(catalogDrug->takingType, QStringLiteral("After"));
    EXPECT_EQ(chosen[1], unlisted) << "a drug without id stays as it was";
    // Once it is the catalog's, a later delivery changes nothing.
    catalogDrug->morningCount = QStringLiteral("2");
    adoptCatalogDrugs(chosen, catalog);
    EXPECT_EQ(catalogDrug->morningCount, QStringLiteral("2"));
}

TEST(ConsultationDraft, ResumeTitleWritesTheStartInTheLocalesTimeOfDay) {
    const QString utc = QStringLiteral("UTC");
    const QDateTime started(QDate(2026, 3, 9), QTime(10, 42), QTimeZone::utc());
    // de_DE writes 24-hour time, so 10:42 UTC stays "10:42". en_US adds an AM/PM suffix.
    EXPECT_EQ(resumeConsultationTitle(started, QStringLiteral("de_DE"), utc),
              QStringLiteral("Resume the consultation started at 10:42"));
    const QString us = resumeConsultationTitle(started, QStringLiteral("en_US"), utc);
    EXPECT_TRUE(us.startsWith(QStringLiteral("Resume the consultation started at 10:42")) &&
                us.endsWith(QStringLiteral("AM")))
        << us.toStdString();
    const QDateTime afternoon(QDate(2026, 3, 9), QTime(15, 5), QTimeZone::utc());
    // 15:05 UTC in en_US is written as 3:05. In Asia/Kolkata, which is UTC+5:30, it becomes 20:35,
    // and en_IN writes that as 8:35.
    EXPECT_TRUE(resumeConsultationTitle(afternoon, QStringLiteral("en_US"), utc).contains("3:05"));
    EXPECT_TRUE(
        resumeConsultationTitle(afternoon, QStringLiteral("en_IN"), QStringLiteral("Asia/Kolkata"))
            .contains("8:35"));
}

TEST(ConsultationDraft, EveryAppointmentIdGetsAPlainFileOfItsOwnInTheFolder) {
    const QString folder = QStringLiteral("/data/drafts");
    // The ids hold parent-directory components, a slash, 600 characters, and a newline with
    // non-ASCII code points. Each must map to a file directly inside the folder, with a name under
    // 80 characters.
    const QString ids[] = {QStringLiteral("../../etc/passwd"), QStringLiteral("a/b"),
                           QString(600, QLatin1Char('x')), QStringLiteral("\u0915\u0947\n")};
    QSet<QString> paths;
    for (const QString &id : ids) {
        const QString path = consultationDraftPath(folder, id);
        EXPECT_EQ(QFileInfo(path).absolutePath(), folder) << path.toStdString();
        EXPECT_LT(QFileInfo(path).fileName().size(), 80);
        paths.insert(path);
    }
    // Four distinct paths: no two ids may share a file.
    EXPECT_EQ(paths.size(), 4);
}
