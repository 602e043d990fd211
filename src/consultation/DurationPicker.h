#pragma once

#include "platform/ui/ViewController.h"
#include "platform/ui/lists/TableView.h"

#include <QPointer>
#include <QPushButton>

#include <optional>

namespace vendara {

// Receives the period picked for a row of the selected symptoms.
class DurationPickerDelegate {
public:
    virtual ~DurationPickerDelegate() = default;
    virtual void durationPeriodPicked(const IndexPath &indexPath, const QString &title) = 0;
};

// The period picker ("durationDropDown"): one button per period.
class DurationPicker : public ViewController {
    Q_OBJECT
public:
    explicit DurationPicker(QWidget *parent = nullptr);

    std::optional<IndexPath> selectedIndexPath;
    DurationPickerDelegate *symptomsController = nullptr;

    // The periods offered, in order.
    static QStringList periodTitles();
    QList<QPushButton *> buttons() const { return m_buttons; }

    // A period button was tapped.
    void durationClicked(QPushButton *sender);

private:
    QList<QPushButton *> m_buttons;
};

} // namespace vendara
