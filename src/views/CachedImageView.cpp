#include "views/CachedImageView.h"

#include "platform/base/Console.h"

#include <QCache>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QUrl>

namespace vendara {

namespace {
// Decoded pictures may use a quarter of a gigabyte before the least recently used go.
constexpr qsizetype CacheBudget = 256 * 1024 * 1024;

qsizetype costOf(const Image &picture) {
    const QSizeF size = picture.size();
    return qMax<qsizetype>(1, qsizetype(size.width() * size.height() * 4));
}

Image decodePicture(const QByteArray &data) {
    if (data.isEmpty()) {
        return {};
    }
    const QImage raster = QImage::fromData(data);
    if (!raster.isNull()) {
        return Image::fromImage(raster);
    }
    if (data.left(512).contains("<svg")) {
        return Image::fromSvg(data);
    }
    return {};
}
} // namespace

// The one cache and network access of all views. Requests for an address already on its way
// are joined, so a table reload while photos load starts no second fetch.
class ImageFetcher {
public:
    static ImageFetcher &shared() {
        static auto *fetcher = new ImageFetcher; // lives for the whole run
        return *fetcher;
    }

    QCache<QString, Image> cache{CacheBudget};
    int requests = 0;

    void fetch(const QUrl &url, const QString &address, CachedImageView *view) {
        auto &waiting = m_waiting[address];
        waiting.append(view);
        if (waiting.size() > 1) {
            return;
        }
        ++requests;
        QNetworkReply *reply = network().get(QNetworkRequest(url));
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, address] {
            reply->deleteLater();
            const QList<QPointer<CachedImageView>> views = m_waiting.take(address);
            if (reply->error() != QNetworkReply::NoError) {
                Console::line(reply->errorString());
                return;
            }
            const Image picture = decodePicture(reply->readAll());
            if (picture.isNull()) {
                return;
            }
            cache.insert(address, new Image(picture), costOf(picture));
            for (const QPointer<CachedImageView> &view : views) {
                if (view) {
                    view->pictureArrived(address, picture);
                }
            }
        });
    }

private:
    QNetworkAccessManager &network() {
        if (!m_network) {
            m_network = new QNetworkAccessManager;
        }
        return *m_network;
    }

    QNetworkAccessManager *m_network = nullptr;
    QHash<QString, QList<QPointer<CachedImageView>>> m_waiting;
};

CachedImageView::CachedImageView(QWidget *parent)
    : ImageView(parent) {}

CachedImageView::CachedImageView(const Image &image, QWidget *parent)
    : ImageView(image, parent) {}

void CachedImageView::loadImageFromAddress(const QString &address) {
    ImageFetcher &fetcher = ImageFetcher::shared();
    if (const Image *cached = fetcher.cache.object(address)) {
        imageUrlString = address;
        setImage(*cached);
        return;
    }
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (address.isEmpty() || !url.isValid() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https") &&
         scheme != QLatin1String("file"))) {
        // Keeps its picture, and an answer still coming for an earlier address no longer
        // belongs here.
        imageUrlString.reset();
        return;
    }
    imageUrlString = address;
    fetcher.fetch(url, address, this);
}

void CachedImageView::showPicture(const Image &picture) {
    imageUrlString.reset();
    setImage(picture);
}

void CachedImageView::pictureArrived(const QString &address, const Image &picture) {
    // A late answer for an address this view no longer shows is kept in the cache only.
    if (imageUrlString == address) {
        setImage(picture);
    }
}

bool CachedImageView::isCached(const QString &address) {
    return ImageFetcher::shared().cache.contains(address);
}

void CachedImageView::clearCache() {
    ImageFetcher::shared().cache.clear();
}

int CachedImageView::requestCount() {
    return ImageFetcher::shared().requests;
}

} // namespace vendara
