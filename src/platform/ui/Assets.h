#pragma once

#include "platform/ui/Image.h"

#include <QString>

#include <optional>

namespace vendara {

// Named images of the app's resources (":/images/<name>.svg"). A name without an image
// answers nullopt, so that callers can apply their fallback ("PlaceHolder").
namespace Assets {

std::optional<Image> image(const QString &name);
// The image, or `fallback`'s when `name` has none (a null Image when neither exists).
Image image(const QString &name, const QString &fallback);
bool exists(const QString &name);

} // namespace Assets

} // namespace vendara
