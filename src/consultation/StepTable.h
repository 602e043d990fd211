#pragma once

#include "platform/ui/Image.h"
#include "platform/ui/lists/TableView.h"
#include "views/AccessoryFrame.h"
#include "views/ClosureTableSource.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVariantAnimation>

#include <functional>
#include <optional>
#include <vector>

namespace vendara {

class ImageView;

// One table of a step screen: a platform TableView with its closure data source, whose cells
// the step's functions build (`makeCell`) and fill (`configure`) and the table reuses. Rows
// have one height, so a catalog of thousands of entries lists, reloads and filters at the
// cost of the rows in sight. The table remembers which rows it shows as selected, as a tablet
// table does: a tap on a row shown as selected (in a table allowing several) reports a
// deselection, any other tap a selection; reloading a row or the table forgets its mark.
class StepTable : public QObject, public ClosureTableSource {
    Q_OBJECT
public:
    enum class Selection { Single, Multiple };

    StepTable(const QString &name, Selection selection, QWidget *parent);

    TableView *view() const { return m_view; }

    QString reuseIdentifier = QStringLiteral("test");
    std::function<QWidget *(int row)> makeCell; // an empty cell; `configure` fills it
    std::function<void(QWidget *cell, int row)> configure;

    void reloadData();
    // Fills the row's cell again from the step's lists.
    void reloadRow(int row);
    // The row's cell (scrollToRow brings it into sight).
    QWidget *cell(int row) const { return m_view->cellForRow({0, row}); }
    int rows() const { return m_view->numberOfRows(0); }
    std::optional<int> rowForCell(const QWidget *cell) const;
    void scrollToRow(int row) { m_view->scrollToRow({0, row}); }

    void selectRow(int row) { m_view->setRowSelected({0, row}, true); }
    void deselectRow(int row) { m_view->setRowSelected({0, row}, false); }
    bool isRowSelected(int row) const { return m_view->isRowSelected({0, row}); }
    std::optional<int> selectedRow() const;

    void scrollToTop();
    // What a tap on the row does.
    void tapRow(int row) { m_view->selectRow({0, row}); }

private:
    QWidget *reusedCell(int row);

    QPointer<TableView> m_view;
};

// The bar beside the region table that marks the chosen region. Its top is the layout
// constant `selectorTopConstraint`; moves to a tapped row spring into place.
class SelectorBar : public QWidget {
    Q_OBJECT
public:
    explicit SelectorBar(QWidget *parent);

    qreal selectorTopConstraint() const { return m_top; }
    void setSelectorTopConstraint(qreal top, bool animated);

    // Beside `row` of `table`, whose superview is this bar's parent.
    void moveBeside(StepTable *table, int row, bool animated);

private:
    void place(qreal top);

    QVariantAnimation m_animation;
    qreal m_top = 0;
};

// The region table with the selector bar beside it; the column is the table's superview.
class RegionColumn : public QWidget {
    Q_OBJECT
public:
    RegionColumn(StepTable *regions, QWidget *parent = nullptr);
    SelectorBar *selectorBar() const { return m_bar; }
    // Moves the bar to a tapped row (animated), or keeps it beside the chosen row.
    void moveSelector(int row, bool animated);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    StepTable *m_regions;
    SelectorBar *m_bar;
};

// The springy curve of the selector bar: critically damped, starting with some speed.
qreal springProgress(qreal t);

// Plain label cells of the step tables.
class RegionCell : public QWidget {
    Q_OBJECT
public:
    explicit RegionCell(QWidget *parent = nullptr);
    QLabel *textLabel() const { return m_label; }
    void setSelectedBackground(bool selected);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *m_label;
    bool m_selected = false;
};

// Fills `table` with the regions of `regions` (anything with a `regionName`): one RegionCell
// per region, the chosen one with its selected background; a tap goes to `tapped`.
template <typename Region>
void showRegions(StepTable *table, const std::vector<Region> &regions,
                 std::function<void(int)> tapped) {
    table->rowCount = [&regions] { return int(regions.size()); };
    table->makeCell = [](int) { return new RegionCell; };
    table->configure = [table, &regions](QWidget *cell, int row) {
        auto *region = static_cast<RegionCell *>(cell);
        region->textLabel()->setText(regions[row].regionName.value_or(QString()));
        region->setSelectedBackground(table->isRowSelected(row));
    };
    table->showSelection = [](QWidget *cell, bool selected) {
        static_cast<RegionCell *>(cell)->setSelectedBackground(selected);
    };
    table->selected = std::move(tapped);
}

// A catalog row: the chosen / not chosen image, then the entry's name.
class CatalogItemCell : public QWidget {
    Q_OBJECT
public:
    explicit CatalogItemCell(QWidget *parent = nullptr);
    QLabel *textLabel() const { return m_label; }
    ImageView *imageView() const { return m_image; }
    // "cellSelected" or "cellDeselected".
    void setImageName(const QString &name);
    QString imageName() const { return m_imageName; }

    // A view at the trailing edge, 35 x 35, 20 points in (owned by the cell).
    void setAccessoryView(QWidget *view);
    QWidget *accessoryView() const { return m_accessory; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    ImageView *m_image;
    QLabel *m_label;
    QString m_imageName;
    QPointer<QWidget> m_accessory;
};

// A 35 x 35 image button with an image for its normal and one for its selected state.
class ImageButton : public QPushButton {
    Q_OBJECT
public:
    ImageButton(const QString &imageName, const QString &selectedImageName = {},
                QWidget *parent = nullptr);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Image m_normal;
    Image m_selectedImage;
    bool m_selected = false;
};

// A row of the selected table with a name and the 35 x 35 delete button as accessory.
class SelectedItemCell : public QWidget {
    Q_OBJECT
public:
    explicit SelectedItemCell(QWidget *parent = nullptr);
    QLabel *textLabel() const { return m_label; }
    ImageButton *deleteButton() const { return m_delete; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *m_label;
    ImageButton *m_delete;
};

// The delete and favourite accessories.
ImageButton *makeAccessoryButton(const QString &imageName, const QString &selectedImageName = {});
// A named image, or a clean empty one while it is missing.
Image stepImage(const QString &name);

// A one-line label that ends in an ellipsis when its text does not fit.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A small caption above a table or a scribble area.
QLabel *makeCaption(const QString &text, QWidget *parent = nullptr);

} // namespace vendara
