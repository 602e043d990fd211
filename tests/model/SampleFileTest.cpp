/*
 * Checks SampleFile, which reads four JSON sample files (appointments, exercises, lab requests and
 * reports) from a folder into optional lists of records. A missing file answers nothing and stays
 * silent, and a present file that is wrong in any way answers nothing and writes exactly one error
 * line. Otherwise each key fills only the field of its own name and type, and absent, null and
 * unknown keys leave fields absent. The fixture writes files into a temporary folder and routes
 * Console into consoleLines, while fieldsOf, shown and FieldRow compare whole records and print
 * optional values so that absent and empty differ in failure messages.
 */
#include "model/SampleFile.h"
#include "platform/base/Console.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <tuple>
#include <type_traits>

using namespace vendara;

namespace {

QStringList consoleLines;
// Console sink for every fixture test; SetUp clears the list and installs this function, and cases
// that load several times clear it again between loads.
void captureLine(const QString &line) {
    consoleLines.append(line);
}

// Every field, for comparing whole records (exerciseObject's == looks at the id only).
auto fieldsOf(const appointmentObject &a) {
    // std::tie holds references to the fields, so comparing two tuples compares every field with
    // its own ==, including nested optional lists.
    return std::tie(a.sortId, a.patientId, a.patientName, a.age, a.gender, a.patientPhoneNumber,
                    a.patientAddress, a.dueAmount, a.lastVisited, a.isFlagged, a.isFirstVisit,
                    a.patientCategory, a.appointmentId, a.appointmentDate, a.appointmentTime,
                    a.appointmentStatus, a.checkedInTime, a.appointmentNotes, a.complaint,
                    a.diagnosis, a.durationOfComplaint, a.severity, a.symptoms, a.reportIds);
}
auto fieldsOf(const exerciseImageObject &i) {
    // Image fields in the same order as the tuple type that the exercise overload builds for each
    // picture.
    return std::tie(i.imageId, i.imageUrlString, i.mod);
}
// The pictures compared by content, not by pointer.
auto fieldsOf(const exerciseObject &e) {
    // make_tuple copies, so the returned tuple does not refer to this local images list; absent
    // images stay nullopt, which differs from an empty list.
    std::optional<std::vector<
        std::tuple<std::optional<qint64>, std::optional<QString>, std::optional<QString>>>>
        images;
    if (e.images) {
        images.emplace();
        for (const auto &image : *e.images) {
            images->emplace_back(fieldsOf(*image));
        }
    }
    return std::make_tuple(e.exerciseId, e.exerciseName, e.thumbnailUrlString, images, e.sets,
                           e.reps, e.time, e.preferredTime, e.writtenImage);
}

// A value as a failure message shows it; absent is not the empty text or list.
template <typename T> std::string shown(const T &value) {
    // The optional branch comes first, so an optional prints as absent or as its value; an empty
    // QString prints as two quotes, which tells it apart from absent in messages.
    if constexpr (requires { value.has_value(); }) {
        return value ? shown(*value) : std::string("absent");
    } else if constexpr (std::is_same_v<T, QString>) {
        return '"' + value.toStdString() + '"';
    } else if constexpr (std::is_same_v<T, bool>) {
        // bool is tested before is_integral_v because bool is integral too and would otherwise
        // print as 1 or 0.
        return value ? "true" : "false";
    } else if constexpr (std::is_integral_v<T>) {
        return std::to_string(value);
    } else if constexpr (std::is_same_v<T, patientSymptomObject>) {
        // A symptom prints its five fields in braces, each through shown, so absent fields show as
        // absent.
        return "{" + shown(value.symptomId) + ", " + shown(value.symptomName) + ", " +
               shown(value.duration) + ", " + shown(value.regionId) + ", " +
               shown(value.regionName) + "}";
    } else {
        // Anything else is walked as a range, such as a QStringList or a symptom list, and printed
        // in brackets with commas, for example ["report0", ""].
        std::string items;
        for (const auto &item : value) {
            items += (items.empty() ? "" : ", ") + shown(item);
        }
        return "[" + items + "]";
    }
}

// One field of a loaded record: its name, what its key held and what was loaded.
struct FieldRow {
    // type_identity_t stops T from being deduced from expected, so only the loaded field fixes T
    // and the literal converts to it. In {"sortId", 7, a.sortId}, T comes from a.sortId and 7
    // becomes an optional of that type.
    template <typename T>
    FieldRow(const char *field, const std::type_identity_t<std::optional<T>> &expected,
             const std::optional<T> &loaded)
        : field(field)
        , same(loaded == expected)
        , expected(shown(expected))
        , loaded(shown(loaded)) {}

