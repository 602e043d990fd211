/*
 * Edits an appointment's notes in a popover with Close and Save in its title bar. appointmentId
 * and notes must be set before the view loads: viewDidLoad shows notes, and saveInServer compares
 * the edited text against it and writes to the appointment's document in the "appointments"
 * collection.
 */
#include "appointments/NotesViewController.h"

#include "model/DocumentStore.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Style.h"
#include "platform/ui/Theme.h"
#include "views/PopoverChrome.h"

#include <QBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>

namespace vendara {

NotesViewController::NotesViewController(DocumentStore &store, QWidget *parent)
    : ViewController(parent)
    , notesTextView(new QPlainTextEdit(this))
    , database(store)
    , closeButton(popoverButton(tr("Close"), false))
    , saveButton(popoverButton(tr("Save"), true)) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 20);
    layout->setSpacing(0);
    layout->addWidget(popoverTitleBar(tr("Patient Notes"), closeButton, saveButton, this));
    notesTextView->setFont(Theme::font(17));
    notesTextView->setPlaceholderText(tr("Notes about this patient's visit"));
    Style::setLook(notesTextView, "notesField");
    auto *body = new QVBoxLayout;
    body->setContentsMargins(20, 0, 20, 0);
    body->addWidget(notesTextView);
    layout->addLayout(body, 1);
    connect(closeButton, &QPushButton::clicked, this, [this] { closeNotes(); });
    connect(saveButton, &QPushButton::clicked, this, [this] { saveInServer(); });
}

void NotesViewController::viewDidLoad() {
    notesTextView->setPlainText(notes.value_or(QString()));
}

void NotesViewController::closeNotes() {
    dismiss(true);
}

void NotesViewController::saveInServer() {
    const QString text = notesTextView->toPlainText();
    // Empty text keeps the popover open behind an alert and writes nothing.
    if (text.isEmpty()) {
        auto *alert = new AlertController(QStringLiteral("Changes not saved"),
                                          QStringLiteral("Kindly enter a valid text in patient "
                                                         "notes field."));
        alert->addAction({QStringLiteral("OK"), AlertAction::Style::Cancel, {}});
        present(alert, true);
        return;
    }
    // The comparison uses the untrimmed text, so stored "Fever" against typed "Fever " counts as a
    // change and writes "Fever". Without an appointmentId nothing is written, but the popover
    // still closes.
    if ((!notes || text != *notes) && appointmentId) {
        database.update(database.document(QStringLiteral("appointments"), *appointmentId),
                        {{QStringLiteral("notes"), Value(text.trimmed())}});
    }
    // No completion is passed to update, so the popover closes without waiting for the write.
    dismiss(true);
}

} // namespace vendara
