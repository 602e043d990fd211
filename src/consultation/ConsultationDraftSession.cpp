#include "consultation/ConsultationDraftSession.h"

#include "platform/base/Console.h"
#include "platform/files/CoalescedFileWriter.h"

#include <QFile>

namespace vendara {

ConsultationDraftSession::ConsultationDraftSession(const QString &path, ConsultationDraft draft)
    : m_draft(std::move(draft)) {
    m_writer = std::make_unique<CoalescedFileWriter>(path, [this] {
        // A copy for the worker thread: the steps go on changing the draft.
        return [draft = m_draft] { return encodeConsultationDraft(draft); };
    });
}

ConsultationDraftSession::~ConsultationDraftSession() = default;

std::optional<ConsultationDraft> ConsultationDraftSession::load(const QString &path,
                                                                const QString &appointmentId) {
    // A session of this appointment may still be going (its steps not yet deleted): what it
    // has due is read too.
    CoalescedFileWriter::flushFile(path);
    QFile file(path);
    if (!file.exists()) {
        return std::nullopt;
    }
    QString why;
    auto draft = file.open(QIODevice::ReadOnly) ? decodeConsultationDraft(file.readAll(), &why)
                                                : std::nullopt;
    if (!draft || draft->appointmentId != appointmentId) {
        Console::line(QStringLiteral("Error : the consultation kept in %1 cannot be resumed: %2")
                          .arg(path, draft ? QStringLiteral("another appointment's") : why));
        return std::nullopt;
    }
    return draft;
}

QString ConsultationDraftSession::path() const {
    return m_writer->path();
}

void ConsultationDraftSession::changed() {
    if (m_discarded || resumingTo) {
        return;
    }
    if (m_draft.isBlank()) {
        // Nothing to offer back: no file, or the one there is goes.
        m_writer->remove();
        return;
    }
    m_writer->changed();
}

void ConsultationDraftSession::discard() {
    m_discarded = true;
    m_writer->remove();
}

void ConsultationDraftSession::flush() {
    m_writer->flush();
}

} // namespace vendara