    const char *field;
    // Comparison and printing happen in the constructor, so a row keeps only a flag and two texts
    // and holds no reference to the values.
    bool same;
    std::string expected;
    std::string loaded;
};

// Checks every row and reports each differing field by name, so one failure lists all the wrong
// fields, not only the first.
void expectFields(std::initializer_list<FieldRow> rows) {
    for (const FieldRow &row : rows) {
        EXPECT_TRUE(row.same) << row.field << ": expected " << row.expected << ", loaded "
                              << row.loaded;
    }
}

// Loads one of the four files from `folder` and answers the number of records, or nothing.
std::optional<size_t> loadCount(const QString &file, const QString &folder) {
    // Reduces a loader's optional list to an optional count, which keeps a failed load apart from
    // a file of zero records.
    auto count = [](const auto &records) -> std::optional<size_t> {
        if (!records) {
            return std::nullopt;
        }
        return records->size();
    };
    // Names are matched against the SampleFile constants, so the file the test writes is the one
    // the loader reads.
    if (file == QLatin1String(SampleFile::appointmentData)) {
        return count(SampleFile::loadAppointments(folder));
    }
    if (file == QLatin1String(SampleFile::exercise)) {
        return count(SampleFile::loadExercises(folder));
    }
    if (file == QLatin1String(SampleFile::labRequest)) {
        return count(SampleFile::loadLabRequests(folder));
    }
    if (file == QLatin1String(SampleFile::reportData)) {
        return count(SampleFile::loadReports(folder));
    }
    // A name outside the four files fails the test and answers nothing.
    ADD_FAILURE() << "no such sample file " << file.toStdString();
    return std::nullopt;
}

// The four file names, used by the tests that must hold for every file.
const char *const allFiles[] = {SampleFile::appointmentData, SampleFile::exercise,
                                SampleFile::labRequest, SampleFile::reportData};

class SampleFileTest : public ::testing::Test {
protected:
    // Stops the test if the temporary folder could not be made, then empties the lines left by an
    // earlier test and routes Console into them.
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        consoleLines.clear();
        Console::setSink(captureLine);
    }
    // Sets a null sink again so that lines written after the test are no longer appended.
    void TearDown() override { Console::setSink(nullptr); }

    // Writes <file>.json into the test's folder and answers the folder.
    QString write(const char *file, const QByteArray &json) {
        // Truncate replaces whatever an earlier case wrote, because several tests rewrite the same
        // file name in one folder.
        QFile out(QDir(folder.path()).filePath(QLatin1String(file) + QLatin1String(".json")));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(json);
        // out is closed when the helper returns, before the caller loads, so the loader sees every
        // written byte.
        return folder.path();
    }

    QTemporaryDir folder;
};

// --- the files we ship ---

TEST_F(SampleFileTest, ShippedFilesAreResourcesAndLoadWithoutMessages) {
    // Each file must exist as a resource and load at least three records from the resource folder,
    // and the whole loop must write no line at all.
    for (const char *file : allFiles) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/samples/%1.json").arg(QLatin1String(file))));
        const auto count = loadCount(QLatin1String(file), SampleFile::resourceFolder());
        ASSERT_TRUE(count);
        EXPECT_GE(*count, 3u);
    }
    EXPECT_TRUE(consoleLines.isEmpty()) << consoleLines.join(QLatin1Char('\n')).toStdString();
}

// Every shipped request needs all four fields and a non-empty name. Request ids must read as
// distinct numbers, and there must be at least five regions of two or more tests each, with each
// region under a single region id.
TEST_F(SampleFileTest, ShippedLabRequestsFormRegionsOfSeveralTests) {
    const auto requests = SampleFile::loadLabRequests();
    ASSERT_TRUE(requests);
    std::map<QString, QSet<QString>> regionIds; // region name -> its identifiers
    std::map<QString, int> testsPerRegion;
    QSet<qint64> numbers;
    for (const labRequestObject &request : *requests) {
        // A request without a name is traced as ?, before the assert below stops the test.
        SCOPED_TRACE(request.requestName.value_or(QStringLiteral("?")).toStdString());
        ASSERT_TRUE(request.requestId && request.requestName && request.regionId &&
                    request.regionName);
        EXPECT_FALSE(request.requestName->isEmpty());
        // The delete buttons tag each chosen test with its identifier read as a number.
        bool isNumber = false;
        // toLongLong answers 0 and clears isNumber for text that is not a number; the flag catches
        // that case, and the set size below catches repeats.
        numbers.insert(request.requestId->toLongLong(&isNumber));
        EXPECT_TRUE(isNumber);
        regionIds[*request.regionName].insert(*request.regionId);
        ++testsPerRegion[*request.regionName];
    }
    EXPECT_EQ(numbers.size(), qsizetype(requests->size())) << "request numbers repeat";
    EXPECT_GE(testsPerRegion.size(), 5u);
    for (const auto &[region, count] : testsPerRegion) {
        EXPECT_GE(count, 2) << region.toStdString();
        EXPECT_EQ(regionIds[region].size(), 1) << region.toStdString() << " has several ids";
    }
    // A region list sorted by name must differ from file order, or sorting goes unseen.
    EXPECT_NE(requests->front().regionName, testsPerRegion.begin()->first);
}

