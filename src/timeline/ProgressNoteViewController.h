#pragma once

#include "platform/ui/ViewController.h"
#include "platform/ui/lists/TableView.h"
#include "timeline/CanvasView.h"

#include <QImage>
#include <QPointer>

#include <optional>

class QAbstractButton;
class QPushButton;

namespace vendara {

class timeLineProgressNoteDelegae;

// The note cut to the written part: as wide as the canvas and as high as the lowest point
// written, at the canvas's scale; an empty picture when nothing was written.
QImage cropProgressNote(const CanvasView &canvas);

// Writing a new progress note by hand ("new"), or looking at a kept one ("view").
class ProgressNoteViewController : public ViewController,
                                   public TableViewDataSource,
                                   public TableViewDelegate {
    Q_OBJECT
public:
    // The height a new note can take on screen.
    static constexpr int NewNoteHeight = 400;

    explicit ProgressNoteViewController(QWidget *parent = nullptr);

    QString pageType;
    timeLineProgressNoteDelegae *timelineController = nullptr;
    std::optional<QImage> progressNote;
    // Whether a finger or the mouse writes like the stylus.
    bool fingerDrawing = false;

    CanvasView *progressNoteCanvas() const { return m_canvas; }
    QPushButton *backButton;
    QPushButton *closeButton;
    TableView *progressTableView;

    void back();
    void saveOrCloseAction(QAbstractButton *sender);

    int numberOfRows(int section) override;
    QWidget *cellForRow(const IndexPath &indexPath) override;
    qreal heightForRow(const IndexPath &indexPath) override;

protected:
    void viewDidLoad() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<CanvasView> m_canvas;
};

} // namespace vendara
