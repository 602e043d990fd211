#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vendara {

// What the change triggers tell a listening client: the JSON array [collection, id, operation]
// with operation "insert", "update" or "delete"; [collection, "", "collection"] when one
// statement changed many documents of the collection; ["", "", "truncate"] when everything went.
struct ChangeNotice {
    QString collection;
    QString id;
    bool everything = false;      // the table was emptied: re-read every query
    bool wholeCollection = false; // re-read every query of `collection`
};

// nullopt when the payload is not what the trigger sends (someone else's NOTIFY on the
// channel); the payload is read with the same JSON reader and limits as every other value.
std::optional<ChangeNotice> parseChangeNotice(const QByteArray &payload);

} // namespace vendara
