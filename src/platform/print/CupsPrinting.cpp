/*
 * Lists printers and sends PDFs to them through libcups, either to queues of a CUPS scheduler or
 * straight to IPP printers addressed by URI. findPrinters reads the server's destinations, putting
 * the default first, then asks each direct URI for its name and details with a
 * Get-Printer-Attributes request. printPdf resolves the destination, opens a device connection
 * only for a direct printer, copies its capabilities, creates a job (retrying while the printer is
 * busy), streams the PDF in chunks and finishes the document. Once the job exists, any failure
 * cancels it. Each entry point first sets the server for the calling thread, and Connection frees
 * whatever libcups allocated on every return path.
 */
#include "platform/print/CupsPrinting.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QThread>
#include <QUrl>

#include <cups/cups.h>

namespace vendara::cups {

namespace {

// printPdf waits the full 10 s to connect; describeDirectPrinter waits half of it, 5 s.
constexpr int ConnectTimeoutMs = 10000;
constexpr qsizetype ChunkSize = 64 * 1024;
// With 250 ms sleeps this allows at most about 480 retries, fewer because each request also takes
// time.
constexpr int BusyPatienceMs = 120000;
constexpr int BusyRetryMs = 250;

// libcups keeps its server per thread: set it on the thread that is about to talk to it.
void useServer(const QString &server) {
    // An empty server maps to nullptr, which restores libcups's default choice; the temporary
    // QByteArray lives until the call returns.
    cupsSetServer(server.isEmpty() ? nullptr : server.toUtf8().constData());
}

QString lastError() {
    // Falls back to a fixed text when libcups has no message or only an empty one.
    const char *text = cupsLastErrorString();
    return text && *text ? QString::fromUtf8(text) : QStringLiteral("unknown error");
}

// An address for messages and names: never with a user name or password in it.
QString shown(const QString &uri) {
    return QUrl(uri).toDisplayString(QUrl::RemoveUserInfo);
}

QString option(const cups_dest_t *dest, const char *name) {
    // A missing option yields an empty string, which the callers treat as "try the next
    // attribute".
    return QString::fromUtf8(cupsGetOption(name, dest->num_options, dest->options));
}

// Frees what libcups handed out for one destination.
struct Connection {
    cups_dest_t *dest = nullptr;
    // CUPS_HTTP_DEFAULT is the shared connection libcups manages itself; it must never be closed
    // here, so ownsHttp marks only connections opened by cupsConnectDest.
    http_t *http = CUPS_HTTP_DEFAULT;
    bool ownsHttp = false;
    cups_dinfo_t *info = nullptr;
    // cupsConnectDest writes the resource path here; later requests on that connection are sent to
    // it.
    char resource[1024] = {};

    ~Connection() {
        if (info) {
            cupsFreeDestInfo(info);
        }
        if (ownsHttp && http) {
            httpClose(http);
        }
        if (dest) {
            // dest is always a single destination, hence the count of 1.
            cupsFreeDests(1, dest);
        }
    }
};

QString attributeText(ipp_t *response, const char *name) {
    // IPP_TAG_ZERO matches any value type; only the first value is read, and a missing attribute
    // gives an empty string.
    ipp_attribute_t *attribute = ippFindAttribute(response, name, IPP_TAG_ZERO);
    const char *text = attribute ? ippGetString(attribute, 0, nullptr) : nullptr;
    return text ? QString::fromUtf8(text).trimmed() : QString();
}

// Asks a direct printer for its name and description.
Printer describeDirectPrinter(const QString &uri) {
    Printer printer;
    printer.uri = uri;
    const QUrl url(uri);
    printer.name =
        url.port() > 0 ? QStringLiteral("%1:%2").arg(url.host()).arg(url.port()) : url.host();
    Connection connection;
    connection.dest = cupsGetDestWithURI(nullptr, uri.toUtf8().constData());
    if (!connection.dest) {
        printer.details = QStringLiteral("Not a printer address: %1").arg(shown(uri));
        return printer;
    }
    // CUPS_DEST_FLAGS_DEVICE talks to the printer itself rather than to a scheduler.
    connection.http =
        cupsConnectDest(connection.dest, CUPS_DEST_FLAGS_DEVICE, ConnectTimeoutMs / 2, nullptr,
                        connection.resource, sizeof connection.resource, nullptr, nullptr);
    // Set before the null check; the destructor also tests http, so a failed connect closes
    // nothing.
    connection.ownsHttp = true;
    if (!connection.http) {
        printer.details = QStringLiteral("Not responding: %1").arg(lastError());
        return printer;
    }
    ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 uri.toUtf8().constData());
    static const char *const wanted[] = {"printer-name", "printer-info", "printer-location",
                                         "printer-make-and-model"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  int(std::size(wanted)), nullptr, wanted);
    // cupsDoRequest consumes the request, so only the response is deleted on the paths below.
    ipp_t *response = cupsDoRequest(connection.http, request, connection.resource);
    // Statuses above IPP_STATUS_OK_CONFLICTING are errors.
    if (!response || cupsLastError() > IPP_STATUS_OK_CONFLICTING) {
        printer.details = QStringLiteral("Not responding: %1").arg(lastError());
        ippDelete(response);
        return printer;
    }
    // The name prefers printer-info, then printer-name, and otherwise keeps the host fallback.
    QString name = attributeText(response, "printer-info");
    if (name.isEmpty()) {
        name = attributeText(response, "printer-name");
    }
    if (!name.isEmpty()) {
        printer.name = name;
    }
    // Details prefer the location, then make and model, and may end up empty.
    printer.details = attributeText(response, "printer-location");
    if (printer.details.isEmpty()) {
        printer.details = attributeText(response, "printer-make-and-model");
    }
    ippDelete(response);
    return printer;
}

} // namespace

