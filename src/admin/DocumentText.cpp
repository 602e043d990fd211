#include "admin/DocumentText.h"

#include "model/JsonValue.h"

#include <QLocale>

#include <algorithm>

namespace vendara::DocumentText {

// The identifier comes first, then name=debug text for each field in the map's order, all joined
// by two spaces, as in "a1  n=…  s=…".
QString line(const DocumentSnapshot &document) {
    QStringList parts{document.id()};
    for (const auto &[name, value] : document.fields()) {
        parts << name + QLatin1Char('=') + value.debugText();
    }
    return parts.join(QStringLiteral("  "));
}

namespace {

const QString IdKey = QStringLiteral("id");
const QString EscapedIdKey = QStringLiteral("$id");

// True when "id" would be ambiguous: a field is itself named "id", or a name starting with "$"
// could collide with "$id" or its escape.
bool escapesNames(const Value::Map &fields) {
    return std::any_of(fields.begin(), fields.end(), [](const auto &entry) {
        return entry.first == IdKey || entry.first.startsWith(QLatin1Char('$'));
    });
}

// The identifier goes in as "id", unless a field could be taken for it: then it goes in as
// "$id", and every field name starting with "$" gets one more "$" in front.
QByteArray withId(const DocumentSnapshot &document, JsonValue::Form form) {
    const Value::Map &fields = document.fields();
    if (!escapesNames(fields)) {
        Value::Map out = fields;
        out.insert_or_assign(IdKey, document.id());
        return JsonValue::write(Value(std::move(out)), form);
    }
    // Escaped form: fields {id: 5, $x: 1} of document "a1" come out as id 5, $$x 1 and $id "a1". A
    // field named "$id" becomes "$$id", so the identifier's key stays free.
    Value::Map out;
    for (const auto &[name, value] : fields) {
        out.insert_or_assign(name.startsWith(QLatin1Char('$')) ? QLatin1Char('$') + name : name,
                             value);
    }
    out.insert_or_assign(EscapedIdKey, document.id());
    return JsonValue::write(Value(std::move(out)), form);
}

} // namespace

QByteArray jsonLine(const DocumentSnapshot &document) {
    return withId(document, JsonValue::Form::Plain);
}

QByteArray exactLine(const DocumentSnapshot &document) {
    return withId(document, JsonValue::Form::Exact);
}

QString appointmentSummary(const CloudAppointmentData &a) {
    const QString time = a.appointmentDate
                             ? a.appointmentDate->toLocalTime().toString(QStringLiteral("HH:mm"))
                             : QStringLiteral("--:--");
    // trimmed drops the space left over when one of the two name parts is absent.
    QString name =
        QStringList{a.patientFirstName.value_or(QString()), a.patientLastName.value_or(QString())}
            .join(QLatin1Char(' '))
            .trimmed();
    if (name.isEmpty()) {
        name = QStringLiteral("(no name)");
    }
    QStringList about;
    if (a.patientGender && !a.patientGender->isEmpty()) {
        about << a.patientGender->left(1).toUpper();
    }
    about << *a.patientAge;
    const QString state =
        a.appointmentStatus ? QString::number(*a.appointmentStatus) : QStringLiteral("-");
    QStringList diagnoses;
    for (const Diagnosis &d : *a.diagnosis) {
        if (d.diagnosisName) {
            diagnoses << *d.diagnosisName;
        }
    }
    // Named diagnoses win over the complaint region, and unnamed diagnoses are skipped. With
    // neither, the reason is left out of the row, as in "09:30  Ann Lee (F, 42)  status=1
    // due=15.00  diagnosis: flu".
    const QString reason =
        !diagnoses.isEmpty() ? QStringLiteral("diagnosis: ") + diagnoses.join(QStringLiteral(", "))
        : a.region           ? QStringLiteral("complaint: ") + *a.region
                             : QString();
    QString text = QStringLiteral("%1  %2 (%3)  status=%4")
                       .arg(time, name, about.join(QStringLiteral(", ")), state);
    if (a.dueAmount) {
        text += QStringLiteral("  due=") + QString::number(*a.dueAmount, 'f', 2);
    }
    if (!reason.isEmpty()) {
        text += QStringLiteral("  ") + reason;
    }
    return text;
}

namespace {

// One element of an export as a document; nullopt and `error` when it is not one.
std::optional<ImportedDocument> toDocument(Value::Map &object, qsizetype index, QString *error) {
    // Values are moved out of the caller's object, so it is spent afterwards.
    ImportedDocument document;
    const bool escaped = object.contains(EscapedIdKey);
    const QString &idKey = escaped ? EscapedIdKey : IdKey;
    auto badId = [&] {
        if (error) {
            *error =
                QStringLiteral("element %1 has an \"%2\" that is not text").arg(index).arg(idKey);
        }
        return std::nullopt;
    };
    // Unescaped: "id", if present, must be text and is removed. Every other key, even one starting
    // with "$", stays a field as it is, and an object without "id" has no identifier.
    if (!escaped) {
        if (auto id = object.find(IdKey); id != object.end()) {
            if (!id->second.toString()) {
                return badId();
            }
            document.id = *id->second.toString();
            object.erase(id);
        }
        document.fields = std::move(object);
        return document;
    }
    // Escaped: {"$id":"a","id":3,"$$p":1} gives identifier "a" and fields id 3 and $p 1 (one "$"
    // stripped); any other "$" name is rejected.
    for (auto &[name, value] : object) {
        if (name == idKey) {
            if (!value.toString()) {
                return badId();
            }
            document.id = *value.toString();
        } else if (name.startsWith(QLatin1Char('$'))) {
            if (!name.startsWith(QLatin1String("$$"))) {
                if (error) {
                    *error = QStringLiteral("element %1 has the unknown key \"%2\" (field "
                                            "names starting with $ are written as $$)")
                                 .arg(index)
                                 .arg(name);
                }
                return std::nullopt;
            }
            document.fields.insert_or_assign(name.mid(1), std::move(value));
        } else {
            document.fields.insert_or_assign(name, std::move(value));
        }
    }
    return document;
}

} // namespace

std::optional<qsizetype> parseExportInParts(const QByteArray &text, QString *error,
                                            qsizetype partSize, const DocumentPart &part) {
    QString why;
    qsizetype index = 0;
    std::optional<QString> badElement;
    std::vector<ImportedDocument> documents;
    // Each object's map is built once and moved into its document: a file of 100,000
    // appointments is not held twice.
    auto list =
        JsonValue::parseObjectList(text, &why, partSize, [&](std::vector<Value::Map> &objects) {
            // documents is reused, so only one part is held at a time. index keeps counting across
            // parts, so errors name the element's place in the whole file.
            documents.clear();
            documents.reserve(objects.size());
            for (Value::Map &object : objects) {
                QString bad;
                auto document = toDocument(object, index, &bad);
                if (!document) {
                    // Returning false stops the reading; the message is kept for after
                    // parseObjectList returns.
                    badElement = bad;
                    return false;
                }
                documents.push_back(std::move(*document));
                ++index;
            }
            return part(documents);
        });
    auto failed = [error](const QString &why) {
        if (error) {
            *error = why;
        }
        return std::nullopt;
    };
    // Checked before the list's own faults, so the message names the element that stopped the
    // reading.
    if (badElement) {
        return failed(*badElement);
    }
    if (!list) {
        return failed(QStringLiteral("not valid JSON: ") + why);
    }
    if (!list->isArray) {
        return failed(QStringLiteral("expected a JSON array of documents"));
    }
    if (list->firstNonObject >= 0) {
        return failed(QStringLiteral("element %1 is not an object").arg(list->firstNonObject));
    }
    // Every element converted was counted, so this is the number handed to part.
    return index;
}

std::optional<std::vector<ImportedDocument>> parseExport(const QByteArray &text, QString *error) {
    std::vector<ImportedDocument> all;
    // Parts are only gathered here, so 4096 merely sets how often documents are moved into all;
    // true lets reading continue.
    const auto count = parseExportInParts(text, error, 4096, [&](auto &documents) {
        all.insert(all.end(), std::make_move_iterator(documents.begin()),
                   std::make_move_iterator(documents.end()));
        return true;
    });
    if (!count) {
        return std::nullopt;
    }
    return all;
}

QString terminalSafe(const QString &text) {
    // C0 below 0x20, DEL and C1 (0x7f–0x9f), bidirectional embeddings and overrides
    // (0x202a–0x202e) and isolates (0x2066–0x2069).
    auto unsafe = [](char32_t c) {
        return c < 0x20 || (c >= 0x7f && c <= 0x9f) || (c >= 0x202a && c <= 0x202e) ||
               (c >= 0x2066 && c <= 0x2069);
    };
    QString out;
    out.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        if (unsafe(c)) {
            out += QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
        } else {
            out += QString::fromUcs4(&c, 1);
        }
    }
    return out;
}

} // namespace vendara::DocumentText
