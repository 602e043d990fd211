/*
 * Builds the demo clinic's documents in memory. Today's appointments come from two parallel fixed
 * tables, patients and visits, paired by index and placed in the clinic's half-hour slots. The
 * catalogs come from JSON arrays in Qt resources, the doctor document has fixed fields, and the
 * patient portraits are copied from resources into a private folder. Nothing here writes to the
 * store; the returned DemoDocuments are committed by demo in AdminTool.
 */
#include "admin/DemoClinic.h"

#include "model/AppointmentMapping.h"
#include "model/JsonValue.h"
#include "platform/files/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>
#include <QUrl>

#include <algorithm>

namespace vendara {

namespace {

// One demo patient; photo names a portrait file without its .svg extension, and several patients
// share the same file.
struct Patient {
    const char *first;
    const char *last;
    const char *gender;
    int age;
    const char *area;
    const char *address;
    const char *photo; // portrait file, or nullptr
};

// Twelve entries, one for each entry of visits(); appointments reads both lists by the same index,
// so the two must stay the same length.
const Patient patients[] = {
    {"Meera", "Nair", "Female", 34, "Indiranagar", "12 Lake View Road", "patient01"},
    {"Arjun", "Mehta", "Male", 52, "Koramangala", "4th Block, 88 Main Street", "patient02"},
    {"Lena", "Fischer", "Female", 28, "Jayanagar", "221 Garden Lane", "patient03"},
    {"Tomás", "Ortega", "Male", 61, "Whitefield", "7 Hill Crest Avenue", "patient04"},
    {"Grace", "Okafor", "Female", 45, "Malleswaram", "3 Temple Street", "patient05"},
    {"Kenji", "Sato", "Male", 39, "HSR Layout", "19 Sector Two", "patient06"},
    {"Priya", "Raman", "Female", 70, "Basavanagudi", "5 Bull Temple Road", nullptr},
    {"Omar", "Haddad", "Male", 23, "Hebbal", "41 Ring Road", "patient02"},
    {"Sofia", "Lindqvist", "Female", 31, "Indiranagar", "9 Double Road", "patient03"},
    {"Ravi", "Kumar", "Male", 47, "Yelahanka", "New Town, 16 Park Street", nullptr},
    {"Hannah", "Brooks", "Female", 56, "Frazer Town", "2 Mosque Road", "patient05"},
    {"Daniel", "Mwangi", "Male", 35, "Richmond Town", "30 Residency Road", "patient06"},
};

// One visit's part of an appointment. Status 0 leaves out appointment_status and check_in_time. A
// null notes, a negative due or a negative category leaves that field out. The region id and name
// are read only when diagnoses is not empty.
struct Visit {
    int status; // 0: none yet
    const char *complaint;
    const char *notes;                                   // or nullptr
    double due;                                          // negative: none
    int category;                                        // negative: none
    std::vector<std::pair<int, const char *>> diagnoses; // (id, name) in region dxKnee etc.
    const char *regionId;
    const char *regionName;
};

// Earliest first; the status says how far the day has come for each.
const std::vector<Visit> &visits() {
    // Built once on the first call and kept for the process; list order is booking order, so entry
    // i gets slot bookingStart(i).
    static const std::vector<Visit> list = {
        {4,
         "Knee pain on stairs",
         "Improving; continue quadriceps strengthening.",
         0,
         1,
         {{13, "Osteoarthritis of the knee"}},
         "dxKnee",
         "Knee"},
        {5, "Low back pain", nullptr, 500, -1, {}, nullptr, nullptr},
        {4,
         "Heel pain in the morning",
         nullptr,
         1200,
         2,
         {{17, "Plantar fasciitis"}},
         "dxAnkle",
         "Ankle and foot"},
        {4,
         "Stiff shoulder",
         "Review range of motion next week.",
         0,
         3,
         {{4, "Frozen shoulder"}, {5, "Rotator cuff tendinopathy"}},
         "dxShoulder",
         "Shoulder"},
        {3,
         "Neck pain with tingling in the right hand",
         "Bring the MRI report.",
         1800,
         1,
         {},
         nullptr,
         nullptr},
        {3,
         "Lower back pain after lifting",
         nullptr,
         0,
         -1,
         {{8, "Mechanical low back pain"}},
         "dxBack",
         "Lower back"},
        {2, "Swollen ankle after a fall", nullptr, 750, -1, {}, nullptr, nullptr},
        {2, "Knee gives way while walking", "Referred by Dr. Iyer.", 2500, 2, {}, nullptr, nullptr},
        {2, "Pain radiating down the left leg", nullptr, -1, -1, {}, nullptr, nullptr},
        {0, "Shoulder pain at night", nullptr, -1, -1, {}, nullptr, nullptr},
        {0,
         "Follow-up: knee replacement rehabilitation",
         "Post-operative week 6.",
         3200,
         4,
         {{13, "Osteoarthritis of the knee"}},
         "dxKnee",
         "Knee"},
        {0, "Headache and neck stiffness", nullptr, -1, -1, {}, nullptr, nullptr},
    };
    return list;
}

QString slotText(const QDateTime &local) {
    // Twelve-hour clock with AM/PM, e.g. 14:30 gives "02:30 PM".
    return local.toString(QStringLiteral("hh:mm AP"));
}

// The clinic's half-hour bookings, in minutes after midnight: the mornings from 09:00 to
// 12:00 and the afternoons from 14:00 to 17:00 (the week grid's hours), one visit each.
constexpr int BookingMinutes = 30;
int bookingStart(int i) {
    const int morning = 9 * 60, afternoon = 14 * 60, perSession = 6;
    // Six slots per session: i = 2 gives 540 + 60 = 600, i.e. 10:00; i = 7 gives 840 + 30 = 870,
    // i.e. 14:30.
    return i < perSession ? morning + i * BookingMinutes
                          : afternoon + (i - perSession) * BookingMinutes;
}

} // namespace

std::vector<DemoDocument> DemoClinic::appointments(const QDateTime &now, const QString &photoDir) {
    const auto &list = visits();
    const int count = int(list.size());
    const QDate today = now.date();

    std::vector<DemoDocument> documents;
    for (int i = 0; i < count; ++i) {
        const Visit &visit = list[size_t(i)];
        const Patient &patient = patients[i];
        const int minute = bookingStart(i);
        // Each slot is built on now's date in now's time zone, so the day matches the caller's
        // clock.
        const QDateTime when(today, QTime(minute / 60, minute % 60), now.timeZone());
        // Derived values vary with the index: for i = 1 the case is CASE-1041 and the patient
        // P5201, with phone suffix 10237, last visit 17 days earlier, severity 2, flagged (i % 5
        // == 1), and a symptom lasting 3 weeks.
        Value::Map fields{
            {"appointment_date", Timestamp::fromDateTime(when)},
            {"appointment_time", slotText(when)},
            {"appointment_slot",
             slotText(when) + QStringLiteral(" - ") + slotText(when.addSecs(BookingMinutes * 60))},
            {"appointment_information", QStringLiteral("Booked by phone")},
            {"case_id", QStringLiteral("CASE-%1").arg(1040 + i)},
            {"case_status", QStringLiteral("open")},
            {"complaint", visit.complaint},
            {"patient_id", QStringLiteral("P%1").arg(5200 + i)},
            {"patient_viewable_id", QStringLiteral("VD-%1").arg(5200 + i)},
            {"patient_first_name", patient.first},
            {"patient_last_name", patient.last},
            {"patient_number", QStringLiteral("+91 98450 %1").arg(10230 + i * 7)},
            {"patient_age", patient.age},
            {"patient_gender", patient.gender},
            {"patient_area", patient.area},
            {"patient_address", patient.address},
            {"last_visit_date", when.addDays(-14 - 3 * i).toString(QStringLiteral("dd/MM/yyyy"))},
            {"severity", 1 + i % 3},
            {"is_flagged", i % 5 == 1},
            {"patient_symptoms", Value::Array{Value::Map{{"symptoms", visit.complaint},
                                                         {"duration", QString::number(2 + i % 4)},
                                                         {"type", i % 2 ? "Week" : "Day"}}}},
        };
        if (visit.status > 0) {
            fields.emplace("appointment_status", visit.status);
            // Ten minutes early, but never later than now: a waiting patient has arrived.
            QDateTime checkIn = when.addSecs(-10 * 60);
            // If ten minutes early would still be in the future, check-in moves before now by 3 +
            // 4i minutes: the 10:00 slot (i = 2) with now at 09:45 gives 09:34.
            if (checkIn > now) {
                checkIn = now.addSecs(-(3 + 4 * i) * 60);
            }
            fields.emplace("check_in_time", Timestamp::fromDateTime(checkIn));
        }
        if (visit.notes) {
            fields.emplace("notes", visit.notes);
        }
        if (visit.due >= 0) {
            fields.emplace("due_amount", visit.due);
        }
        if (visit.category >= 0) {
            fields.emplace("case_category", visit.category);
        }
        // Every diagnosis of the visit shares the visit's region and is converted through
        // diagnosisToValue.
        if (!visit.diagnoses.empty()) {
            Value::Array diagnoses;
            for (const auto &[id, name] : visit.diagnoses) {
                diagnoses.push_back(diagnosisToValue({id, QString::fromUtf8(name),
                                                      QString::fromLatin1(visit.regionId),
                                                      QString::fromUtf8(visit.regionName)}));
            }
            fields.emplace("diagnosis", std::move(diagnoses));
        }
        if (patient.photo) {
            // Stored as a file URL to <photoDir>/<photo>.svg, the folder where installPhotos puts
            // the resource photos.
            fields.emplace(
                "patient_image",
                QUrl::fromLocalFile(QDir(photoDir).filePath(QString::fromLatin1(patient.photo) +
                                                            QStringLiteral(".svg")))
                    .toString());
        }
        // Indexes 0, 4 and 8 get an empty clinical_report array.
        if (i % 4 == 0) {
            fields.emplace("clinical_report", Value::Array{});
        }
        documents.push_back(
            {{QStringLiteral("appointments"),
              QStringLiteral("DemoAppointment%1").arg(i + 1, 5, 10, QLatin1Char('0'))},
             std::move(fields)});
    }
    return documents;
}

std::vector<DemoDocument> DemoClinic::catalogs(QString *error) {
    std::vector<DemoDocument> documents;
    // Each catalog is read from :/demo/<name>.json and must be a JSON array. The first missing
    // file, parse error or element without a string id returns an empty list, with the reason in
    // error when error is given.
    for (const char *collection : {"symptoms", "diagnosis", "prescription"}) {
        QFile file(QStringLiteral(":/demo/%1.json").arg(QLatin1String(collection)));
        if (!file.open(QIODevice::ReadOnly)) {
            if (error) {
                *error =
                    QStringLiteral("demo catalog %1 is missing").arg(QLatin1String(collection));
            }
            return {};
        }
        QString why;
        auto value = JsonValue::parse(file.readAll(), &why);
        if (!value || !value->array()) {
            if (error) {
                *error = QStringLiteral("demo catalog %1 is damaged: %2")
                             .arg(QLatin1String(collection), why);
            }
            return {};
        }
        for (const Value &element : *value->array()) {
            // An element that is not an object becomes empty fields and then fails the id check.
            Value::Map fields = element.map() ? *element.map() : Value::Map{};
            auto id = fields.find(QStringLiteral("id"));
            if (id == fields.end() || !id->second.toString()) {
                if (error) {
                    *error = QStringLiteral("demo catalog %1 has a document without id")
                                 .arg(QLatin1String(collection));
                }
                return {};
            }
            const QString docId = *id->second.toString();
            // The id field becomes the document identifier and is not kept among the fields, so an
            // element with id "x" and a name becomes symptoms/x holding only the name.
            fields.erase(id);
            documents.push_back({{QString::fromLatin1(collection), docId}, std::move(fields)});
        }
    }
    return documents;
}

DemoDocument DemoClinic::doctor(const QString &doctorId) {
    // Keyed by the configured doctor identifier, so each configuration gets its own doctor
    // document with these fixed fields.
    return {{QStringLiteral("doctors"), doctorId},
            {{"doctor_name", "Dr. Anika Rao"},
             {"speciality", "Physiotherapy and rehabilitation"},
             {"favourite_drugs", Value::Array{2, 6}}}};
}

bool DemoClinic::installPhotos(const QString &photoDir, QString *error) {
    // Patients' portraits: owner-only, like the rest of the data folder.
    if (!PrivateFiles::makeFolder(photoDir, error) || !PrivateFiles::restrict(photoDir, error)) {
        return false;
    }
    const QDir source(QStringLiteral(":/demo/photos"));
    // Every file in the resource folder is copied under its own name; the first file that cannot
    // be read or written stops the copy and returns false.
    for (const QString &name : source.entryList(QDir::Files)) {
        QFile photo(source.filePath(name));
        if (!photo.open(QIODevice::ReadOnly)) {
            if (error) {
                *error = QStringLiteral("cannot read the demo photo %1").arg(name);
            }
            return false;
        }
        if (!PrivateFiles::writeFile(QDir(photoDir).filePath(name), photo.readAll(), error)) {
            return false;
        }
    }
    return true;
}

} // namespace vendara