QList<Printer> findPrinters(const PrinterSources &sources) {
    useServer(sources.cupsServer);
    QList<Printer> printers;
    cups_dest_t *dests = nullptr;
    // No scheduler running is no error here: there are just no queues.
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    for (int i = 0; i < count; ++i) {
        const cups_dest_t &dest = dests[i];
        // Instances are saved option sets of a queue; the dialog sets its own options.
        if (dest.instance) {
            continue;
        }
        Printer printer;
        printer.name = QString::fromUtf8(dest.name);
        printer.isDefault = dest.is_default;
        printer.details = option(&dest, "printer-location");
        if (printer.details.isEmpty()) {
            printer.details = option(&dest, "printer-info");
        }
        // Checked after the location/info choice, so make and model replace any details that
        // merely repeat the queue name.
        if (printer.details == printer.name) {
            printer.details = option(&dest, "printer-make-and-model");
        }
        if (printer.isDefault) {
            // Each default is prepended, so if several are flagged, the last one read comes first.
            printers.prepend(printer);
        } else {
            printers.append(printer);
        }
    }
    // The dests can be freed here because every field used was copied into a QString.
    cupsFreeDests(count, dests);
    // Direct printers are queried one after another, so each unreachable one adds its connect
    // timeout to the listing.
    for (const QString &uri : sources.printerUris) {
        printers.append(describeDirectPrinter(uri));
    }
    return printers;
}

