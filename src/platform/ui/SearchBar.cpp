/*
 * Lays out a clearable line edit that takes the spare width, next to a Cancel button. The field's
 * text changes and editing end, and the button's clicks, are re-emitted as the bar's own signals.
 * The button takes no focus, so clicking it leaves the focus where it was.
 */
#include "platform/ui/SearchBar.h"

#include "platform/ui/Style.h"

#include <QBoxLayout>

namespace vendara {

SearchBar::SearchBar(QWidget *parent)
    : QWidget(parent)
    , m_field(new QLineEdit(this))
    , m_cancel(new QPushButton(tr("Cancel"), this)) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 4, 0);
    layout->setSpacing(4);
    m_field->setObjectName(QStringLiteral("searchField"));
    m_field->setClearButtonEnabled(true);
    m_field->setMinimumHeight(32);
    Style::setLook(m_field, "searchField");
    m_cancel->setObjectName(QStringLiteral("searchCancel"));
    m_cancel->setCursor(Qt::PointingHandCursor);
    m_cancel->setFocusPolicy(Qt::NoFocus);
    Style::setLook(m_cancel, "searchCancel");
    layout->addWidget(m_field, 1);
    layout->addWidget(m_cancel);
    connect(m_field, &QLineEdit::textChanged, this, &SearchBar::textDidChange);
    connect(m_field, &QLineEdit::editingFinished, this, &SearchBar::textDidEndEditing);
    connect(m_cancel, &QPushButton::clicked, this, &SearchBar::cancelButtonClicked);
}

// Moves keyboard focus into the field, so typing goes there.
void SearchBar::becomeFirstResponder() {
    m_field->setFocus(Qt::OtherFocusReason);
}

void SearchBar::resignFirstResponder() {
    m_field->clearFocus();
}

} // namespace vendara
