#pragma once

class QBoxLayout;
class QSpacerItem;

namespace vendara {

// A constraint's constant that holds views a distance apart, kept as a fixed gap in a box
// layout (along the layout's direction). `sign` maps the constant to the gap: +1 when a
// positive constant opens it, -1 when a negative one does. A new constant is laid out on
// the next layout pass, or at once with layoutIfNeeded().
class LayoutConstraint {
public:
    // Adds the gap at `index` of `layout` (-1: at the end).
    explicit LayoutConstraint(QBoxLayout *layout, int sign = 1, int index = -1);

    double constant() const { return m_constant; }
    void setConstant(double constant);
    // The gap the constant gives (never negative).
    int gap() const;
    // Lays the views of the gap's layout out now rather than on the next pass.
    void layoutIfNeeded();

private:
    QBoxLayout *m_layout;
    QSpacerItem *m_spacer;
    int m_sign;
    double m_constant = 0;
};

} // namespace vendara