std::optional<QString> printPdf(const Printer &printer, const QString &cupsServer,
                                const QByteArray &pdf, const QString &documentName,
                                const JobSettings &settings, int *jobId) {
    useServer(cupsServer);
    Connection connection;
    const QByteArray name = printer.name.toUtf8();
    if (printer.uri.isEmpty()) {
        // A queue: the scheduler takes the job and passes it on.
        connection.dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
        if (!connection.dest) {
            return QStringLiteral("CUPS has no printer \"%1\": %2").arg(printer.name, lastError());
        }
    } else {
        // The queue's display name is passed on so that the destination carries it.
        connection.dest = cupsGetDestWithURI(name.constData(), printer.uri.toUtf8().constData());
        if (!connection.dest) {
            return QStringLiteral("not a printer address: %1").arg(shown(printer.uri));
        }
        connection.http =
            cupsConnectDest(connection.dest, CUPS_DEST_FLAGS_DEVICE, ConnectTimeoutMs, nullptr,
                            connection.resource, sizeof connection.resource, nullptr, nullptr);
        connection.ownsHttp = true;
        if (!connection.http) {
            return QStringLiteral("printer \"%1\" cannot be reached: %2")
                .arg(printer.name, lastError());
        }
    }
    connection.info = cupsCopyDestInfo(connection.http, connection.dest);
    if (!connection.info) {
        return QStringLiteral("printer \"%1\" does not answer: %2").arg(printer.name, lastError());
    }

    int numOptions = 0;
    cups_option_t *options = nullptr;
    // Empty values are skipped, so an empty media leaves the choice to the printer.
    const auto add = [&](const char *option, const QString &value) {
        if (!value.isEmpty()) {
            numOptions = cupsAddOption(option, value.toUtf8().constData(), numOptions, &options);
        }
    };
    add(CUPS_SIDES, settings.sides);
    add(CUPS_ORIENTATION, QString::number(settings.orientation));
    add(CUPS_MEDIA, settings.media);
    // Omitted for 1, and also for zero or negative counts.
    if (settings.copies > 1) {
        add(CUPS_COPIES, QString::number(settings.copies));
    }
    int job = 0;
    const QByteArray title =
        (settings.jobName.isEmpty() ? documentName : settings.jobName).toUtf8();
    // A printer without a queue of its own turns new jobs away while it prints one: ask
    // again for a while, as CUPS's own IPP backend does.
    const QDeadlineTimer patience(BusyPatienceMs);
    ipp_status_t created;
    // Only IPP_STATUS_ERROR_BUSY repeats the request; any other status, or an expired deadline,
    // ends the loop.
    while ((created = cupsCreateDestJob(connection.http, connection.dest, connection.info, &job,
                                        title.constData(), numOptions, options)) ==
               IPP_STATUS_ERROR_BUSY &&
           !patience.hasExpired()) {
        QThread::msleep(BusyRetryMs);
    }
    cupsFreeOptions(numOptions, options);
    // A success status without a job id still counts as a refusal.
    if (created > IPP_STATUS_OK_CONFLICTING || job <= 0) {
        return QStringLiteral("printer \"%1\" refused the job: %2").arg(printer.name, lastError());
    }
    // jobId is written only once a job exists and is left untouched on earlier failures.
    if (jobId) {
        *jobId = job;
    }
    // Cancels the job and passes the message through, so each failure path returns in one
    // expression.
    const auto cancel = [&](const QString &why) {
        cupsCancelDestJob(connection.http, connection.dest, job);
        return why;
    };
    const QByteArray document = documentName.toUtf8();
    // The final 1 marks this as the job's last document; HTTP_STATUS_CONTINUE means the printer is
    // ready for the data.
    if (cupsStartDestDocument(connection.http, connection.dest, connection.info, job,
                              document.constData(), CUPS_FORMAT_PDF, 0, nullptr,
                              1) != HTTP_STATUS_CONTINUE) {
        return cancel(QStringLiteral("printer \"%1\" refused the document: %2")
                          .arg(printer.name, lastError()));
    }
    // A 150 KiB PDF goes out as 64, 64 and 22 KiB; an empty PDF sends nothing before finishing.
    for (qsizetype offset = 0; offset < pdf.size(); offset += ChunkSize) {
        const qsizetype length = qMin(ChunkSize, pdf.size() - offset);
        if (cupsWriteRequestData(connection.http, pdf.constData() + offset, size_t(length)) !=
            HTTP_STATUS_CONTINUE) {
            // Reads the printer's answer so that the connection can be used to cancel.
            cupsFinishDestDocument(connection.http, connection.dest, connection.info);
            return cancel(QStringLiteral("sending the document to \"%1\" failed: %2")
                              .arg(printer.name, lastError()));
        }
    }
    // Here the result is an IPP status, judged against the same error threshold as before.
    if (cupsFinishDestDocument(connection.http, connection.dest, connection.info) >
        IPP_STATUS_OK_CONFLICTING) {
        return cancel(QStringLiteral("printer \"%1\" did not accept the document: %2")
                          .arg(printer.name, lastError()));
    }
    return std::nullopt;
}

QStringList parsePrinterUris(const QString &text) {
    // A run of spaces, commas or new lines counts as one separator.
    static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
    QStringList uris;
    for (const QString &part : text.split(separators, Qt::SkipEmptyParts)) {
        // StrictMode makes malformed text invalid, so it is dropped silently.
        const QUrl url(part, QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        const bool printerScheme =
            scheme == QLatin1String("ipp") || scheme == QLatin1String("ipps") ||
            scheme == QLatin1String("http") || scheme == QLatin1String("https");
        // Duplicates are compared by exact text, so addresses differing only in case are both
        // kept.
        if (url.isValid() && printerScheme && !url.host().isEmpty() && !uris.contains(part)) {
            uris.append(part);
        }
    }
    return uris;
}

} // namespace vendara::cups
