#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vendara::cups {

// A printer the print dialog can send to: a queue of the CUPS server, or an IPP printer
// addressed directly by its URI (no CUPS server needed).
struct Printer {
    QString name;    // the queue's name, or the name the printer gives itself
    QString uri;     // ipp:// or ipps:// address of a direct printer; empty for a queue
    QString details; // location, make and model, or why it cannot be reached
    bool isDefault = false;
    bool operator==(const Printer &) const = default;
};

// Where printers are looked up: the CUPS server (empty: libcups's own choice, CUPS_SERVER,
// client.conf or the local scheduler) and IPP printers given by address.
struct PrinterSources {
    QString cupsServer;
    QStringList printerUris;
};

// IPP job attributes, as sent.
struct JobSettings {
    QString jobName;
    QString sides = QStringLiteral("one-sided"); // or two-sided-short-edge, two-sided-long-edge
    int orientation = 3;                         // IPP enum: 3 portrait, 4 landscape
    QString media;                               // e.g. iso_a4_210x297mm; empty: the printer's
    int copies = 1;
};

// These block on the network: call them on a worker thread, never on the main thread.

// The queues of the CUPS server, the default first, then the direct printers in the order
// given. A direct printer that does not answer is still listed, with the reason in details.
QList<Printer> findPrinters(const PrinterSources &sources);

// Sends `pdf` as one job of one document (application/pdf). Returns why it failed, or
// nullopt once the printer has accepted the whole document. `jobId` gets the job's number.
std::optional<QString> printPdf(const Printer &printer, const QString &cupsServer,
                                const QByteArray &pdf, const QString &documentName,
                                const JobSettings &settings, int *jobId = nullptr);

// Addresses from configuration text: separated by spaces, commas or new lines; only
// ipp://, ipps://, http:// and https:// addresses are kept.
QStringList parsePrinterUris(const QString &text);

} // namespace vendara::cups
