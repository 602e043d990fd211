#pragma once

#include <QLineEdit>
#include <QMargins>
#include <QPointer>

namespace vendara {

// The login screen's text field: text, placeholder and editing area are the bounds beside the
// left view, inset by `padding`.
class loginPageTextField : public QLineEdit {
    Q_OBJECT
public:
    static constexpr QMargins padding{16, 0, 0, 0}; // left 16, top/right/bottom 0

    explicit loginPageTextField(QWidget *parent = nullptr);

    // Shown at the field's left, always; the field owns it.
    void setLeftView(QWidget *view);
    QWidget *leftView() const { return m_leftView; }

    // Where the left view sits, and the text area for `bounds`.
    QRect leftViewRect(const QRect &bounds) const;
    static QRect textRect(const QRect &bounds, int leftViewRight);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyMargins();
    QPointer<QWidget> m_leftView;
};

} // namespace vendara
