#pragma once

#include <QObject>

namespace vendara {

// Carries a value that is not a QObject as the sender of a segue; prepare(segue, sender)
// reads it back with segueSenderValue. Lives on the caller's stack: segues prepare at once.
template <class T> class SegueSender : public QObject {
public:
    explicit SegueSender(T value)
        : value(std::move(value)) {}
    T value;
};

// The carried value when `sender` carries a T, else nullptr.
template <class T> const T *segueSenderValue(const QObject *sender) {
    const auto *carrier = dynamic_cast<const SegueSender<T> *>(sender);
    return carrier ? &carrier->value : nullptr;
}

} // namespace vendara
