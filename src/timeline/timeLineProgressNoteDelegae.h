#pragma once

#include <QImage>

namespace vendara {

// Receives the picture of a progress note the doctor saved.
class timeLineProgressNoteDelegae {
public:
    virtual ~timeLineProgressNoteDelegae() = default;
    virtual void addProgressNote(const QImage &picture) = 0;
};

} // namespace vendara
