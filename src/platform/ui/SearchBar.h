#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

namespace vendara {

// A search field with a cancel button, as a search bar shows it.
class SearchBar : public QWidget {
    Q_OBJECT
public:
    explicit SearchBar(QWidget *parent = nullptr);

    QLineEdit *textField() const { return m_field; }
    QPushButton *cancelButton() const { return m_cancel; }
    QString text() const { return m_field->text(); }
    void becomeFirstResponder();
    void resignFirstResponder();

Q_SIGNALS:
    void textDidChange(const QString &text);
    void cancelButtonClicked();
    void textDidEndEditing();

private:
    QLineEdit *m_field;
    QPushButton *m_cancel;
};

} // namespace vendara
