#include "DocumentText.h"

#include "model/JsonValue.h"

#include <QLocale>

namespace vendara::DocumentText {

QString line(const DocumentSnapshot &document) {
    QStringList parts{document.id()};
    for (const auto &[name, value] : document.fields()) {
        parts << name + QLatin1Char('=') + value.debugText();
    }
    return parts.join(QStringLiteral("  "));
}

namespace {

QByteArray withId(const DocumentSnapshot &document, JsonValue::Form form) {
    Value::Map fields = document.fields();
    fields.insert_or_assign(QStringLiteral("id"), document.id());
    return JsonValue::write(Value(std::move(fields)), form);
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

std::optional<std::vector<ImportedDocument>> parseExport(const QByteArray &text, QString *error) {
    QString why;
    auto value = JsonValue::parse(text, &why);
    if (!value) {
        if (error) {
            *error = QStringLiteral("not valid JSON: ") + why;
        }
        return std::nullopt;
    }
    if (!value->array()) {
        if (error) {
            *error = QStringLiteral("expected a JSON array of documents");
        }
        return std::nullopt;
    }
    std::vector<ImportedDocument> documents;
    int index = 0;
    for (const Value &element : *value->array()) {
        if (!element.map()) {
            if (error) {
                *error = QStringLiteral("element %1 is not an object").arg(index);
            }
            return std::nullopt;
        }
        ImportedDocument document;
        document.fields = *element.map();
        auto id = document.fields.find(QStringLiteral("id"));
        if (id != document.fields.end()) {
            if (!id->second.toString()) {
                if (error) {
                    *error = QStringLiteral("element %1 has an \"id\" that is not text").arg(index);
                }
                return std::nullopt;
            }
            document.id = *id->second.toString();
            document.fields.erase(id);
        }
        documents.push_back(std::move(document));
        ++index;
    }
    return documents;
}

QString terminalSafe(const QString &text) {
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
