#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

#include <functional>

class QButtonGroup;
class QPainter;

namespace vendara {

// A minus / plus pair that steps a number within a range.
class Stepper : public QWidget {
    Q_OBJECT
public:
    explicit Stepper(QWidget *parent = nullptr);

    double value() const { return m_value; }
    void setValue(double value); // clamped; no signal
    double minimumValue() const { return m_minimum; }
    double maximumValue() const { return m_maximum; }
    void setRange(double minimum, double maximum);
    void setStepValue(double step) { m_step = step; }

    QPushButton *decrementButton() const { return m_minus; }
    QPushButton *incrementButton() const { return m_plus; }

Q_SIGNALS:
    // The doctor changed the value.
    void valueChanged();

private:
    void stepBy(double delta);
    void refresh();

    QPushButton *m_minus;
    QPushButton *m_plus;
    double m_value = 1;
    double m_minimum = 1;
    double m_maximum = 99;
    double m_step = 1;
};

// A row of mutually exclusive segments.
class SegmentedControl : public QWidget {
    Q_OBJECT
public:
    SegmentedControl(const QStringList &titles, QWidget *parent = nullptr);

    int selectedSegmentIndex() const;
    void setSelectedSegmentIndex(int index); // no signal
    QPushButton *segment(int index) const;

Q_SIGNALS:
    void valueChanged();

private:
    QButtonGroup *m_group;
};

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

// A full-size layer over a screen holding a small panel (a menu, a picker): it draws the
// panel's soft shadow, and a tap beside the panel reports `tapped`.
class OverlayLayer : public QWidget {
    Q_OBJECT
public:
    explicit OverlayLayer(QWidget *parent = nullptr);
    // The panel whose shadow is drawn: black at `opacity` x 0.6, blurred over `radius`.
    void setShadowedPanel(QWidget *panel, qreal opacity, qreal radius);
    std::function<void()> tapped;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QWidget *m_panel = nullptr;
    qreal m_opacity = 0.5;
    qreal m_radius = 2;
};

// A soft shadow around a rounded rectangle, as a layer's shadow with that opacity and radius.
void paintSoftShadow(QPainter &painter, const QRectF &rect, qreal cornerRadius, qreal opacity,
                     qreal radius);

// The platform's edit menu: a dark bar of short commands pointing at a rectangle. It closes
// when a command is chosen or the doctor taps elsewhere.
class EditMenu : public QWidget {
    Q_OBJECT
public:
    struct Item {
        QString title;
        std::function<void()> action;
    };
    enum class Arrow { Up, Down };

    // One menu per window.
    static EditMenu *shared(QWidget *window);

    void setMenuItems(const QList<Item> &items);
    void setArrowDirection(Arrow arrow) { m_arrow = arrow; }
    // Shows the menu at `targetRect` of `targetView`.
    void showMenu(const QRect &targetRect, QWidget *targetView);
    void hideMenu();
    bool isMenuVisible() const { return isVisible(); }
    QList<QPushButton *> itemButtons() const { return m_buttons; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit EditMenu(QWidget *window);

    QList<Item> m_items;
    QList<QPushButton *> m_buttons;
    Arrow m_arrow = Arrow::Up;
    int m_arrowX = 0;
};

} // namespace vendara