// Every shipped exercise needs an id, a name, a thumbnail with the exerciseThumbnail- prefix and
// at least two pictures with all fields filled; ids and thumbnails must not repeat.
TEST_F(SampleFileTest, ShippedExercisesHaveNamesThumbnailsAndPictures) {
    const auto exercises = SampleFile::loadExercises();
    ASSERT_TRUE(exercises);
    QSet<qint64> ids;
    QSet<QString> names;
    QSet<QString> thumbnails;
    bool someNote = false;
    for (const exerciseObjectRef &exercise : *exercises) {
        // Both id and name are asserted before the name can label the trace.
        ASSERT_TRUE(exercise->exerciseId && exercise->exerciseName);
        SCOPED_TRACE(exercise->exerciseName->toStdString());
        ids.insert(*exercise->exerciseId);
        names.insert(*exercise->exerciseName);
        ASSERT_TRUE(exercise->thumbnailUrlString);
        EXPECT_TRUE(exercise->thumbnailUrlString->startsWith(QLatin1String("exerciseThumbnail-")));
        thumbnails.insert(*exercise->thumbnailUrlString);
        ASSERT_TRUE(exercise->images);
        EXPECT_GE(exercise->images->size(), 2u);
        for (const exerciseImageObjectRef &image : *exercise->images) {
            EXPECT_TRUE(image->imageId && image->imageUrlString && image->mod);
        }
        if (exercise->writtenImage) {
            someNote = true;
            // writtenImage holds the decoded bytes, so the check looks at what they start with,
            // not at Base64 text.
            EXPECT_TRUE(exercise->writtenImage->startsWith("<svg"));
        }
    }
    EXPECT_EQ(ids.size(), qsizetype(exercises->size())) << "exercise ids repeat";
    EXPECT_EQ(thumbnails.size(), qsizetype(exercises->size())) << "thumbnails repeat";
    EXPECT_FALSE(thumbnails.contains(QStringLiteral("exerciseThumbnail-9"))) << "the fallback";
    EXPECT_TRUE(someNote) << "one exercise carries a Base64 handwritten note";
    // The chooser's search is shown with these.
    for (const char *name : {"Arm Stretch", "Forearm Curl", "Leg Raise"}) {
        EXPECT_TRUE(names.contains(QLatin1String(name))) << name;
    }
}

// Every appointment needs a sortId, a name and the other listed fields, and sortIds must not
// repeat.
TEST_F(SampleFileTest, ShippedAppointmentsAndReportsDescribeWholePatients) {
    const auto appointments = SampleFile::loadAppointments();
    ASSERT_TRUE(appointments);
    ASSERT_FALSE(appointments->empty());
    QSet<qint64> sortIds;
    for (const appointmentObjectRef &a : *appointments) {
        ASSERT_TRUE(a->sortId && a->patientName);
        SCOPED_TRACE(a->patientName->toStdString());
        sortIds.insert(*a->sortId);
        EXPECT_TRUE(a->patientId && a->age && a->gender && a->appointmentId && a->appointmentDate &&
                    a->appointmentTime && a->appointmentStatus && a->complaint && a->symptoms &&
                    a->reportIds);
    }
    EXPECT_EQ(sortIds.size(), qsizetype(appointments->size()));
    // The week grid's appointment: a patient whose picture and slot the screens can show.
    const appointmentObject &first = *appointments->front();
    // The first record's date and slot are compared as the exact texts stored, with no date
    // parsing.
    EXPECT_EQ(first.appointmentDate, QStringLiteral("21/10/2019"));
    EXPECT_EQ(first.appointmentTime, QStringLiteral("08:30AM - 08:45AM"));
    ASSERT_TRUE(first.symptoms);
    EXPECT_FALSE(first.symptoms->empty());

    const auto reports = SampleFile::loadReports();
    ASSERT_TRUE(reports);
    QSet<QString> paidVia;
    bool firstVisit = false;
    bool followUp = false;
    for (const reportObjectRef &r : *reports) {
        ASSERT_TRUE(r->patientName);
        SCOPED_TRACE(r->patientName->toStdString());
        EXPECT_TRUE(r->patientId && r->age && r->gender && r->patientPhoneNumber && r->amount &&
                    r->paidVia && r->appointmentTime && r->isFirstVisit);
        // A report without paidVia would count under the empty text, but the check above already
        // requires paidVia.
        paidVia.insert(r->paidVia.value_or(QString()));
        // The row shows the complaint on a first visit and the diagnosis otherwise.
        if (r->isFirstVisit.value_or(false)) {
            firstVisit = true;
            EXPECT_TRUE(r->complaint);
        } else {
            followUp = true;
            EXPECT_TRUE(r->diagnosis);
        }
    }
    // At least five reports, with both visit kinds and both Card and Cash payments among them.
    EXPECT_GE(reports->size(), 5u);
    EXPECT_TRUE(firstVisit && followUp);
    EXPECT_TRUE(paidVia.contains(QStringLiteral("Card")) &&
                paidVia.contains(QStringLiteral("Cash")));
}

