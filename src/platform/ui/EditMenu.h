#pragma once

#include <QList>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <functional>

namespace vendara {

// The platform's edit menu: a dark bar of short commands pointing at a rectangle. It closes
// when a command is chosen or the user taps elsewhere.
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
