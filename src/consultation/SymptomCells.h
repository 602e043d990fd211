#pragma once

#include "consultation/StepControls.h"
#include "consultation/StepTable.h"
#include "platform/ui/lists/CollectionView.h"

#include <QLabel>
#include <QPushButton>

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
class SymptomsCollectionViewCell : public CollectionViewCell {
    Q_OBJECT
public:
    static inline const QString ReuseIdentifier = QStringLiteral("symptomsCell");
    explicit SymptomsCollectionViewCell(QWidget *parent = nullptr);
    QLabel *nameLabel;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};

// The row of chips on a platform CollectionView: each chip as wide as chipSize says, 10
// points apart, scrolled sideways when they do not fit; a line says so when there are none.
class SymptomChips : public QObject, public CollectionViewDataSource {
    Q_OBJECT
public:
    explicit SymptomChips(QObject *parent = nullptr);
    CollectionView *view() const { return m_view; }
    void setChipTexts(const QStringList &texts);
    // The chips in sight, in order.
    QList<SymptomsCollectionViewCell *> chips() const;

    int numberOfItemsInSection(CollectionView &, int section) override;
    CollectionViewCell *cellForItem(CollectionView &view, const ItemIndexPath &indexPath) override;

private:
    CollectionView *m_view;
    QStringList m_texts;
};

} // namespace vendara
