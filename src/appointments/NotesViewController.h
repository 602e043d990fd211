#pragma once

#include "platform/ui/ViewController.h"

#include <optional>

class QPlainTextEdit;
class QPushButton;

namespace vendara {

class DocumentStore;

// Edits the appointment's notes; saves the trimmed text only when it changed.
class NotesViewController : public ViewController {
    Q_OBJECT
public:
    explicit NotesViewController(DocumentStore &database, QWidget *parent = nullptr);

    std::optional<QString> appointmentId;
    std::optional<QString> notes;
    QPlainTextEdit *notesTextView;
    DocumentStore &database;
    QPushButton *closeButton;
    QPushButton *saveButton;

    void closeNotes();
    void saveInServer();

protected:
    void viewDidLoad() override;
};

} // namespace vendara