// --- what a file may hold ---

TEST_F(SampleFileTest, MissingFileIsSilentAndEmptyArrayLoadsNothing) {
    // For each file, the missing-file check runs before write creates the file. A
    // whitespace-padded empty array then loads zero records, which loadCount keeps apart from a
    // failed load.
    for (const char *file : allFiles) {
        SCOPED_TRACE(file);
        EXPECT_FALSE(loadCount(QLatin1String(file), folder.path())) << "no file";
        EXPECT_EQ(loadCount(QLatin1String(file), write(file, " [ ]\n")), 0u) << "empty array";
    }
    // Neither a missing file nor an empty array writes a line.
    EXPECT_TRUE(consoleLines.isEmpty()) << consoleLines.join(QLatin1Char('\n')).toStdString();
}

TEST_F(SampleFileTest, WrongContentFailsTheWholeFileWithOneLine) {
    const QByteArray goodLab = R"({"requestId": "1", "requestName": "ESR", "regionName": "Blood"})";
    struct Case {
        const char *name;
        const char *file;
        QByteArray json;
        const char *where; // part of the message that says what went wrong
    } cases[] = {
        {"top level object", SampleFile::appointmentData, R"({"sortId": 1})",
         "top level: expected an array, found an object"},
        {"top level text", SampleFile::labRequest, R"("labRequest")", "top level"},
        {"not JSON", SampleFile::reportData, R"([{"sortId": 1,}])", "not valid JSON"},
        {"empty file", SampleFile::exercise, "", "not valid JSON"},
        {"broken UTF-8", SampleFile::labRequest, "[{\"requestName\": \"X-Ray \xff\"}]", "UTF-8"},
        {"element null", SampleFile::labRequest, "[null]", "[0]: expected an object, found null"},
        {"element array", SampleFile::reportData, "[[]]", "[0]: expected an object"},
        {"integer as text", SampleFile::appointmentData, R"([{"sortId": "1"}])",
         "[0].sortId: expected an integer, found a string"},
        {"integer written 1.0", SampleFile::appointmentData, R"([{"sortId": 1.0}])",
         "[0].sortId: expected an integer"},
        {"integer with exponent", SampleFile::reportData, R"([{"dueAmount": 1e3}])",
         "[0].dueAmount"},
        {"integer out of range", SampleFile::exercise, R"([{"exerciseId": 9223372036854775808}])",
         "not valid JSON"},
        {"text as integer", SampleFile::reportData, R"([{"patientName": 5}])",
         "[0].patientName: expected a string, found an integer"},
        {"age as integer", SampleFile::appointmentData, R"([{"age": 41}])", "[0].age"},
        {"boolean as number", SampleFile::appointmentData, R"([{"isFlagged": 1}])",
         "[0].isFlagged"},
        {"boolean as text", SampleFile::reportData, R"([{"isFirstVisit": "true"}])",
         "[0].isFirstVisit"},
        {"report ids as numbers", SampleFile::reportData, R"([{"reportIds": [1, 2]}])",
         "[0].reportIds[0]: expected a string, found an integer"},
        {"report ids as text", SampleFile::appointmentData, R"([{"reportIds": "report0"}])",
         "[0].reportIds: expected an array, found a string"},
        {"null inside a list", SampleFile::appointmentData, R"([{"reportIds": ["a", null]}])",
         "[0].reportIds[1]"},
        {"symptoms as object", SampleFile::appointmentData, R"([{"symptoms": {}}])",
         "[0].symptoms: expected an array, found an object"},
        {"symptom as text", SampleFile::reportData, R"([{"symptoms": ["Neck pain"]}])",
         "[0].symptoms[0]: expected an object"},
        {"symptom field", SampleFile::appointmentData,
         R"([{"symptoms": [{"symptomName": "Swelling"}, {"symptomId": 13}]}])",
         "[0].symptoms[1].symptomId"},
        {"last element wrong", SampleFile::labRequest,
         "[" + goodLab + "," + goodLab + R"(,{"regionName": 4}])", "[2].regionName"},
        {"pictures as object", SampleFile::exercise, R"([{"images": {"imageId": 1}}])",
         "[0].images: expected an array"},
        {"picture field", SampleFile::exercise, R"([{"images": [{"imageId": "1"}]}])",
         "[0].images[0].imageId"},
        {"note not Base64", SampleFile::exercise, R"([{"writtenImage": "not base64!"}])",
         "[0].writtenImage: not Base64"},
        {"note unpadded", SampleFile::exercise, R"([{"writtenImage": "QQ"}])", "[0].writtenImage"},
        {"note one character", SampleFile::exercise, R"([{"writtenImage": "Q"}])",
         "[0].writtenImage"},
        {"note with line break", SampleFile::exercise, R"([{"writtenImage": "QUJD\nQUJD"}])",
         "[0].writtenImage"},
        {"note as number", SampleFile::exercise, R"([{"writtenImage": 5}])",
         "[0].writtenImage: expected a Base64 string"},
    };
    // The cases cover the top level, each element, field types, nested lists, pictures and the
    // Base64 note. A note that is unpadded, a single character or split by a line break is
    // rejected just like one with invalid characters.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so the single expected line belongs to this load.
        consoleLines.clear();
        // write reuses the fixture's folder and replaces the previous case's file of the same
        // name.
        EXPECT_FALSE(loadCount(QLatin1String(c.file), write(c.file, c.json)));
        ASSERT_EQ(consoleLines.size(), 1);
        const QString line = consoleLines.front();
        // The prefix names the file, not its folder.
        EXPECT_TRUE(line.startsWith(QStringLiteral("error:%1.json: ").arg(QLatin1String(c.file))))
            << line.toStdString();
        EXPECT_TRUE(line.contains(QLatin1String(c.where))) << line.toStdString();
    }
}

