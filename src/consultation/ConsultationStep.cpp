/*
 * Provides the shared frame of every consultation step: the bar with a back button, a title and
 * patient line, extra buttons and a next button, plus white rounded panels and an optional
 * scribble area. The steps share one draft session. draftChanged copies a step's state into it,
 * handOnDraft passes it to the next step, and viewDidAppear trims the steps after the current one.
 * When a draft is resumed, each step restores its part in viewDidLoad, then opens the next one
 * from the main queue after it appears, until the stage in resumingTo is reached.
 */
#include "consultation/ConsultationStep.h"

#include "consultation/StepTable.h"
#include "platform/base/MainQueue.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Style.h"
#include "platform/ui/Theme.h"

#include <QBoxLayout>
#include <QPainter>

namespace vendara {

namespace {
constexpr int PanelRadius = 12;

} // namespace

QString patientLine(const std::optional<QString> &name, const std::optional<QString> &age,
                    const std::optional<QString> &gender) {
    // Absent or blank parts are skipped and the rest are trimmed. For example, name " Anita ", age
    // "34" and no gender give "Anita  ·  34 yrs"; all three blank give an empty line, which hides
    // the label.
    QStringList parts;
    if (name && !name->trimmed().isEmpty()) {
        parts << name->trimmed();
    }
    if (age && !age->trimmed().isEmpty()) {
        parts << age->trimmed() + QStringLiteral(" yrs");
    }
    if (gender && !gender->trimmed().isEmpty()) {
        parts << gender->trimmed();
    }
    return parts.join(QStringLiteral("  \u00b7  "));
}

StepPanel::StepPanel(const QString &caption, QWidget *content, QWidget *parent)
    : QWidget(parent)
    , m_caption(makeCaption(caption))
    , m_content(content)
    , m_header(new QWidget) {
    auto *header = new QHBoxLayout(m_header);
    header->setContentsMargins(20, 0, 12, 0);
    // The caption stretches, so any trailing view added later sits at the right edge.
    header->addWidget(m_caption, 1);
    m_header->setFixedHeight(40);
    auto *layout = new QVBoxLayout(this);
    // The content stays inside the panel's border and clear of its rounded corners.
    layout->setContentsMargins(1, 0, 1, PanelRadius - 2);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    auto *rule = new QWidget;
    rule->setFixedHeight(1);
    Style::setLook(rule, "separatorLine");
    layout->addWidget(rule);
    layout->addWidget(content, 1);
}

void StepPanel::setTrailingView(QWidget *view) {
    // Appended after the stretching caption; each call adds one more view.
    static_cast<QHBoxLayout *>(m_header->layout())->addWidget(view);
}

void StepPanel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::separator(), 1));
    painter.setBrush(Qt::white);
    // Inset by half a pixel, so the 1-pixel pen falls on whole pixels and stays inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), PanelRadius,
                            PanelRadius);
}

ConsultationStep::ConsultationStep(const QString &stepTitle, DocumentStore &store,
                                   ConsultationSettings settings, QWidget *parent)
    : ViewController(parent)
    , dataBase(store)
    , m_settings(std::move(settings))
    , m_back(new QPushButton(QStringLiteral("\u2039 Back")))
    , m_next(new QPushButton)
    , m_barButtons(new QWidget)
    , m_title(new QLabel)
    , m_patient(new QLabel) {
    setTitle(stepTitle);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Theme::groupedBackground());
    setPalette(palette);

    m_back->setObjectName(QStringLiteral("back"));
    m_back->setCursor(Qt::PointingHandCursor);
    Style::setLook(m_back, "stepBarButton");
    connect(m_back, &QPushButton::clicked, this, &ConsultationStep::back);
    // The standard back button is replaced by this one, which only pops the stack.
    navigationItem().setHidesBackButton(true);
    navigationItem().setLeftBarButtonItem(m_back);

    auto *titleView = new QWidget;
    auto *titles = new QVBoxLayout(titleView);
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(0);
    m_title->setText(stepTitle);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setFont(Theme::font(17, QFont::DemiBold));
    Style::setLook(m_title, "labelText");
    m_patient->setObjectName(QStringLiteral("patientLine"));
    m_patient->setAlignment(Qt::AlignCenter);
    m_patient->setFont(Theme::font(13));
    Style::setLook(m_patient, "secondaryText");
    m_patient->hide();
    titles->addStretch();
    titles->addWidget(m_title);
    titles->addWidget(m_patient);
    titles->addStretch();
    titleView->setMinimumWidth(260);
    navigationItem().setTitleView(titleView);

    auto *bar = new QHBoxLayout(m_barButtons);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(6);
    m_next->setObjectName(QStringLiteral("next"));
    m_next->setCursor(Qt::PointingHandCursor);
    Style::setLook(m_next, "stepNextButton");
    // Hidden until setNextStep names a segue; a click with no segue set does nothing.
    m_next->hide();
    connect(m_next, &QPushButton::clicked, this, [this] {
        if (!m_nextSegue.isEmpty()) {
            performSegue(m_nextSegue, this);
        }
    });
    bar->addWidget(m_next);
    navigationItem().setRightBarButtonItem(m_barButtons);
}

