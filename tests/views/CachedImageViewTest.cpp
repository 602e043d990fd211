/*
 * Checks that CachedImageView fetches each address at most once and serves later views from a
 * cache shared by every instance. It also checks that bad addresses start no request, that failed
 * or undecodable fetches leave the current picture, and that a late answer for an address the view
 * has moved away from fills the cache without replacing what is shown. Each test calls clearCache
 * first because the cache outlives single views. HeldHttpServer answers only when answer() is
 * called, so a test chooses the order in which responses arrive.
 */
#include "views/CachedImageView.h"

#include "../platform/ScreenTestSupport.h"

#include <QBuffer>
#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace vendara;
using namespace vendara::test;

namespace {
// Encodes a side-by-side square of one colour as PNG bytes in memory, 8 by 8 unless told
// otherwise.
QByteArray png(const QColor &color, int side = 8) {
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(color);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

// The QFile is destroyed after the return value is built, which closes and flushes it, so the file
// is complete when the caller loads the returned file URL.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &data) {
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(data);
    return QUrl::fromLocalFile(file.fileName()).toString();
}

// An empty view gives an invalid QColor. Otherwise the image is rendered at 4 by 4 and pixel (1,1)
// is read; the fill is solid, so any scaling keeps the colour.
QColor shownColor(const CachedImageView &view) {
    return view.image().isNull() ? QColor()
                                 : view.image().pixmap(QSize(4, 4)).toImage().pixelColor(1, 1);
}

// An HTTP server on 127.0.0.1 that answers each request only when told to.
class HeldHttpServer {
public:
    // Listening on port 0 lets the system pick a free loopback port, which address() reads back.
    HeldHttpServer() { m_server.listen(QHostAddress::LocalHost); }
    QString address(const QString &path) const {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_server.serverPort()).arg(path);
    }
    // Waits for the request for `path` and answers it with `body`.
    bool answer(const QString &path, const QByteArray &body) {
        // The trailing space makes the match exact, so a request for "a.png" does not match
        // "a.png2".
        const QByteArray line = "GET /" + path.toUtf8() + " ";
        // Each poll takes any new connections and appends their bytes per socket. It answers only
        // a request that starts with this line and has its complete headers.
        const bool arrived = waitUntil([&] {
            while (m_server.hasPendingConnections()) {
                m_sockets.append(m_server.nextPendingConnection());
            }
            for (QTcpSocket *socket : m_sockets) {
                m_requests[socket] += socket->readAll();
                if (m_requests[socket].startsWith(line) &&
                    m_requests[socket].contains("\r\n\r\n")) {
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
                                  QByteArray::number(body.size()) +
                                  "\r\nConnection: close\r\n\r\n" + body);
                    socket->flush();
                    // Clearing the buffer keeps the same request from being answered twice by a
                    // later call.
                    m_requests[socket].clear();
                    return true;
                }
            }
            return false;
        });
        return arrived;
    }

private:
    QTcpServer m_server;
    QList<QTcpSocket *> m_sockets;
    QHash<QTcpSocket *, QByteArray> m_requests;
};
} // namespace

TEST(CachedImageView, FetchesAnAddressOnceAndServesLaterViewsFromTheCache) {
    QTemporaryDir dir;
    const QString address = writeFile(dir, QStringLiteral("red.png"), png(Qt::red));
    CachedImageView::clearCache();
    // requestCount is cumulative, so the test compares the change rather than an absolute count.
    const int before = CachedImageView::requestCount();

    CachedImageView first;
    first.loadImageFromAddress(address);
    ASSERT_TRUE(waitUntil([&] { return !first.image().isNull(); }));
    EXPECT_EQ(shownColor(first), QColor(Qt::red));
    EXPECT_EQ(first.imageUrlString, address);

    CachedImageView second;
    second.loadImageFromAddress(address);
    // A cache hit shows the picture synchronously, before any event loop runs.
    EXPECT_FALSE(second.image().isNull()) << "shown at once, without waiting";
    EXPECT_EQ(CachedImageView::requestCount(), before + 1);
}

TEST(CachedImageView, FailuresAndBadAddressesKeepThePicture) {
    QTemporaryDir dir;
    const QString blue = writeFile(dir, QStringLiteral("blue.png"), png(Qt::blue));
    const QString notPicture = writeFile(dir, QStringLiteral("notes.txt"), "not a picture");
    CachedImageView::clearCache();
    CachedImageView view;
    view.loadImageFromAddress(blue);
    ASSERT_TRUE(waitUntil([&] { return !view.image().isNull(); }));

    // Capture starts after the good load, so only output from the bad loads is counted.
    ConsoleCapture console;
    const int before = CachedImageView::requestCount();
    // Empty, a space in the host, no scheme, and an unsupported scheme are all expected to be
    // rejected before any request is made.
    for (const QString &bad : {QString(), QStringLiteral("http://exa mple.com/a b.png"),
                               QStringLiteral("no scheme at all"), QStringLiteral("ftp://x/y")}) {
        view.loadImageFromAddress(bad);
    }
    EXPECT_EQ(CachedImageView::requestCount(), before) << "invalid addresses start nothing";

    view.loadImageFromAddress(notPicture);
    view.loadImageFromAddress(
        QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing.png"))).toString());
    ASSERT_TRUE(waitUntil([&] { return console.all().size() == 1; }));
    // The pause lets any late second line arrive before the count is checked again.
    settle(100);
    EXPECT_EQ(console.all().size(), 1) << "one line for the failed fetch, none for the rest";
    EXPECT_EQ(shownColor(view), QColor(Qt::blue));
}

TEST(CachedImageView, ALateAnswerForAnEarlierAddressDoesNotReplaceTheCurrentPicture) {
    HeldHttpServer server;
    CachedImageView::clearCache();
    CachedImageView row;
    // The row shows patient A, is reused for patient B, and A's photo arrives last.
    row.loadImageFromAddress(server.address(QStringLiteral("a.png")));
    // Both requests are outstanding at once; B is then answered first.
    row.loadImageFromAddress(server.address(QStringLiteral("b.png")));
    ASSERT_TRUE(server.answer(QStringLiteral("b.png"), png(Qt::green)));
    ASSERT_TRUE(waitUntil([&] { return !row.image().isNull(); }));
    ASSERT_TRUE(server.answer(QStringLiteral("a.png"), png(Qt::red)));
    // Waiting until A is cached shows that its late answer was handled before the row is checked
    // for green.
    ASSERT_TRUE(waitUntil([&] { return CachedImageView::isCached(server.address("a.png")); }));
    EXPECT_EQ(shownColor(row), QColor(Qt::green));

    // A view that still wants A gets it from the cache.
    CachedImageView other;
    other.loadImageFromAddress(server.address(QStringLiteral("a.png")));
    EXPECT_EQ(shownColor(other), QColor(Qt::red));
}