// A directory is created under the file's name, so the file is found but cannot be read; unlike a
// missing file, this fails with one error line.
TEST_F(SampleFileTest, UnreadableFileFailsWithOneLine) {
    // Found by name but not a readable file.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("reportData.json")));
    EXPECT_FALSE(SampleFile::loadReports(folder.path()));
    ASSERT_EQ(consoleLines.size(), 1);
    EXPECT_TRUE(consoleLines.front().startsWith(QLatin1String("error:reportData.json: ")))
        << consoleLines.front().toStdString();
}

// --- what a record becomes ---

TEST_F(SampleFileTest, AppointmentFieldsComeFromTheirOwnKeys) {
    // One record with every appointment key set; a negative dueAmount and an empty string inside
    // reportIds are kept as stored.
    const auto loaded = SampleFile::loadAppointments(write(SampleFile::appointmentData, R"([{
        "sortId": 7, "patientId": "p7", "patientName": "Meera Nair", "age": "34",
        "gender": "Female", "patientPhoneNumber": "+91 1", "patientAddress": "12 Lake View Road",
        "dueAmount": -250, "lastVisited": "05/10/2019", "isFlagged": true, "isFirstVisit": false,
        "patientCategory": 2, "appointmentId": "A1", "appointmentDate": "21/10/2019",
        "appointmentTime": "08:30AM - 08:45AM", "appointmentStatus": 3, "checkedInTime": "08:22AM",
        "appointmentNotes": "Notes", "complaint": "Knee pain", "diagnosis": "Osteoarthritis",
        "durationOfComplaint": "3 months", "severity": "6",
        "symptoms": [{"symptomId": "13", "symptomName": "Swelling", "duration": "2 weeks",
                      "regionId": "4", "regionName": "Knee"}],
        "reportIds": ["report0", ""]
    }])"));
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->size(), 1u);
    const appointmentObject &a = *loaded->front();
    // Each row gives the key, the value written in the JSON and the loaded field.
    expectFields({
        {"sortId", 7, a.sortId},
        {"patientId", QStringLiteral("p7"), a.patientId},
        {"patientName", QStringLiteral("Meera Nair"), a.patientName},
        {"age", QStringLiteral("34"), a.age},
        {"gender", QStringLiteral("Female"), a.gender},
        {"patientPhoneNumber", QStringLiteral("+91 1"), a.patientPhoneNumber},
        {"patientAddress", QStringLiteral("12 Lake View Road"), a.patientAddress},
        {"dueAmount", -250, a.dueAmount},
        {"lastVisited", QStringLiteral("05/10/2019"), a.lastVisited},
        {"isFlagged", true, a.isFlagged},
        {"isFirstVisit", false, a.isFirstVisit},
        {"patientCategory", 2, a.patientCategory},
        {"appointmentId", QStringLiteral("A1"), a.appointmentId},
        {"appointmentDate", QStringLiteral("21/10/2019"), a.appointmentDate},
        {"appointmentTime", QStringLiteral("08:30AM - 08:45AM"), a.appointmentTime},
        {"appointmentStatus", 3, a.appointmentStatus},
        {"checkedInTime", QStringLiteral("08:22AM"), a.checkedInTime},
        {"appointmentNotes", QStringLiteral("Notes"), a.appointmentNotes},
        {"complaint", QStringLiteral("Knee pain"), a.complaint},
        {"diagnosis", QStringLiteral("Osteoarthritis"), a.diagnosis},
        {"durationOfComplaint", QStringLiteral("3 months"), a.durationOfComplaint},
        {"severity", QStringLiteral("6"), a.severity},
        {"symptoms",
         std::vector<patientSymptomObject>{{QStringLiteral("13"), QStringLiteral("Swelling"),
                                            QStringLiteral("2 weeks"), QStringLiteral("4"),
                                            QStringLiteral("Knee")}},
         a.symptoms},
        {"reportIds", QStringList{QStringLiteral("report0"), QString()}, a.reportIds},
    });
    // A complete, well-typed record writes no line.
    EXPECT_TRUE(consoleLines.isEmpty());
}

