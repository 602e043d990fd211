#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vendara {

// What the change trigger tells a listening client: the JSON array [collection, id, operation]
// with operation "insert", "update" or "delete", or ["", "", "truncate"] when everything went.
struct ChangeNotice {
    QString collection;
    QString id;
    bool everything = false; // the table was emptied: re-read every query
};

// nullopt when the payload is not what the trigger sends (someone else's NOTIFY on the
// channel); the payload is read with the same JSON reader and limits as every other value.
std::optional<ChangeNotice> parseChangeNotice(const QByteArray &payload);

} // namespace vendara
