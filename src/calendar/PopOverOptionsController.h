#pragma once

#include "platform/ViewController.h"

#include <QStringList>

class QAbstractButton;
class QPushButton;

namespace vendara {

// Told which option of the options popover was chosen, by its title.
class optionSelectionDelegate {
public:
    virtual ~optionSelectionDelegate() = default;
    virtual void didSelectOption(const QString &title) = 0;
};

// The small list of options opened from a booked patient in the week grid. Each option's
// title is the identifier of the segue its presenter performs for it.
class PopOverOptionsController : public ViewController {
    Q_OBJECT
public:
    // The options the popover offers, top to bottom.
    static const QStringList &options();

    explicit PopOverOptionsController(QWidget *parent = nullptr);

    // Not owned; cleared by a delegate that goes away first.
    optionSelectionDelegate *optionDelegate = nullptr;
    qint64 appointmentId = 0;

    QList<QPushButton *> optionButtons() const { return m_buttons; }

    // Dismisses the popover; once it is gone, tells the delegate the button's title.
    void optionClicked(QAbstractButton *sender);

private:
    QList<QPushButton *> m_buttons;
};

} // namespace vendara