// appointmentDate is in the JSON but has no row, so its value is not checked; reports add amount
// and paidVia to the appointment keys.
TEST_F(SampleFileTest, ReportFieldsComeFromTheirOwnKeys) {
    const auto loaded = SampleFile::loadReports(write(SampleFile::reportData, R"([{
        "sortId": 3, "patientId": "p3", "patientName": "Lena Fischer", "age": "28",
        "gender": "Female", "patientPhoneNumber": "+91 3", "patientAddress": "221 Garden Lane",
        "dueAmount": 0, "lastVisited": "11/10/2019", "isFlagged": false, "isFirstVisit": true,
        "patientCategory": 0, "appointmentId": "A3", "appointmentDate": "ignored",
        "appointmentTime": "10:00AM - 10:15AM", "appointmentStatus": 4, "checkedInTime": "09:52AM",
        "amount": "800", "paidVia": "Card", "appointmentNotes": "N", "complaint": "Heel pain",
        "diagnosis": "Plantar fasciitis", "durationOfComplaint": "1 month", "severity": "5",
        "symptoms": [], "reportIds": []
    }])"));
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->size(), 1u);
    const reportObject &r = *loaded->front();
    expectFields({
        {"sortId", 3, r.sortId},
        {"patientId", QStringLiteral("p3"), r.patientId},
        {"patientName", QStringLiteral("Lena Fischer"), r.patientName},
        {"age", QStringLiteral("28"), r.age},
        {"gender", QStringLiteral("Female"), r.gender},
        {"patientPhoneNumber", QStringLiteral("+91 3"), r.patientPhoneNumber},
        {"patientAddress", QStringLiteral("221 Garden Lane"), r.patientAddress},
        {"dueAmount", 0, r.dueAmount},
        {"lastVisited", QStringLiteral("11/10/2019"), r.lastVisited},
        {"isFlagged", false, r.isFlagged},
        {"isFirstVisit", true, r.isFirstVisit},
        {"patientCategory", 0, r.patientCategory},
        {"appointmentId", QStringLiteral("A3"), r.appointmentId},
        {"appointmentTime", QStringLiteral("10:00AM - 10:15AM"), r.appointmentTime},
        {"appointmentStatus", 4, r.appointmentStatus},
        {"checkedInTime", QStringLiteral("09:52AM"), r.checkedInTime},
        {"amount", QStringLiteral("800"), r.amount},
        {"paidVia", QStringLiteral("Card"), r.paidVia},
        {"appointmentNotes", QStringLiteral("N"), r.appointmentNotes},
        {"complaint", QStringLiteral("Heel pain"), r.complaint},
        {"diagnosis", QStringLiteral("Plantar fasciitis"), r.diagnosis},
        {"durationOfComplaint", QStringLiteral("1 month"), r.durationOfComplaint},
        {"severity", QStringLiteral("5"), r.severity},
        // An empty list is present, not absent.
        {"symptoms", std::vector<patientSymptomObject>(), r.symptoms},
        {"reportIds", QStringList(), r.reportIds},
    });
}

