/*
 * Lays out a line edit with an optional left view. The view is centred vertically 14 pixels in
 * from the left edge, and the text area starts just past its right edge, inset by the class's
 * padding. applyMargins recomputes both after construction, after each setLeftView and after each
 * resize, and turns the text rectangle into QLineEdit text margins.
 */
#include "app/loginPageTextField.h"

namespace vendara {

namespace {
constexpr int LeftViewInset = 14;
}

loginPageTextField::loginPageTextField(QWidget *parent)
    : QLineEdit(parent) {
    applyMargins();
}

void loginPageTextField::setLeftView(QWidget *view) {
    // The previous left view is deleted before the new one is taken. Passing nullptr only removes
    // the current view. Mouse events pass through the view to the field underneath.
    delete m_leftView;
    m_leftView = view;
    if (view) {
        view->setParent(this);
        view->setAttribute(Qt::WA_TransparentForMouseEvents);
        view->show();
    }
    applyMargins();
}

QRect loginPageTextField::leftViewRect(const QRect &bounds) const {
    if (!m_leftView) {
        // With no left view this is a zero-width rect at the left edge, so the text starts at
        // bounds.left().
        return QRect(bounds.left(), bounds.top(), 0, bounds.height());
    }
    const QSize size = m_leftView->size();
    // Example: bounds 48 high and a view 20 high place the view at top + 14.
    return QRect(bounds.left() + LeftViewInset,
                 bounds.top() + (bounds.height() - size.height()) / 2, size.width(), size.height());
}

QRect loginPageTextField::textRect(const QRect &bounds, int leftViewRight) {
    // Example, with a padding left of 16: bounds 300 wide from x 0 and leftViewRight 34 give
    // beside x 34, width 266. After the margins the text starts at x 50 with width 250.
    const QRect beside(leftViewRight, bounds.top(), bounds.right() + 1 - leftViewRight,
                       bounds.height());
    return beside.marginsRemoved(padding);
}

void loginPageTextField::resizeEvent(QResizeEvent *event) {
    QLineEdit::resizeEvent(event);
    applyMargins();
}

void loginPageTextField::applyMargins() {
    const QRect bounds = rect();
    const QRect left = leftViewRect(bounds);
    if (m_leftView) {
        m_leftView->setGeometry(left);
    }
    // QRect::right() is inclusive, so the text starts one pixel past the view's last column, or at
    // the field's left edge when there is no view.
    const QRect text = textRect(bounds, m_leftView ? left.right() + 1 : bounds.left());
    // QLineEdit adds its own small frame margin; the text margins place the text where
    // textRect says.
    setTextMargins(text.left() - bounds.left(), text.top() - bounds.top(),
                   bounds.right() - text.right(), bounds.bottom() - text.bottom());
}

} // namespace vendara
