#pragma once

#include "platform/ui/ViewController.h"

#include <QList>

class QAbstractButton;
class QPushButton;

namespace vendara {

struct HomePage;

class pageChoserDelegate {
public:
    virtual ~pageChoserDelegate() = default;
    virtual void navigateTabs(QAbstractButton *button) = 0;
};

// The small popover listing the home pages: one button per page, tag = page index + 1.
class PageChoser : public ViewController {
    Q_OBJECT
public:
    explicit PageChoser(const QList<HomePage> &pages, QWidget *parent = nullptr);

    pageChoserDelegate *pageChooser = nullptr;

    QList<QPushButton *> buttons() const { return m_buttons; }
    // Action of every page button.
    void navigateTabs(QAbstractButton *button);

private:
    QList<QPushButton *> m_buttons;
};

} // namespace vendara