// The second picture is an empty object, which loads as a picture with every field absent rather
// than being dropped.
TEST_F(SampleFileTest, ExerciseAndLabRequestFieldsComeFromTheirOwnKeys) {
    const auto exercises = SampleFile::loadExercises(write(SampleFile::exercise, R"([{
        "exerciseId": 4, "exerciseName": "Leg Raise", "thumbnailUrlString": "exerciseThumbnail-2",
        "images": [{"imageId": 1, "imageUrlString": "https://a.example/1.svg", "mod": "Hold"},
                   {}],
        "sets": 3, "reps": 10, "time": 5, "preferredTime": "Morning", "writtenImage": "AAEC/w=="
    }])"));
    ASSERT_TRUE(exercises);
    ASSERT_EQ(exercises->size(), 1u);
    // Built field by field from a default exerciseObject, whose fields all start absent.
    exerciseObject expected;
    expected.exerciseId = 4;
    expected.exerciseName = QStringLiteral("Leg Raise");
    expected.thumbnailUrlString = QStringLiteral("exerciseThumbnail-2");
    auto picture = std::make_shared<exerciseImageObject>();
    picture->imageId = 1;
    picture->imageUrlString = QStringLiteral("https://a.example/1.svg");
    picture->mod = QStringLiteral("Hold");
    // The expected pictures are shared objects like the loaded ones, and the second is left
    // default to match the empty JSON object.
    expected.images = {picture, std::make_shared<exerciseImageObject>()};
    expected.sets = 3;
    expected.reps = 10;
    expected.time = 5;
    expected.preferredTime = QStringLiteral("Morning");
    // The explicit length 4 keeps the zero byte, where a plain C string would end.
    expected.writtenImage = QByteArray("\x00\x01\x02\xff", 4);
    // fieldsOf compares the pictures by content, because the loaded and the built pictures are
    // separate objects.
    EXPECT_TRUE(fieldsOf(*exercises->front()) == fieldsOf(expected));

    const auto requests = SampleFile::loadLabRequests(write(SampleFile::labRequest, R"([
        {"requestId": "201", "requestName": "ESR", "regionId": "R10", "regionName": "Blood Tests"}
    ])"));
    ASSERT_TRUE(requests);
    const labRequestObject expectedRequest{QStringLiteral("201"), QStringLiteral("ESR"),
                                           QStringLiteral("R10"), QStringLiteral("Blood Tests")};
    // Lab requests compare all four fields with ==, as the equality test below checks.
    EXPECT_EQ(*requests, std::vector<labRequestObject>{expectedRequest});
}

TEST_F(SampleFileTest, AbsentNullAndUnknownKeysLeaveFieldsAbsent) {
    // A default appointmentObject has every field absent, so comparing whole records against it
    // checks all fields at once.
    const appointmentObject none;
    struct Case {
        const char *name;
        QByteArray element;
        std::function<void(const appointmentObject &)> check;
    } cases[] = {
        {"empty object", "{}", [&](auto &a) { EXPECT_TRUE(fieldsOf(a) == fieldsOf(none)); }},
        {"every key null",
         R"({"sortId": null, "patientName": null, "dueAmount": null, "isFlagged": null,
             "appointmentDate": null, "symptoms": null, "reportIds": null})",
         [&](auto &a) { EXPECT_TRUE(fieldsOf(a) == fieldsOf(none)); }},
        {"unknown keys", R"({"PatientName": 5, "sortID": "x", "notes": {"a": [1.5]},
                             "$bytes": "!!", "patientName": "Arjun Mehta"})",
         [](auto &a) {
             // Keys match exactly, including case, so PatientName and sortID are ignored, and
             // unknown keys of any type, nested values included, cause no error.
             EXPECT_EQ(a.patientName, QStringLiteral("Arjun Mehta"));
             EXPECT_FALSE(a.sortId);
             EXPECT_FALSE(a.appointmentNotes);
         }},
        {"empty text and lists stay present",
         R"({"patientName": "", "dueAmount": 0, "isFlagged": false, "symptoms": [],
             "reportIds": []})",
         [](auto &a) {
             // Empty text, zero, false and empty lists are present values, not absent ones.
             EXPECT_EQ(a.patientName, QString());
             EXPECT_EQ(a.dueAmount, 0);
             EXPECT_EQ(a.isFlagged, false);
             ASSERT_TRUE(a.symptoms);
             EXPECT_TRUE(a.symptoms->empty());
             ASSERT_TRUE(a.reportIds);
             EXPECT_TRUE(a.reportIds->isEmpty());
         }},
        {"null inside a symptom",
         R"({"symptoms": [{"symptomName": "Swelling", "duration": null}]})",
         [](auto &a) {
             // A null inside a symptom leaves only that field absent; the symptom itself is kept.
             ASSERT_TRUE(a.symptoms);
             ASSERT_EQ(a.symptoms->size(), 1u);
             EXPECT_EQ(a.symptoms->front().symptomName, QStringLiteral("Swelling"));
             EXPECT_FALSE(a.symptoms->front().duration);
         }},
        {"text kept as written", R"({"patientName": "Tom\u00e1s \"T\" Ortega"})",
         [](auto &a) { EXPECT_EQ(a.patientName, QStringLiteral("Tomás \"T\" Ortega")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case is wrapped into a one-element array and written over the same file.
        const auto loaded =
            SampleFile::loadAppointments(write(SampleFile::appointmentData, "[" + c.element + "]"));
        ASSERT_TRUE(loaded);
        ASSERT_EQ(loaded->size(), 1u);
        c.check(*loaded->front());
    }
    // None of these cases writes a line, so null and unknown keys are never treated as errors.
    EXPECT_TRUE(consoleLines.isEmpty()) << consoleLines.join(QLatin1Char('\n')).toStdString();
}

