#pragma once

#include "StepControls.h"
#include "StepTable.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

namespace vendara {

// A chosen symptom: its name, how long (number and stepper) and the period.
class selectedSymptomsCell : public QWidget {
    Q_OBJECT
public:
    explicit selectedSymptomsCell(QWidget *parent = nullptr);

    QLabel *SymptomNameLabel;
    QLabel *durationLabel;
    Stepper *durationStepper;
    QPushButton *durationPeriodButton;
    ImageButton *deleteButton;

protected:
    void resizeEvent(QResizeEvent *event) override;
};

// A symptom the patient reported at booking, as a chip.
class SymptomsCollectionViewCell : public QWidget {
    Q_OBJECT
public:
    explicit SymptomsCollectionViewCell(QWidget *parent = nullptr);
    QLabel *nameLabel;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};

// The row of chips; each chip is as wide as chipSize says.
class SymptomsCollectionView : public QScrollArea {
    Q_OBJECT
public:
    explicit SymptomsCollectionView(QWidget *parent = nullptr);
    void setChipTexts(const QStringList &texts);
    QList<SymptomsCollectionViewCell *> chips() const { return m_chips; }

private:
    QWidget *m_content;
    QLabel *m_empty;
    QList<SymptomsCollectionViewCell *> m_chips;
};

} // namespace vendara
