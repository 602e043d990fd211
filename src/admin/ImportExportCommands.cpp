#include "admin/ImportExportCommands.h"

#include "admin/AdminSession.h"
#include "admin/CommandLine.h"
#include "admin/DocumentText.h"

#include <QFile>

namespace vendara::ImportExportCommands {

namespace {

// Documents per part of an import: small enough that the store starts writing soon after the
// file is opened, large enough that each part's own cost is nothing.
constexpr qsizetype ImportPartSize = 2000;

} // namespace

int importCollection(AdminSession &session, const QStringList &args) {
    const QString help = QStringLiteral(
        "Usage: vendara-admin import COLLECTION FILE.json\nFILE is a JSON array of objects as "
        "`export` writes them: \"id\" (generated when absent) and the fields. Documents with the "
        "same id are replaced. Nothing is written unless the whole file is valid. Files of up to "
        "256 MiB are read.\n");
    CommandLine line;
    if (auto done = session.readWords(line, args, help)) {
        return *done;
    }
    const QStringList words = line.positional();
    if (words.size() != 2) {
        return session.usage(QStringLiteral("import takes COLLECTION and FILE"), help);
    }
    if (auto error = DocumentStore::checkName(QStringLiteral("collection"), words[0])) {
        return session.usage(*error, help);
    }
    QFile file(words[1]);
    if (!file.open(QIODevice::ReadOnly)) {
        return session.fail(QStringLiteral("cannot read %1: %2").arg(words[1], file.errorString()));
    }
    // A bound on what is read, so a wrong path (a device, a huge file) ends in an error
    // instead of exhausting memory.
    constexpr qint64 MaxImportBytes = qint64(256) << 20;
    QByteArray text = file.read(MaxImportBytes + 1);
    if (text.size() > MaxImportBytes) {
        return session.fail(QStringLiteral("%1 is larger than %2 MiB; split it into several files")
                                .arg(words[1])
                                .arg(MaxImportBytes >> 20));
    }
    if (!session.openStore()) {
        return 1;
    }
    // One write, made in parts: the store writes each part while the next is read, all in one
    // transaction, so a fault anywhere in the file still leaves the store as it was.
    auto parts = std::make_shared<WriteBatchParts>();
    // The documents written are not freed: the program ends right after, and the system takes
    // the memory back at once, where freeing a large file's values one by one took longer than
    // writing them.
    auto *written = new std::vector<std::shared_ptr<void>>;
    auto keep = [written](std::vector<std::shared_ptr<void>> spent) {
        written->insert(written->end(), std::make_move_iterator(spent.begin()),
                        std::make_move_iterator(spent.end()));
    };
    QString error;
    std::optional<QString> badId;
    bool storeStopped = false;
    std::optional<qsizetype> imported;
    const std::optional<StoreError> failure = AdminSession::waitQuietly([&](auto done) {
        session.store().commitParts(parts, done);
        imported = DocumentText::parseExportInParts(
            text, &error, ImportPartSize, [&](std::vector<DocumentText::ImportedDocument> &part) {
                WriteBatch batch;
                batch.reserve(part.size());
                for (auto &document : part) {
                    if (!document.id) {
                        batch.add(session.store().collection(words[0]), std::move(document.fields));
                        continue;
                    }
                    if (auto bad = DocumentStore::checkName(QStringLiteral("document identifier"),
                                                            *document.id)) {
                        badId = *bad;
                        return false;
                    }
                    batch.set(session.store().document(words[0], *document.id),
                              std::move(document.fields));
                }
                storeStopped = !parts->add(std::move(batch));
                keep(parts->takeSpent());
                return !storeStopped;
            });
        if (imported) {
            parts->finish();
        } else {
            parts->abandon(badId.value_or(error));
        }
    });
    keep(parts->takeSpent());
    if (!imported) {
        // Nothing was written. What was wrong with the file is the news, unless the store
        // had stopped taking parts first.
        return session.fail(storeStopped && failure
                                ? failure->description
                                : words[1] + QStringLiteral(": ") + badId.value_or(error));
    }
    if (failure) {
        return session.fail(failure->description);
    }
    session.print(QStringLiteral("imported %1 documents into %2").arg(*imported).arg(words[0]));
    return 0;
}

int exportCollection(AdminSession &session, const QStringList &args) {
    const QString help = QStringLiteral(
        "Usage: vendara-admin export COLLECTION\nPrints a JSON array that `import` reads back "
        "exactly (integers, doubles, timestamps and bytes keep their types).\n");
    CommandLine line;
    if (auto done = session.readWords(line, args, help)) {
        return *done;
    }
    const QStringList words = line.positional();
    if (words.size() != 1) {
        return session.usage(QStringLiteral("export takes one COLLECTION"), help);
    }
    if (auto error = DocumentStore::checkName(QStringLiteral("collection"), words[0])) {
        return session.usage(*error, help);
    }
    if (!session.openStore(StoreOpenMode::Read)) {
        return 1;
    }
    auto snapshot =
        session.read(session.store().collectionQuery(session.store().collection(words[0])));
    if (!snapshot) {
        return 1;
    }
    QByteArray out = "[";
    for (size_t i = 0; i < snapshot->documents.size(); ++i) {
        out += (i ? ",\n " : "\n ") + DocumentText::exactLine(snapshot->documents[i]);
    }
    out += snapshot->documents.empty() ? "]" : "\n]";
    session.printBytes(out);
    if (snapshot->damaged) {
        // A backup that silently lacks records would be trusted.
        return session.fail(QStringLiteral("%1 damaged document(s) of %2 could not be read and are "
                                           "missing from the export")
                                .arg(snapshot->damaged)
                                .arg(words[0]));
    }
    return 0;
}

} // namespace vendara::ImportExportCommands
