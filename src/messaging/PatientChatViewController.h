#pragma once

#include "messaging/ChatRecords.h"
#include "messaging/TableSource.h"
#include "platform/ui/ViewController.h"

#include <QList>

#include <memory>

class QLineEdit;

namespace vendara {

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
    std::unique_ptr<LayoutConstraint> textFieldBottonConstraint;

    QLineEdit *textField() const { return m_textField; }
    QWidget *messageBar() const { return m_messageBar; }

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
    TableSource m_listSource;
    TableSource m_messageSource;
    QWidget *m_messageBar;
    QLineEdit *m_textField;
    bool m_shownOnce = false;
};

} // namespace vendara
