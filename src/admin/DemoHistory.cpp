#include "admin/DemoHistory.h"

#include "model/AppointmentMapping.h"
#include "model/FileStore.h"

#include <QBuffer>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QStringList>

#include <cmath>

namespace vendara {

namespace {

struct Diagnosed {
    qint64 id;
    const char *name;
    const char *regionId;
    const char *regionName;
};

// One earlier visit: which of today's patients (index into today's list), how many days
// before today, at what time, and what was done.
struct Earlier {
    int patient;
    int daysBefore;
    int hour, minute;
    int status;
    const char *complaint;
    std::vector<Diagnosed> diagnoses;
    const char *notes; // advice, or nullptr
    bool caseSheet;
    int progressNotes;
};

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

QString slotText(const QDateTime &local) {
    return local.toString(QStringLiteral("hh:mm AP"));
}

QString text(const Value::Map &fields, const char *key) {
    const auto found = fields.find(QLatin1String(key));
    return found == fields.end() ? QString() : found->second.toString().value_or(QString());
}

// Text for a PDF string in WinAnsi: Latin-1, with the string's own delimiters escaped.
QByteArray pdfString(const QString &value) {
    QByteArray out = "(";
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        const char byte = u < 0x20 || u > 0xff ? '?' : char(u);
        if (byte == '(' || byte == ')' || byte == '\\') {
            out += '\\';
        }
        out += byte;
    }
    return out + ')';
}

// Words wider than `columns` characters go on to the next line.
QStringList wrapped(const QString &value, int columns) {
    QStringList lines;
    QString line;
    for (const QString &word : value.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!line.isEmpty() && line.size() + 1 + word.size() > columns) {
            lines << line;
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    if (!line.isEmpty()) {
        lines << line;
    }
    return lines;
}

} // namespace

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
        for (const char *dropped : {"check_in_time", "notes", "due_amount", "diagnosis",
                                    "appointment_status", "clinical_report", "is_flagged"}) {
            fields.erase(QString::fromLatin1(dropped));
        }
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
        if (lastVisit.count(visit.patient)) {
            fields[QStringLiteral("last_visit_date")] =
                lastVisit[visit.patient].toString(QStringLiteral("dd/MM/yyyy"));
        } else {
            fields.erase(QStringLiteral("last_visit_date"));
        }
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

        DemoEarlierVisit earlierVisit{{{QStringLiteral("appointments"), id}, fields}, {}, {}};
        if (visit.caseSheet) {
            earlierVisit.caseSheet = DemoFile{id + QStringLiteral(".pdf"),
                                              caseSheetPdf(fields, QStringLiteral("Dr. Anika Rao")),
                                              QStringLiteral("application/pdf")};
        }
        for (int n = 0; n < visit.progressNotes; ++n) {
            // Written during the visit, a few minutes apart.
            const QDateTime time = when.addSecs((12 + 6 * n) * 60);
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
        if (!lastVisit.count(visit.patient) || lastVisit[visit.patient] < when.date()) {
            lastVisit[visit.patient] = when.date();
        }
    }
    for (auto &[patient, date] : lastVisit) {
        today[size_t(patient)].fields[QStringLiteral("last_visit_date")] =
            date.toString(QStringLiteral("dd/MM/yyyy"));
    }
    return visits;
}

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
            if (!done) {
                loop.exec();
            }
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
    for (DemoEarlierVisit &visit : visits) {
        visit.link(addresses, doctor);
    }
    return true;
}

QByteArray DemoHistory::caseSheetPdf(const Value::Map &appointment, const QString &doctorName) {
    // The page, top down: a blue heading band, then label and value lines.
    QByteArray page;
    const auto line = [&page](const char *font, int size, double x, double y,
                              const QString &value) {
        page += "BT /" + QByteArray(font) + ' ' + QByteArray::number(size) + " Tf " +
                QByteArray::number(x) + ' ' + QByteArray::number(y) + " Td " + pdfString(value) +
                " Tj ET\n";
    };
    page += "0 0.569 1 rg 0 772 595 70 re f\n1 1 1 rg\n";
    line("F2", 20, 40, 808, QStringLiteral("Vendara Physiotherapy Clinic"));
    line("F1", 11, 40, 790, QStringLiteral("Case Sheet"));
    page += "0.15 0.2 0.25 rg\n";
    double y = 735;
    const auto field = [&](const QString &label, const QString &value) {
        line("F2", 11, 40, y, label);
        const QStringList lines = wrapped(value.isEmpty() ? QStringLiteral("-") : value, 70);
        for (const QString &text : lines) {
            line("F1", 11, 170, y, text);
            y -= 16;
        }
        y -= 8;
    };
    const auto date = appointment.find(QStringLiteral("appointment_date"));
    const QString when = date != appointment.end() && date->second.toTimestamp()
                             ? date->second.toTimestamp()->toDateTime().toLocalTime().toString(
                                   QStringLiteral("dd/MM/yyyy  hh:mm AP"))
                             : QString();
    field(QStringLiteral("Patient"), text(appointment, "patient_first_name") + QLatin1Char(' ') +
                                         text(appointment, "patient_last_name"));
    const auto age = appointment.find(QStringLiteral("patient_age"));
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
    if (diagnoses != appointment.end() && diagnoses->second.arrayOfMaps()) {
        for (const Value &d : *diagnoses->second.array()) {
            if (auto name = stringIn(*d.map(), QLatin1String("diagnosis_name"))) {
                names << *name;
            }
        }
    }
    field(QStringLiteral("Diagnosis"), names.join(QStringLiteral(", ")));
    field(QStringLiteral("Advice"), text(appointment, "notes"));
    page += "0.8 0.84 0.88 RG 0.5 w 40 " + QByteArray::number(y) + " m 555 " +
            QByteArray::number(y) + " l S\n";
    line("F1", 11, 400, 110, doctorName);
    line("F1", 9, 400, 96, QStringLiteral("Physiotherapist"));
    page += "0.25 0.34 0.42 RG 1.2 w 400 128 m 420 142 430 118 445 132 c 460 146 470 120 490 "
            "134 c S\n";

    QByteArray pdf = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
    std::vector<qsizetype> offsets;
    const auto object = [&](const QByteArray &body) {
        offsets.push_back(pdf.size());
        pdf += QByteArray::number(qsizetype(offsets.size())) + " 0 obj\n" + body + "\nendobj\n";
    };
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 "
           "R /F2 5 0 R >> >> /Contents 6 0 R >>");
    object("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    object("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding "
           ">>");
    object("<< /Length " + QByteArray::number(page.size()) + " >>\nstream\n" + page + "endstream");
    const qsizetype xref = pdf.size();
    pdf +=
        "xref\n0 " + QByteArray::number(qsizetype(offsets.size() + 1)) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets) {
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    }
    pdf += "trailer\n<< /Size " + QByteArray::number(qsizetype(offsets.size() + 1)) +
           " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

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
            const int letters = 2 + int(random.bounded(6));
            for (int letter = 0; letter < letters; ++letter) {
                const qreal height = random.bounded(4) == 0 ? 22 : 10 + random.bounded(4.0);
                const qreal w = 9 + random.bounded(4.0);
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
    picture.setDevicePixelRatio(scale);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG", 80);
    return bytes;
}

} // namespace vendara
