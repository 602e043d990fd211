/*
 * Builds a demo clinic's history: earlier visits copied from today's appointments, each with a
 * generated PDF case sheet and PNG handwriting notes, then stores those files and writes their
 * download addresses back into the visit documents. earlierVisits runs first: it reads today's
 * patient fields, builds the visits from a fixed table and updates today's "last_visit_date".
 * fileAll then uploads each visit's files() one at a time and calls link on every visit with the
 * collected name-to-address map. handwritingPng draws from a seeded generator, so equal seeds give
 * equal pictures.
 */
#include "admin/DemoHistory.h"

#include "model/AppointmentMapping.h"
#include "model/FileStore.h"
#include "platform/pdf/PdfPaintDevice.h"

#include <QBuffer>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QStringList>
#include <QTextLayout>

#include <cmath>

namespace vendara {

namespace {

// One diagnosis of the table, handed field by field to diagnosisToValue in earlierVisits.
struct Diagnosed {
    qint64 id;
    const char *name;
    const char *regionId;
    const char *regionName;
};

// One earlier visit: which of today's patients (index into today's list), how many days
// before today, at what time, and what was done.
struct Earlier {
    // Entries whose index is at or past the size of today's list are skipped.
    int patient;
    // Subtracted from the date of `now`; the time comes from hour and minute.
    int daysBefore;
    int hour, minute;
    // Written unchanged into "appointment_status"; only status 4 also gets a check-in time.
    int status;
    const char *complaint;
    std::vector<Diagnosed> diagnoses;
    const char *notes; // advice, or nullptr
    // Whether a PDF case sheet is generated for the visit.
    bool caseSheet;
    // How many handwriting PNG notes the visit gets, each six minutes after the last.
    int progressNotes;
};

// Built once on first use. Within one patient the list order is taken as visit order: each entry's
// "last_visit_date" comes from the entries before it in the list, not from their dates, so entries
// for one patient must stay earliest first.
const std::vector<Earlier> &earlier() {
    static const std::vector<Earlier> list = {
        {0,
         42,
         9,
         30,
         4,
         "Knee pain on stairs",
         {{13, "Osteoarthritis of the knee", "dxKnee", "Knee"}},
         "Quadriceps strengthening twice a day; ice after walks.",
         true,
         1},
        {0,
         21,
         10,
         0,
         4,
         "Knee pain on stairs, better",
         {{13, "Osteoarthritis of the knee", "dxKnee", "Knee"}},
         "Add step-ups; review in three weeks.",
         true,
         2},
        {1,
         10,
         11,
         30,
         4,
         "Low back pain after gardening",
         {{8, "Mechanical low back pain", "dxBack", "Lower back"}},
         "Avoid bending and lifting for a week.",
         true,
         0},
        {3,
         28,
         15,
         0,
         4,
         "Stiff shoulder",
         {{4, "Frozen shoulder", "dxShoulder", "Shoulder"}},
         nullptr,
         false,
         1},
        {4,
         14,
         14,
         30,
         4,
         "Neck pain",
         {{2, "Cervical radiculopathy", "dxNeck", "Neck"}},
         "Nerve glides; bring the MRI report next time.",
         true,
         1},
        {10, 35, 16, 0, 5, "Knee replacement, pre-operative assessment", {}, nullptr, false, 0},
    };
    return list;
}

// Twelve-hour clock with AM/PM, e.g. 14:30 gives "02:30 PM".
QString slotText(const QDateTime &local) {
    return local.toString(QStringLiteral("hh:mm AP"));
}

// Empty when the key is missing or its value is not a string.
QString text(const Value::Map &fields, const char *key) {
    const auto found = fields.find(QLatin1String(key));
    return found == fields.end() ? QString() : found->second.toString().value_or(QString());
}

} // namespace

// Case sheet first, then the notes in order; the pointers point into this visit, so they last only
// while it is not moved or changed.
std::vector<const DemoFile *> DemoEarlierVisit::files() const {
    std::vector<const DemoFile *> all;
    if (caseSheet) {
        all.push_back(&*caseSheet);
    }
    for (const Note &note : progressNotes) {
        all.push_back(&note.file);
    }
    return all;
}

// A file without an address (never stored) is left out, and a field is written only when it gets
// at least one address, so a failed upload leaves no empty "case_sheet_url" or "progress_notes".
void DemoEarlierVisit::link(const std::map<QString, QUrl> &addresses, const QString &doctor) {
    const auto address = [&](const DemoFile &file) {
        const auto found = addresses.find(file.name);
        return found == addresses.end() ? QString() : found->second.toString(QUrl::FullyEncoded);
    };
    if (caseSheet && !address(*caseSheet).isEmpty()) {
        appointment.fields[QStringLiteral("case_sheet_url")] = address(*caseSheet);
    }
    Value::Array entries;
    for (const Note &note : progressNotes) {
        if (address(note.file).isEmpty()) {
            continue;
        }
        // The entry the application writes when it keeps a note.
        entries.push_back(Value::Map{{QStringLiteral("url"), address(note.file)},
                                     {QStringLiteral("name"), note.file.name},
                                     {QStringLiteral("time"), Timestamp::fromDateTime(note.time)},
                                     {QStringLiteral("doctor"), doctor},
                                     {QStringLiteral("scale"), note.scale}});
    }
    if (!entries.empty()) {
        appointment.fields[QStringLiteral("progress_notes")] = std::move(entries);
    }
}

// Example: the first table entry, 42 days before, 09:30, becomes "DemoEarlierVisit0001" on today's
// date minus 42 at 09:30 in now's zone, slot "09:30 AM - 10:00 AM". `number` counts every table
// entry, skipped ones too, so an entry's id doesn't change when today's list is shorter.
std::vector<DemoEarlierVisit> DemoHistory::earlierVisits(std::vector<DemoDocument> &today,
                                                         const QDateTime &now) {
    std::vector<DemoEarlierVisit> visits;
    std::map<int, QDate> lastVisit;
    int number = 0;
    for (const Earlier &visit : earlier()) {
        ++number;
        if (visit.patient >= int(today.size())) {
            continue;
        }
        // The patient's own details, as booked today.
        Value::Map fields = today[size_t(visit.patient)].fields;
        // Today's visit-specific fields are removed so none of today's booking carries over; the
        // ones that apply are set again below.
        for (const char *dropped : {"check_in_time", "notes", "due_amount", "diagnosis",
                                    "appointment_status", "clinical_report", "is_flagged"}) {
            fields.erase(QString::fromLatin1(dropped));
        }
        // Built in now's time zone, so hour and minute are wall-clock times there.
        const QDateTime when(now.date().addDays(-visit.daysBefore), QTime(visit.hour, visit.minute),
                             now.timeZone());
        const QString id =
            QStringLiteral("DemoEarlierVisit%1").arg(number, 4, 10, QLatin1Char('0'));
        fields[QStringLiteral("appointment_date")] = Timestamp::fromDateTime(when);
        fields[QStringLiteral("appointment_time")] = slotText(when);
        fields[QStringLiteral("appointment_slot")] =
            slotText(when) + QStringLiteral(" - ") + slotText(when.addSecs(30 * 60));
        fields[QStringLiteral("appointment_status")] = qint64(visit.status);
        fields[QStringLiteral("complaint")] = QString::fromUtf8(visit.complaint);
        // A patient's second entry gets the date of the one before, e.g. the 21-days entry shows
        // the 42-days date; a first visit must not keep today's copied value.
        if (lastVisit.count(visit.patient)) {
            fields[QStringLiteral("last_visit_date")] =
                lastVisit[visit.patient].toString(QStringLiteral("dd/MM/yyyy"));
        } else {
            fields.erase(QStringLiteral("last_visit_date"));
        }
        // Checked in eight minutes before the slot.
        if (visit.status == 4) {
            fields[QStringLiteral("check_in_time")] =
                Timestamp::fromDateTime(when.addSecs(-8 * 60));
        }
        if (visit.notes) {
            fields[QStringLiteral("notes")] = QString::fromUtf8(visit.notes);
        }
        Value::Array diagnoses;
        for (const Diagnosed &d : visit.diagnoses) {
            diagnoses.push_back(
                diagnosisToValue({d.id, QString::fromUtf8(d.name), QString::fromLatin1(d.regionId),
                                  QString::fromUtf8(d.regionName)}));
        }
        fields[QStringLiteral("diagnosis")] = std::move(diagnoses);

        // Stored in "appointments" under the generated id; case sheet and notes start empty and
        // are filled below.
        DemoEarlierVisit earlierVisit{{{QStringLiteral("appointments"), id}, fields}, {}, {}};
        if (visit.caseSheet) {
            // Drawn from the finished fields, so the sheet shows this visit's date, complaint,
            // diagnoses and advice.
            earlierVisit.caseSheet = DemoFile{id + QStringLiteral(".pdf"),
                                              caseSheetPdf(fields, QStringLiteral("Dr. Anika Rao")),
                                              QStringLiteral("application/pdf")};
        }
        for (int n = 0; n < visit.progressNotes; ++n) {
            // Written during the visit, a few minutes apart.
            const QDateTime time = when.addSecs((12 + 6 * n) * 60);
            // The UTC time with milliseconds in the name keeps each note's name distinct. Seed
            // number*10+n and 3+(number+n)%3 lines give 3 to 5 lines; e.g. number 2, n 1: seed 21,
            // 3 lines. Scale 2 matches handwritingPng.
            earlierVisit.progressNotes.push_back(
                {{id + QStringLiteral("-progress-note-") +
                      time.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmsszzz")) +
                      QStringLiteral(".png"),
                  handwritingPng(number * 10 + n, 3 + (number + n) % 3),
                  QStringLiteral("image/png")},
                 time,
                 2});
        }
        visits.push_back(std::move(earlierVisit));
        // Keeps the latest date per patient, whatever the table order.
        if (!lastVisit.count(visit.patient) || lastVisit[visit.patient] < when.date()) {
            lastVisit[visit.patient] = when.date();
        }
    }
    // Today's documents get the latest earlier visit, replacing any copied value.
    for (auto &[patient, date] : lastVisit) {
        today[size_t(patient)].fields[QStringLiteral("last_visit_date")] =
            date.toString(QStringLiteral("dd/MM/yyyy"));
    }
    return visits;
}

// Uploads run one after another: each waits in a nested event loop until its callback runs.
bool DemoHistory::fileAll(FileStore &files, std::vector<DemoEarlierVisit> &visits,
                          const QString &doctor, QString *error) {
    std::map<QString, QUrl> addresses;
    for (const DemoEarlierVisit &visit : visits) {
        for (const DemoFile *file : visit.files()) {
            QEventLoop loop;
            std::optional<FileError> failure;
            bool done = false;
            files.upload(files.child(file->name), file->bytes, file->contentType,
                         [&](const FileMetadata *stored, const FileError *uploadError) {
                             if (stored) {
                                 addresses[file->name] = stored->downloadUrl;
                             } else {
                                 failure = *uploadError;
                             }
                             done = true;
                             loop.quit();
                         });
            // A callback that already ran inside upload has called quit before exec; without this
            // check exec would then wait forever.
            if (!done) {
                loop.exec();
            }
            // Files of later visits are never uploaded, but everything stored so far is still
            // linked into its appointment.
            if (failure) {
                // What was stored is linked; the rest of the history comes without its files.
                for (DemoEarlierVisit &linked : visits) {
                    linked.link(addresses, doctor);
                }
                if (error) {
                    *error = QStringLiteral("cannot store %1 in %2: %3")
                                 .arg(file->name, files.location(), failure->description);
                }
                return false;
            }
        }
    }
    // Every file was stored, so every visit gets all its addresses.
    for (DemoEarlierVisit &visit : visits) {
        visit.link(addresses, doctor);
    }
    return true;
}

// Drawn in points: the painter scale turns 72 points per inch into the device's resolution.
QByteArray DemoHistory::caseSheetPdf(const Value::Map &appointment, const QString &doctorName) {
    // A4, drawn in points from the page's top left corner.
    constexpr qreal PageWidth = 595, PageHeight = 842;
    PdfPaintDevice device(QSizeF(PageWidth, PageHeight));
    QPainter painter(&device);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(device.resolution() / 72.0, device.resolution() / 72.0);
    const auto font = [](int pixelSize, QFont::Weight weight) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setStyleHint(QFont::SansSerif);
        font.setPixelSize(pixelSize);
        font.setWeight(weight);
        return font;
    };
    const QFont label = font(11, QFont::Bold), body = font(11, QFont::Normal);

