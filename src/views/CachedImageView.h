#pragma once

#include "platform/ui/ImageView.h"

#include <optional>

namespace vendara {

// An image view that shows a picture from an address (http, https or file) through one
// application-wide cache keyed by the address text, so that a picture is fetched once per run.
class CachedImageView : public ImageView {
    Q_OBJECT
public:
    explicit CachedImageView(QWidget *parent = nullptr);
    explicit CachedImageView(const Image &image, QWidget *parent = nullptr);

    // Shows the cached picture at once, or fetches it. An invalid address changes nothing;
    // a failed fetch writes one console line and keeps the current picture. Only the
    // response for the address asked last is shown, so a reused row never ends up with
    // another patient's photo.
    void loadImageFromAddress(const QString &address);
    // Shows a picture of the app's own (the placeholder) and drops the address asked for
    // before, so that its answer, however late, is not shown over it.
    void showPicture(const Image &picture);

    std::optional<QString> imageUrlString;
    QWidget *imageLoaderView = nullptr;

    // The shared cache (for tests and memory figures).
    static bool isCached(const QString &address);
    static void clearCache();
    // Fetches started since the start of the run.
    static int requestCount();

private:
    friend class ImageFetcher;
    void pictureArrived(const QString &address, const Image &picture);
};

} // namespace vendara
