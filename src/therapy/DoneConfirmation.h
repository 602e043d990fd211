#pragma once

#include <QWidget>

namespace vendara {

class NavigationController;
class ViewController;

// The end of the exercise workflow: the picture "popUpImage" (500 x 500) centred on a black
// overlay at alpha 0.5 over the whole window (the navigation bar dimmed too), for 2.0
// seconds; then the overlay goes and the stack returns home, animated: to its first tab bar
// screen (the home pages), or to its root when it has none.
class DoneConfirmation : public QWidget {
    Q_OBJECT
public:
    static constexpr int DurationMs = 2000;
    static constexpr int PictureSize = 500;

    // Shows the confirmation over `screen`'s window and schedules the return of its
    // navigation stack.
    static DoneConfirmation *present(ViewController *screen);
    static void returnHome(NavigationController &stack);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    explicit DoneConfirmation(QWidget *parent);
    QWidget *m_picture;
};

} // namespace vendara
