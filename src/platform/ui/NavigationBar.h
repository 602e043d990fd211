/*
 * Declares a navigation bar widget that shows one NavigationItem at a time and reports back-button
 * clicks through backRequested.
 */
#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;

namespace vendara {

class NavigationItem;

// The bar above a navigation stack: back button, left item, title, right item.
class NavigationBar : public QWidget {
    Q_OBJECT
public:
    // The preferred height given by sizeHint; the bar lays out to whatever height it actually
    // gets.
    static constexpr int Height = 56;

    explicit NavigationBar(QWidget *parent = nullptr);

    // Shows `item`; the back button shows `backTitle` when `showsBack`.
    void setItem(NavigationItem *item, bool showsBack, const QString &backTitle);
    NavigationItem *item() const { return m_item; }

    QPushButton *backButton() const { return m_back; }
    QLabel *titleLabel() const { return m_title; }

    bool hidesShadow() const { return m_hidesShadow; }
    void setHidesShadow(bool hides);
    QColor shadowColor() const { return m_shadowColor; }
    void setShadowColor(const QColor &color);

    QSize sizeHint() const override { return {320, Height}; }

Q_SIGNALS:
    void backRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void layoutItems();

    // A QPointer, so a deleted item reads as null instead of dangling.
    QPointer<NavigationItem> m_item;
    QPushButton *m_back;
    QLabel *m_title;
    // The widgets currently placed in the bar, kept so refresh can hide them when the item
    // changes.
    QPointer<QWidget> m_shownTitleView, m_shownLeft, m_shownRight;
    bool m_showsBack = false;
    bool m_hidesShadow = false;
    // Default colour of the 1-pixel line along the bottom edge.
    QColor m_shadowColor = QColor(0xc6, 0xc6, 0xc8);
};

} // namespace vendara
