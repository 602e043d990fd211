/*
 * Builds the widgets for the symptoms screen's lists. The first is a row for a chosen symptom,
 * with its duration controls and a delete accessory. The second is a pill-shaped chip for a
 * symptom reported at booking. The third is SymptomChips, which owns a horizontal CollectionView
 * and also acts as its data source. The count, the chip sizes and the labels all come from the one
 * list in m_texts, so setChipTexts has to replace that list before it reloads the view. Both cells
 * place their children by hand in resizeEvent rather than through a Qt layout.
 */
#include "consultation/SymptomCells.h"

#include "consultation/StepRules.h"
#include "platform/ui/Style.h"
#include "platform/ui/Theme.h"

#include <QPainter>
#include <algorithm>
#include <memory>

namespace vendara {

selectedSymptomsCell::selectedSymptomsCell(QWidget *parent)
    : QWidget(parent)
    , SymptomNameLabel(new QLabel(this))
    , durationLabel(new QLabel(this))
    , durationStepper(new Stepper(this))
    , durationPeriodButton(new QPushButton(this))
    , deleteButton(makeAccessoryButton(QStringLiteral("deleteCell"))) {
    // Each child gets an object name and a look here; the positions are set later, in resizeEvent.
    SymptomNameLabel->setObjectName(QStringLiteral("SymptomNameLabel"));
    SymptomNameLabel->setFont(Theme::font(16));
    SymptomNameLabel->setWordWrap(true);
    Style::setLook(SymptomNameLabel, "labelText");
    durationLabel->setObjectName(QStringLiteral("durationLabel"));
    durationLabel->setFont(Theme::font(17, QFont::DemiBold));
    durationLabel->setAlignment(Qt::AlignCenter);
    Style::setLook(durationLabel, "labelText");
    durationStepper->setObjectName(QStringLiteral("durationStepper"));
    // Durations run from 1 to 99. The controller shows 1 when a symptom has no duration, so that
    // default lies inside this range.
    durationStepper->setRange(1, 99);
    durationPeriodButton->setObjectName(QStringLiteral("durationPeriodButton"));
    durationPeriodButton->setCursor(Qt::PointingHandCursor);
    durationPeriodButton->setFocusPolicy(Qt::NoFocus);
    // Border of width 1, corner radius 4, the tertiary label colour.
    Style::setLook(durationPeriodButton, "durationPeriodButton");
    // makeAccessoryButton's result is given this row as its parent so that it shows inside the row
    // and is deleted along with it.
    deleteButton->setParent(this);
    deleteButton->setObjectName(QStringLiteral("deleteButton"));
}

// Places the controls from right to left, starting at a 60-point column kept for the accessory.
// For a row 500 by 60, the period button sits at x 362 (78 wide) and the stepper at 264 (88 wide).
// The number sits at 226 (34 wide), and the name runs from 20 with width 198, ending 8 points
// before the number. The two 30-high controls are centred, at y 15.
void selectedSymptomsCell::resizeEvent(QResizeEvent *) {
    const int h = height();
    const int right = width() - 60; // the accessory's column
    const int periodWidth = 78;
    const int stepperWidth = 88;
    const int numberWidth = 34;
    int x = right - periodWidth;
    durationPeriodButton->setGeometry(x, (h - 30) / 2, periodWidth, 30);
    x -= 10 + stepperWidth;
    durationStepper->setGeometry(x, (h - 30) / 2, stepperWidth, 30);
    x -= 4 + numberWidth;
    durationLabel->setGeometry(x, 0, numberWidth, h);
    // qMax keeps the name's width at 0 rather than negative when the row is too narrow for the
    // controls.
    SymptomNameLabel->setGeometry(20, 0, qMax(0, x - 28), h);
    deleteButton->setGeometry(accessoryFrame(size()));
}

SymptomsCollectionViewCell::SymptomsCollectionViewCell(QWidget *parent)
    : CollectionViewCell(parent)
    , nameLabel(new QLabel(this)) {
    setObjectName(QStringLiteral("symptomsCell"));
    nameLabel->setObjectName(QStringLiteral("nameLabel"));
    nameLabel->setFont(chipFont());
    nameLabel->setAlignment(Qt::AlignCenter);
    Style::setLook(nameLabel, "tintDarkText");
}

// The tint is drawn at 10% opacity for the fill and 35% for the border. The 0.5 inset keeps the
// 1-point pen inside the cell. The 8.5 vertical inset leaves space above and below, so a 40-high
// cell gets a 23-high pill. A corner radius of half that height makes the ends fully round.
void SymptomsCollectionViewCell::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = Theme::tint();
    fill.setAlphaF(0.10);
    QColor border = Theme::tint();
    border.setAlphaF(0.35);
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    const QRectF pill = QRectF(rect()).adjusted(0.5, 8.5, -0.5, -8.5);
    painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
}