void ConsultationStep::back() {
    if (NavigationController *navigation = navigationController()) {
        navigation->popViewController(true);
    }
}

void ConsultationStep::setNextStep(const QString &title, const QString &segue) {
    m_nextSegue = segue;
    m_next->setText(title + QStringLiteral("  \u203a"));
    m_next->show();
    m_barButtons->adjustSize();
}

QPushButton *ConsultationStep::addBarButton(const QString &text, const QString &name) {
    auto *button = new QPushButton(text);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    Style::setLook(button, "stepBarButton");
    auto *bar = static_cast<QHBoxLayout *>(m_barButtons->layout());
    // Inserted before the next button, so that button always stays rightmost; adjustSize lets the
    // bar container grow to fit.
    bar->insertWidget(bar->indexOf(m_next), button);
    m_barButtons->adjustSize();
    return button;
}

void ConsultationStep::setPatientLine(const QString &line) {
    m_patient->setText(line);
    m_patient->setVisible(!line.isEmpty());
}

StepPanel *ConsultationStep::makeScribblePanel(const QString &caption, const QString &name) {
    // A step has one scribble area; a second call replaces the pointer that viewDidAppear uses.
    m_scribble = new ScribbleCanvas;
    m_scribble->setObjectName(name);
    // Each stroke change reaches the draft through draftChanged.
    connect(m_scribble, &ScribbleCanvas::drawingDidChange, this, [this] { draftChanged(); });
    auto *panel = new StepPanel(caption, m_scribble);
    auto *hint = new QLabel(m_settings.fingerDrawing ? tr("Write with the pencil or a finger")
                                                     : tr("Write with the pencil"));
    hint->setFont(Theme::font(12));
    Style::setLook(hint, "placeholderText");
    panel->setTrailingView(hint);
    return panel;
}

void ConsultationStep::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // The steps' own buttons are in the bar, whatever the screen before did with it.
    if (NavigationController *navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, animated);
    }
}

void ConsultationStep::draftChanged() {
    // No session means nothing is kept. While a resume is in progress, a step's restored state
    // must not overwrite the draft it is being read from.
    if (!draftSession || draftSession->resumingTo) {
        return;
    }
    saveDraft(draftSession->draft());
    draftSession->changed();
}

void ConsultationStep::handOnDraft(const StoryboardSegue &segue) {
    // Only another step takes the session; the case sheet does not.
    if (auto *next = qobject_cast<ConsultationStep *>(segue.destination())) {
        next->draftSession = draftSession;
    }
}

void ConsultationStep::resumeNextStep() {
    Storyboard *board = storyboard();
    NavigationController *navigation = navigationController();
    // If the next step is already open, nothing happens, so a second posted call pushes no
    // duplicate.
    if (navigation && navigation->topViewController() != this) {
        return; // the next step is open already
    }
    ViewController *next = board && navigation && !m_nextSegue.isEmpty()
                               ? board->instantiateViewController(m_nextSegue)
                               : nullptr;
    if (!next) {
        // With no next step to open, the resume stops here, and the steps start writing the draft
        // again.
        draftSession->resumingTo.reset();
        return;
    }
    if (!qobject_cast<ConsultationStep *>(next)) {
        // The case sheet: the steps are all open again.
        draftSession->resumingTo.reset();
    }
    // The segue is prepared just as a tapped one would be, so the next step receives the session
    // (and whatever else prepare hands on) before it is pushed.
    prepare(StoryboardSegue(m_nextSegue, this, next), this);
    navigation->pushViewController(next, false);
}

void ConsultationStep::viewDidLoad() {
    ViewController::viewDidLoad();
    // The step's widgets exist by now, so the step can take its part of the draft into them.
    if (draftSession && draftSession->resumingTo) {
        restoreDraft(draftSession->draft());
    }
}

void ConsultationStep::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    if (draftSession && draftSession->resumingTo) {
        // Posted rather than called directly, so the push happens after this appearance completes.
        // The QPointer and the check cover a step that was deleted, or a resume that ended in the
        // meantime. For example, with resumingTo Prescription, the Symptoms, Examination and
        // Diagnosis steps each open the next one, and Prescription ends the resume.
        if (draftStage() < *draftSession->resumingTo) {
            QPointer<ConsultationStep> self = this;
            MainQueue::post(this, [self] {
                if (self && self->draftSession && self->draftSession->resumingTo) {
                    self->resumeNextStep();
                }
            });
        } else {
            draftSession->resumingTo.reset();
        }
    } else if (draftSession && !draftSession->isDiscarded()) {
        // Reached, or come back to: the steps after this one are gone.
        draftSession->draft().leaveStepsAfter(draftStage());
        draftChanged();
    }
    if (m_scribble) {
        // Set up again on every appearance, with the finger-drawing setting the step was created
        // with.
        m_scribble->setAlwaysBounceVertical(true);
        m_scribble->appear(view(), m_settings.fingerDrawing);
    }
}

} // namespace vendara
