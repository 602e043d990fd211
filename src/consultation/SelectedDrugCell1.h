#pragma once

#include "consultation/StepTable.h"

#include <QLabel>
#include <QPushButton>

namespace vendara {

// A chosen drug of the prescription: its name, the quantities for morning, afternoon,
// evening and night, when to take it with food, the course, and the delete button. Each
// quantity button sits in a container whose tag is its time slot (1 morning .. 4 night).
class SelectedDrugCell1 : public QWidget {
    Q_OBJECT
public:
    explicit SelectedDrugCell1(QWidget *parent = nullptr);

    QLabel *drugNameLabel;
    QPushButton *morningButton;
    QPushButton *afterNoonButton;
    QPushButton *eveningButton;
    QPushButton *nightButton;
    QPushButton *foodTypeButton;
    QPushButton *courseTypeButton;
    ImageButton *deleteButton;

    QList<QPushButton *> quantityButtons() const {
        return {morningButton, afterNoonButton, eveningButton, nightButton};
    }

    // Column widths the header of the table lines up with.
    static constexpr int QuantityWidth = 44;
    static constexpr int FoodWidth = 68;
    static constexpr int CourseWidth = 84;
    static constexpr int Gap = 6;
    static constexpr int AccessoryWidth = 60;
    // The left edge of each button column in a row `width` wide.
    static QList<int> columnLefts(int width);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QList<QWidget *> m_containers;
};

} // namespace vendara
