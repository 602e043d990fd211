#pragma once

#include "consultation/ConsultationDraft.h"

#include <memory>

namespace vendara {

class CoalescedFileWriter;

// The draft of one consultation while its steps are open: the steps copy their state into
// draft() and call changed(); the file follows at most once a second, written on a worker
// thread. One instance travels from step to step, like the patient record. A new session of
// the same appointment (resumed, or started again) takes the file over: the earlier one, whose
// steps may not be deleted yet, writes nothing more.
class ConsultationDraftSession {
public:
    ConsultationDraftSession(const QString &path, ConsultationDraft draft);
    ~ConsultationDraftSession();

    // The draft kept in `path`, if there is a readable one of this appointment.
    static std::optional<ConsultationDraft> load(const QString &path, const QString &appointmentId);

    ConsultationDraft &draft() { return m_draft; }
    QString path() const;
    void changed();
    // The consultation is over, or starts again: the file goes and nothing more is written.
    void discard();
    bool isDiscarded() const { return m_discarded; }
    // Writes what is due and waits for the disk.
    void flush();

    // While the steps of a resumed draft are being opened again, up to this one, they take
    // their state from the draft and write nothing.
    std::optional<ConsultationStage> resumingTo;

private:
    ConsultationDraft m_draft;
    std::unique_ptr<CoalescedFileWriter> m_writer;
    bool m_discarded = false;
};
using ConsultationDraftSessionRef = std::shared_ptr<ConsultationDraftSession>;

} // namespace vendara
