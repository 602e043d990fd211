#pragma once

#include <QObject>

#include <functional>

namespace vendara {

// An application-wide event filter that reports every input event (keys, mouse, wheel,
// touch, pen) to a callback, and never consumes one.
class InputActivityFilter : public QObject {
    Q_OBJECT
public:
    explicit InputActivityFilter(std::function<void()> onInput, QObject *parent = nullptr);
    ~InputActivityFilter() override;

    // Watches every object of `application` (QCoreApplication::instance() by default).
    void install(QObject *application = nullptr);

    static bool isInput(const QEvent *event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> m_onInput;
    QObject *m_installedOn = nullptr;
};

} // namespace vendara
