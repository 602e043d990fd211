#pragma once

#include "messaging/ChatRecords.h"
#include "platform/ui/ViewController.h"
#include "views/ClosureTableSource.h"

#include <QList>

class QLineEdit;

namespace vendara {

class ChatPane;
class LayoutConstraint;
struct Notification;

// The doctor's conversations with patients: the patients with their last message and unread
// count, one conversation as bubbles, and a text field that rises above the on-screen
// keyboard. Fixed sample contents; nothing is sent.
class PatientChatViewController : public ViewController {
    Q_OBJECT
public:
    explicit PatientChatViewController(QWidget *parent = nullptr);
    ~PatientChatViewController() override;

    TableView *chatListTableView;
    TableView *messagesTableView;
    const QList<nameObject> nameArray;
    QList<messageObject> messagesArray;
    LayoutConstraint *textFieldBottonConstraint;

    QLineEdit *textField() const;
    QWidget *messageBar() const;

    void keyboardWillShowWithNotification(const Notification &notification);
    void keyboardWillHideWithNotification(const Notification &notification);

    // The row widgets of the two tables.
    QWidget *chatListCell(int row);
    QWidget *messageCell(int row);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    ClosureTableSource m_listSource;
    ClosureTableSource m_messageSource;
    ChatPane *m_pane;
};

} // namespace vendara
