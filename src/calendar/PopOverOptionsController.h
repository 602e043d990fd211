#pragma once

#include "platform/ui/ViewController.h"
#include "platform/ui/lists/TableView.h"

#include <QStringList>

#include <functional>

class QAbstractButton;
class QLabel;
class QPushButton;
class QStackedLayout;

namespace vendara {

// Told which option of the options popover was chosen, by its title.
class optionSelectionDelegate {
public:
    virtual ~optionSelectionDelegate() = default;
    virtual void didSelectOption(const QString &title) = 0;
};

// The small list of options opened from a booked patient in the week grid. Each option's
// title is the identifier of the segue its presenter performs for it. Opened from a full
// cell's "+N more", it first lists every booking of the cell; the options then act on the
// one chosen.
class PopOverOptionsController : public ViewController,
                                 public TableViewDataSource,
                                 public TableViewDelegate {
    Q_OBJECT
public:
    // The options the popover offers, top to bottom.
    static const QStringList &options();

    explicit PopOverOptionsController(QWidget *parent = nullptr);

    // Not owned; cleared by a delegate that goes away first.
    optionSelectionDelegate *optionDelegate = nullptr;
    qint64 appointmentId = 0;

    QList<QPushButton *> optionButtons() const { return m_buttons; }

    // Lists the bookings first; `chosen` is told the index of the one tapped, before the
    // options show for it.
    void setBookings(const QStringList &names, std::function<void(int)> chosen);
    QStringList bookings() const { return m_bookings; }
    TableView *bookingsTable() const { return m_bookingsTable; }
    // The options are shown (not the list of bookings).
    bool showsOptions() const;
    // Room for the list of bookings, up to a screenful.
    QSize preferredSizeForBookings() const;

    int numberOfRows(int section) override;
    QWidget *cellForRow(const IndexPath &indexPath) override;
    qreal heightForRow(const IndexPath &) override { return BookingRowHeight; }
    void didSelectRow(const IndexPath &indexPath) override;

    // Dismisses the popover; once it is gone, tells the delegate the button's title.
    void optionClicked(QAbstractButton *sender);

private:
    static constexpr int BookingRowHeight = 40;

    QList<QPushButton *> m_buttons;
    QStackedLayout *m_pages;
    QWidget *m_optionsPage;
    QLabel *m_chosenLabel;
    TableView *m_bookingsTable;
    QStringList m_bookings;
    std::function<void(int)> m_chosen;
};

} // namespace vendara