void SymptomsCollectionViewCell::resizeEvent(QResizeEvent *) {
    // The text is centred, whichever chip shows it next.
    nameLabel->setGeometry(rect());
}

SymptomChips::SymptomChips(QObject *parent)
    : QObject(parent) {
    // The layout's sizeForItem reads m_texts at call time, so sizes always follow the current
    // texts. QList::value returns an empty string for an item out of range.
    auto layout = std::make_unique<CollectionViewFlowLayout>();
    layout->scrollDirection = CollectionViewFlowLayout::ScrollDirection::Horizontal;
    layout->minimumLineSpacing = 10;
    layout->minimumInteritemSpacing = 10;
    layout->sizeForItem = [this](const ItemIndexPath &path) {
        return chipSize(m_texts.value(path.item));
    };
    // The view is created without a parent and reaches the screen through view(). The layout it is
    // added to becomes its parent.
    m_view = new CollectionView(std::move(layout));
    m_view->setObjectName(QStringLiteral("symptomsCollectionView"));
    // The chips lie on the screen's own background.
    m_view->viewport()->setAutoFillBackground(false);
    m_view->setFixedHeight(56);
    // This is the only cell type registered, which is what lets cellForItem static_cast what it
    // dequeues.
    m_view->registerCell(SymptomsCollectionViewCell::ReuseIdentifier,
                         [] { return new SymptomsCollectionViewCell; });
    m_view->setDataSource(this);
    // The background view tells the user that the list is empty. setChipTexts shows it only when
    // there are no texts.
    auto *empty = new QLabel(tr("No symptoms were reported at booking"));
    empty->setObjectName(QStringLiteral("noSymptoms"));
    empty->setFont(Theme::font(15));
    empty->setContentsMargins(4, 0, 0, 0);
    Style::setLook(empty, "placeholderText");
    m_view->setBackgroundView(empty);
}

// m_texts is assigned before reloadData because the reload calls back into numberOfItemsInSection
// and cellForItem, and both read it.
void SymptomChips::setChipTexts(const QStringList &texts) {
    m_texts = texts;
    m_view->backgroundView()->setVisible(texts.isEmpty());
    m_view->reloadData();
}

// Reused cells may hold any item, and visibleCells is not relied on for order. So the chips are
// filtered by type and then sorted by their item index.
QList<SymptomsCollectionViewCell *> SymptomChips::chips() const {
    QList<SymptomsCollectionViewCell *> shown;
    for (CollectionViewCell *cell : m_view->visibleCells()) {
        if (auto *chip = qobject_cast<SymptomsCollectionViewCell *>(cell)) {
            shown.append(chip);
        }
    }
    std::sort(shown.begin(), shown.end(), [](const auto *a, const auto *b) {
        return a->indexPath().item < b->indexPath().item;
    });
    return shown;
}

int SymptomChips::numberOfItemsInSection(CollectionView &, int) {
    return int(m_texts.size());
}

// Each dequeued chip is given the text for its own index, because a reused chip still carries the
// text of whatever item it showed before.
CollectionViewCell *SymptomChips::cellForItem(CollectionView &view,
                                              const ItemIndexPath &indexPath) {
    auto *chip = static_cast<SymptomsCollectionViewCell *>(
        view.dequeueReusableCell(SymptomsCollectionViewCell::ReuseIdentifier, indexPath));
    chip->nameLabel->setText(m_texts.value(indexPath.item));
    return chip;
}

} // namespace vendara
