/*
 * Shows a fixed set of six therapy props as tiles in a grid, with this controller serving as both
 * data source and delegate. The flow layout sizes the tiles from the viewport width so that three
 * fit in a row. Each cell shows its prop's name and the asset image of the same name, and its add
 * button is tagged with the item index. Several tiles may be selected. Back pops this screen and
 * Done shows the shared done confirmation.
 */
#include "therapy/PropertiesViewController.h"

#include "platform/ui/Assets.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Theme.h"
#include "platform/ui/ViewTag.h"
#include "therapy/DoneConfirmation.h"
#include "therapy/PropsCollectionCell.h"
#include "therapy/TherapyCells.h"

#include <QLabel>
#include <QPushButton>

namespace vendara {

namespace {
const QString ReuseIdentifier = QStringLiteral("propertyCell");
constexpr int Columns = 3;
// One value serves as the gap between tiles, the gap between rows, and the inset on all four
// sides.
constexpr qreal Spacing = 24;
} // namespace

PropertiesViewController::PropertiesViewController(QWidget *parent)
    : ViewController(parent)
    , propsArray{QStringLiteral("Unique Decor"), QStringLiteral("Yoga Belt"),
                 QStringLiteral("Strauss"),      QStringLiteral("Vector X"),
                 QStringLiteral("Meditation"),   QStringLiteral("Kobo WTA-3")}
    , m_grid(new CollectionView(std::make_unique<CollectionViewFlowLayout>(), this))
    , m_backButton(makeBarButton(tr("\u2039 Plan"), QStringLiteral("back")))
    , m_doneButton(makeBarButton(tr("Done"), QStringLiteral("done"), true)) {
    setObjectName(QStringLiteral("PropertiesViewController"));
    setTitle(tr("Props"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Theme::groupedBackground());
    setPalette(palette);
    navigationItem().setHidesBackButton(true);
    navigationItem().setLeftBarButtonItem(m_backButton);
    navigationItem().setRightBarButtonItem(m_doneButton);
    connect(m_backButton, &QPushButton::clicked, this, &PropertiesViewController::back);
    connect(m_doneButton, &QPushButton::clicked, this, &PropertiesViewController::done);

    m_grid->setObjectName(QStringLiteral("propertiesCollectionView"));
    m_grid->setBackgroundColor(Theme::groupedBackground());
    m_grid->registerCell(ReuseIdentifier, [] { return new PropsCollectionCell; });
    m_grid->setDataSource(this);
    m_grid->setDelegate(this);
    auto *layout = static_cast<CollectionViewFlowLayout *>(m_grid->collectionViewLayout());
    layout->minimumInteritemSpacing = Spacing;
    layout->minimumLineSpacing = Spacing;
    layout->sectionInset = QMarginsF(Spacing, Spacing, Spacing, Spacing);
    // A viewport width of 800 gives (800 - 48 - 48) / 3 - 0.5 ≈ 234.17 wide by 234.17 * 0.82 ≈ 192
    // high. Three tiles plus spacing then come to 798.5, just under 800. The minimums of 120 by
    // 160 apply only to narrow viewports.
    layout->sizeForItem = [this](const ItemIndexPath &) {
        const qreal width =
            (m_grid->viewport()->width() - 2 * Spacing - (Columns - 1) * Spacing) / Columns - 0.5;
        return QSizeF(qMax<qreal>(120, width), qMax<qreal>(160, width * 0.82));
    };
}

void PropertiesViewController::viewDidLoad() {
    m_grid->setAllowsMultipleSelection(true);
    m_grid->reloadData();
}

int PropertiesViewController::numberOfItemsInSection(CollectionView &, int) {
    return int(propsArray.size());
}

CollectionViewCell *PropertiesViewController::cellForItem(CollectionView &view,
                                                          const ItemIndexPath &indexPath) {
    auto *cell =
        static_cast<PropsCollectionCell *>(view.dequeueReusableCell(ReuseIdentifier, indexPath));
    if (!cell) {
        // A null from dequeue is passed straight back to the view.
        return nullptr;
    }
    const QString &name = propsArray.at(indexPath.item);
    cell->nameLabel()->setText(name);
    // The add button carries the item index as its tag, so the tile's number travels with it.
    setViewTag(cell->addButton(), indexPath.item);
    // A prop without an asset gets an empty image instead of failing.
    cell->propImageView()->setImage(Assets::image(name).value_or(Image()));
    cell->propImageView()->setProperty("imageName", name);
    return cell;
}

void PropertiesViewController::back() {
    if (NavigationController *navigation = navigationController()) {
        navigation->popViewController(true);
    }
}

void PropertiesViewController::done() {
    DoneConfirmation::present(this);
}

void PropertiesViewController::resizeEvent(QResizeEvent *event) {
    ViewController::resizeEvent(event);
    // The grid fills the whole view and follows every resize.
    m_grid->setGeometry(rect());
}

} // namespace vendara
