#pragma once

#include <QPushButton>
#include <QStringList>
#include <QWidget>

class QButtonGroup;

namespace vendara {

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

} // namespace vendara
