#pragma once

#include "messaging/ChatBubbleLayout.h"

#include <QWidget>

class QLabel;

namespace vendara {

class View;
struct messageObject;

// One message of the patient chat as a bubble: the patient's ("sender") at the left on
// white, the doctor's ("receiver") at the right in the app's tint.
class MessageCell : public QWidget {
    Q_OBJECT
public:
    static inline const QString SenderIdentifier = QStringLiteral("sender");
    static inline const QString ReceiverIdentifier = QStringLiteral("receiver");

    // `reuseIdentifier` is SenderIdentifier or ReceiverIdentifier.
    explicit MessageCell(const QString &reuseIdentifier, QWidget *parent = nullptr);

    void configure(const messageObject &message);
    QString reuseIdentifier() const { return m_identifier; }

    QLabel *messageLabel;
    QLabel *timeLabel;
    View *backgroundColorView;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    ChatBubbleLayout::Side side() const;
    QString m_identifier;
};

} // namespace vendara
