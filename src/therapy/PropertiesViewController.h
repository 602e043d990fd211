#pragma once

#include "platform/ui/ViewController.h"
#include "platform/ui/lists/CollectionView.h"

#include <QStringList>

class QPushButton;

namespace vendara {

// The therapy props a patient may use with the exercises, as a grid of tiles; several may be
// selected. "Done" ends the exercise workflow as the plan's does.
class PropertiesViewController : public ViewController,
                                 public CollectionViewDataSource,
                                 public CollectionViewDelegate {
    Q_OBJECT
public:
    explicit PropertiesViewController(QWidget *parent = nullptr);

    const QStringList propsArray;

    CollectionView *propertiesCollectionView() const { return m_grid; }
    QPushButton *backButton() const { return m_backButton; }
    QPushButton *doneButton() const { return m_doneButton; }

    void back();
    void done();

    int numberOfItemsInSection(CollectionView &, int section) override;
    CollectionViewCell *cellForItem(CollectionView &, const ItemIndexPath &indexPath) override;

protected:
    void viewDidLoad() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    CollectionView *m_grid;
    QPushButton *m_backButton;
    QPushButton *m_doneButton;
};

} // namespace vendara
