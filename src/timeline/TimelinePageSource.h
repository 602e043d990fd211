#pragma once

#include "platform/ui/lists/TableView.h"

namespace vendara {

class TimeLineViewController;

// The rows of the timeline's page table: the page the screen shows, in sections by day (or by
// bill) under dated headers where the page has them, from the screen's lists.
class TimelinePageSource : public TableViewDataSource, public TableViewDelegate {
public:
    explicit TimelinePageSource(TimeLineViewController &screen)
        : m_screen(screen) {}

    int numberOfSections() override;
    int numberOfRows(int section) override;
    QWidget *cellForRow(const IndexPath &indexPath) override;
    qreal heightForRow(const IndexPath &indexPath) override;
    QWidget *viewForHeader(int section) override;
    qreal heightForHeader(int section) override;
    QWidget *viewForFooter(int section) override;
    qreal heightForFooter(int section) override;

private:
    TimeLineViewController &m_screen;
};

} // namespace vendara
