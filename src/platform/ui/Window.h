#pragma once

#include <QPointer>
#include <QWidget>

namespace vendara {

class ViewController;

// The application's window: it shows one root screen filling it, and hosts what screens
// present above it (popovers, sheets, alerts) and overlays such as the loading overlay.
class Window : public QWidget {
    Q_OBJECT
public:
    explicit Window(QWidget *parent = nullptr);

    void setRootViewController(ViewController *controller);
    ViewController *rootViewController() const;

    // The window that receives input: the active one, else the most recently shown.
    static QWidget *keyWindow();
    // The top-level widget that holds `widget`.
    static QWidget *windowOf(const QWidget *widget);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool event(QEvent *event) override;

private:
    QPointer<ViewController> m_root;
};

} // namespace vendara
