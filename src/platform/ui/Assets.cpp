/*
 * Looks up named SVG images among the app's resources, parsing each one once and keeping it in a
 * cache that later calls reuse. The fallback and existence helpers both go through the same
 * lookup.
 */
#include "platform/ui/Assets.h"

#include <QFile>
#include <QHash>

namespace vendara::Assets {

namespace {
QString pathOf(const QString &name) {
    return QStringLiteral(":/images/") + name + QStringLiteral(".svg");
}
} // namespace

std::optional<Image> image(const QString &name) {
    // Pictures are parsed once; the GUI thread is the only user.
    static QHash<QString, Image> cache;
    // Only successful loads are cached, so a missing name reopens its file on every call.
    const auto cached = cache.constFind(name);
    if (cached != cache.constEnd()) {
        return *cached;
    }
    // A name containing '/' is refused, which keeps lookups inside the images folder.
    if (name.isEmpty() || name.contains(QLatin1Char('/'))) {
        return std::nullopt;
    }
    QFile file(pathOf(name));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    Image loaded = Image::fromSvg(file.readAll());
    if (loaded.isNull()) {
        return std::nullopt;
    }
    cache.insert(name, loaded);
    return loaded;
}

Image image(const QString &name, const QString &fallback) {
    if (auto found = image(name)) {
        return *found;
    }
    // Falls back to a null Image when the fallback has no image either.
    return image(fallback).value_or(Image());
}

bool exists(const QString &name) {
    return image(name).has_value();
}

} // namespace vendara::Assets