    // The page, top down: a blue heading band, then label and value lines (y is a baseline).
    painter.fillRect(QRectF(0, 0, PageWidth, 70), QColor(0, 145, 255));
    painter.setPen(Qt::white);
    painter.setFont(font(20, QFont::Bold));
    painter.drawText(QPointF(40, 34), QStringLiteral("Vendara Physiotherapy Clinic"));
    painter.setFont(body);
    painter.drawText(QPointF(40, 52), QStringLiteral("Case Sheet"));
    painter.setPen(QColor(38, 51, 64));
    qreal y = 107;
    // Label at x 40, value column at x 170 and 595 - 40 - 170 = 385 points wide; y moves 16 per
    // value line plus 8, so a value of two lines moves it by 40. An empty value prints "-".
    const auto field = [&](const QString &name, const QString &value) {
        painter.setFont(label);
        painter.drawText(QPointF(40, y), name);
        // The value wraps at word boundaries within its column, a line every 16 points.
        QTextLayout lines(value.isEmpty() ? QStringLiteral("-") : value, body, &device);
        lines.beginLayout();
        qreal ascent = 0;
        int count = 0;
        for (QTextLine line = lines.createLine(); line.isValid(); line = lines.createLine()) {
            line.setLineWidth(PageWidth - 40 - 170);
            line.setPosition(QPointF(0, 16 * count++));
            ascent = line.ascent();
        }
        lines.endLayout();
        // Drawn from y minus the ascent so the first line's baseline meets the label's baseline at
        // y.
        lines.draw(&painter, QPointF(170, y - ascent));
        y += 16 * count + 8;
    };
    const auto date = appointment.find(QStringLiteral("appointment_date"));
    // Shown in local time; empty when the field is missing or not a timestamp.
    const QString when = date != appointment.end() && date->second.toTimestamp()
                             ? date->second.toTimestamp()->toDateTime().toLocalTime().toString(
                                   QStringLiteral("dd/MM/yyyy  hh:mm AP"))
                             : QString();
    field(QStringLiteral("Patient"), text(appointment, "patient_first_name") + QLatin1Char(' ') +
                                         text(appointment, "patient_last_name"));
    const auto age = appointment.find(QStringLiteral("patient_age"));
    // "-" stands in the age when the field is missing or not an integer.
    field(QStringLiteral("Age / Gender"), (age != appointment.end() && age->second.toInteger()
                                               ? QString::number(*age->second.toInteger())
                                               : QStringLiteral("-")) +
                                              QStringLiteral(" / ") +
                                              text(appointment, "patient_gender"));
    field(QStringLiteral("Patient ID"), text(appointment, "patient_viewable_id"));
    field(QStringLiteral("Visit"), when);
    field(QStringLiteral("Complaint"), text(appointment, "complaint"));
    QStringList names;
    const auto diagnoses = appointment.find(QStringLiteral("diagnosis"));
    // Read only when the field is an array of maps; entries without a "diagnosis_name" string are
    // left out.
    if (diagnoses != appointment.end() && diagnoses->second.arrayOfMaps()) {
        for (const Value &d : *diagnoses->second.array()) {
            if (auto name = stringIn(*d.map(), QLatin1String("diagnosis_name"))) {
                names << *name;
            }
        }
    }
    field(QStringLiteral("Diagnosis"), names.join(QStringLiteral(", ")));
    field(QStringLiteral("Advice"), text(appointment, "notes"));
    // A thin rule under the last field, at wherever y ended.
    painter.setPen(QPen(QColor(204, 214, 224), 0.5));
    painter.drawLine(QPointF(40, y), QPointF(PageWidth - 40, y));

