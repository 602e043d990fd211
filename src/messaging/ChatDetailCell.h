#pragma once

#include "messaging/ChatBubbleLayout.h"

#include <QWidget>

class QLabel;

namespace vendara {

class View;

// One message of the internal chat as a bubble with its sender, text and date: received
// messages ("ChatDetailCellTextReceive") at the left, the doctor's own
// ("ChatDetailCellTextSend") at the right. The screen gives it its colours.
class ChatDetailCell : public QWidget {
    Q_OBJECT
public:
    static inline const QString ReceiveIdentifier = QStringLiteral("ChatDetailCellTextReceive");
    static inline const QString SendIdentifier = QStringLiteral("ChatDetailCellTextSend");

    explicit ChatDetailCell(const QString &reuseIdentifier, QWidget *parent = nullptr);

    QString reuseIdentifier() const { return m_identifier; }
    // Lays the bubble out again after its texts changed.
    void layoutBubble();

    QLabel *lblSender;
    QLabel *lblDate;
    QLabel *lblContent;
    View *viewContainer;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QList<QLabel *> lines() const { return {lblSender, lblContent, lblDate}; }
    QString m_identifier;
};

} // namespace vendara