// Each case pairs a Base64 text with the bytes it must load as; the zero byte in the third case
// again needs an explicit length.
TEST_F(SampleFileTest, NotesDecodeFromBase64) {
    const struct {
        const char *text;
        QByteArray bytes;
    } cases[] = {
        {"SGVsbG8=", "Hello"},
        {"", QByteArray("")}, // present and empty
        {"AAEC/w==", QByteArray("\x00\x01\x02\xff", 4)},
        {"PHN2Zz4=", "<svg>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const auto loaded = SampleFile::loadExercises(
            write(SampleFile::exercise, QByteArray(R"([{"writtenImage": ")") + c.text + "\"}]"));
        ASSERT_TRUE(loaded);
        ASSERT_TRUE(loaded->front()->writtenImage);
        EXPECT_EQ(*loaded->front()->writtenImage, c.bytes);
    }
}

// --- equality ---

TEST(SampleRecords, Equality) {
    // patientSymptomObject and labRequestObject compare every field, and an absent field differs
    // from an empty one.
    const patientSymptomObject swelling{QStringLiteral("14"), QStringLiteral("Swelling"),
                                        QStringLiteral("2 weeks"), QStringLiteral("4"),
                                        QStringLiteral("Knee")};
    auto otherDuration = swelling;
    otherDuration.duration = QStringLiteral("3 weeks");
    auto noDuration = swelling;
    noDuration.duration.reset();
    auto emptyDuration = swelling;
    emptyDuration.duration = QString();

    const labRequestObject esr{QStringLiteral("205"), QStringLiteral("ESR"), QStringLiteral("R10"),
                               QStringLiteral("Blood Tests")};
    auto otherRegion = esr;
    otherRegion.regionName = QStringLiteral("Blood");

    // exerciseObject compares only exerciseId: another name and other sets still compare equal,
    // while a different id or a missing one does not, and two exercises without an id are equal
    // whatever their names.
    exerciseObject legRaise;
    legRaise.exerciseId = 3;
    legRaise.exerciseName = QStringLiteral("Leg Raise");
    exerciseObject renamed = legRaise;
    renamed.exerciseName = QStringLiteral("Straight Leg Raise");
    renamed.sets = 4;
    exerciseObject otherId = legRaise;
    otherId.exerciseId = 4;
    exerciseObject noId;
    noId.exerciseName = QStringLiteral("Leg Raise");
    exerciseObject alsoNoId;
    alsoNoId.exerciseName = QStringLiteral("Calf Raise");

    const struct {
        const char *name;
        bool equal;
        bool expected;
    } cases[] = {
        {"same symptom", swelling == patientSymptomObject(swelling), true},
        {"symptom duration differs", swelling == otherDuration, false},
        {"symptom duration absent vs present", swelling == noDuration, false},
        {"symptom duration absent vs empty", noDuration == emptyDuration, false},
        {"both durations absent", noDuration == patientSymptomObject(noDuration), true},
        {"same lab request", esr == labRequestObject(esr), true},
        {"lab request region name differs", esr == otherRegion, false},
        {"exercise same id, other name and sets", legRaise == renamed, true},
        {"exercise other id, same name", legRaise == otherId, false},
        {"exercise with and without id", legRaise == noId, false},
        {"both exercises without id", noId == alsoNoId, true},
    };
    for (const auto &c : cases) {
        // Each equality is computed when the table is built, and the name labels a mismatch.
        EXPECT_EQ(c.equal, c.expected) << c.name;
    }
}

} // namespace