    // The doctor's signature above the name, near the foot of the page.
    QPainterPath signature(QPointF(400, PageHeight - 128));
    signature.cubicTo(420, PageHeight - 142, 430, PageHeight - 118, 445, PageHeight - 132);
    signature.cubicTo(460, PageHeight - 146, 470, PageHeight - 120, 490, PageHeight - 134);
    painter.setPen(QPen(QColor(64, 87, 107), 1.2));
    painter.drawPath(signature);
    painter.setPen(QColor(38, 51, 64));
    painter.setFont(body);
    painter.drawText(QPointF(400, PageHeight - 110), doctorName);
    painter.setFont(font(9, QFont::Normal));
    painter.drawText(QPointF(400, PageHeight - 96), QStringLiteral("Physiotherapist"));
    painter.end();
    return device.takeResult();
}

// The picture is 2000 pixels wide and (24 + lines*44)*2 high, e.g. 312 for 3 lines. Baselines lie
// 44 points apart from 40; the last line ends between 420 and 719, the others between 880 and 939,
// so the last looks short. A word may run past `end`, since the check is made only before each
// word.
QByteArray DemoHistory::handwritingPng(int seed, int lines) {
    constexpr qreal scale = 2, width = 1000, lineHeight = 44;
    QImage picture(QSize(int(width * scale), int((24 + lines * lineHeight) * scale)),
                   QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    painter.setPen(QPen(QColor(20, 30, 60), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QRandomGenerator random(quint32(seed) * 7919u + 17u);
    for (int l = 0; l < lines; ++l) {
        const qreal base = 40 + l * lineHeight;
        qreal x = 48 + random.bounded(20);
        const qreal end = l == lines - 1 ? 420 + random.bounded(300) : 880 + random.bounded(60);
        while (x < end) {
            // A word: loops of a slanted cursive hand, some tall like l and h.
            QPainterPath word(QPointF(x, base));
            // Two to seven letters a word; one letter in four is 22 tall, the rest 10 to 14.
            const int letters = 2 + int(random.bounded(6));
            for (int letter = 0; letter < letters; ++letter) {
                const qreal height = random.bounded(4) == 0 ? 22 : 10 + random.bounded(4.0);
                const qreal w = 9 + random.bounded(4.0);
                // Twelve steps trace one loop per letter, moving right by the letter's width.
                for (int step = 1; step <= 12; ++step) {
                    const qreal t = step / 12.0 * 2 * M_PI;
                    word.lineTo(x + w * step / 12.0 - 4 * std::sin(t) + 3 * (1 - std::cos(t)) / 2,
                                base - height * (1 - std::cos(t)) / 2);
                }
                x += w;
            }
            painter.drawPath(word);
            x += 14 + random.bounded(10);
        }
    }
    painter.end();
    // Records the scale so the picture reads as 1000 by (24 + lines*44) points.
    picture.setDevicePixelRatio(scale);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG", 80);
    return bytes;
}

} // namespace vendara
