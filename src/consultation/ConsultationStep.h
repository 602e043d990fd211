#pragma once

#include "consultation/ConsultationDraftSession.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/ink/ScribbleCanvas.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <optional>

namespace vendara {

class DocumentStore;
class StoryboardSegue;

// What every step is given when it is created.
struct ConsultationSettings {
    QString doctorId;           // the doctor document of the favourite drugs
    bool fingerDrawing = false; // the "fingerDrawing" preference when the step opened
    QString draftsFolder;       // where consultations in progress are kept; empty: nowhere
};

// "Anita · 34 yrs · Female": the patient line under a step's title.
QString patientLine(const std::optional<QString> &name, const std::optional<QString> &age,
                    const std::optional<QString> &gender);

// A white rounded panel of a step screen with a caption and an optional trailing view above
// its content.
class StepPanel : public QWidget {
    Q_OBJECT
public:
    StepPanel(const QString &caption, QWidget *content, QWidget *parent = nullptr);
    QLabel *caption() const { return m_caption; }
    QWidget *content() const { return m_content; }
    // Shown at the right of the caption row.
    void setTrailingView(QWidget *view);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_caption;
    QWidget *m_content;
    QWidget *m_header;
};

// One step of a consultation: the bar with back, the step's title and the patient, the
// buttons of the step and the one that moves on; and the step's scribble area.
class ConsultationStep : public ViewController {
    Q_OBJECT
public:
    ConsultationStep(const QString &stepTitle, DocumentStore &store, ConsultationSettings settings,
                     QWidget *parent = nullptr);

    // `back:`: the step leaves the stack; the step below shows as it was left.
    void back();

    QPushButton *backButton() const { return m_back; }
    QPushButton *nextButton() const { return m_next; }
    ScribbleCanvas *scribbleSpace() const { return m_scribble; }

    // The consultation kept on the tablet, shared by its steps; null when none is kept.
    ConsultationDraftSessionRef draftSession;

protected:
    // Which step this is, for the draft; the step's part of the draft, copied out and in.
    virtual ConsultationStage draftStage() const = 0;
    virtual void saveDraft(ConsultationDraft &draft) const = 0;
    virtual void restoreDraft(const ConsultationDraft &draft) = 0;
    // After every change of the step's state: the draft takes it.
    void draftChanged();
    // In prepare: the next step keeps the same draft.
    void handOnDraft(const StoryboardSegue &segue);
    // Opens the steps of a resumed draft after this one, without animation.
    void resumeNextStep();

    // The button that performs `segue`, titled after the next step.
    void setNextStep(const QString &title, const QString &segue);
    // A button in the bar, left of the one that moves on.
    QPushButton *addBarButton(const QString &text, const QString &name);
    void setPatientLine(const QString &line);
    // The step's scribble area inside a panel captioned `caption`.
    StepPanel *makeScribblePanel(const QString &caption, const QString &name);

    // A step of a resumed draft takes its part of it here.
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    DocumentStore &dataBase;
    const ConsultationSettings m_settings;

private:
    QPushButton *m_back;
    QPushButton *m_next;
    QWidget *m_barButtons;
    QLabel *m_title;
    QLabel *m_patient;
    ScribbleCanvas *m_scribble = nullptr;
    QString m_nextSegue;
};

} // namespace vendara
