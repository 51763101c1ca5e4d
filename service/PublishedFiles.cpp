#include "PublishedFiles.h"

#include "DescriptorDigests.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zrv::service {

namespace {

const QString DescriptorName = QStringLiteral("oi_setup.xml");
const QString SignatureSuffix = QStringLiteral(".sig");

// The URL without its scheme: a folder published for one scheme still names its
// files when the service speaks the other.
QStringView withoutScheme(const QString& url)
{
    const qsizetype mark = url.indexOf(QLatin1String("://"));
    return mark < 0 ? QStringView(url) : QStringView(url).mid(mark + 3);
}

bool isDescriptor(const QString& relativePath)
{
    return relativePath == DescriptorName ||
           relativePath.endsWith(QLatin1Char('/') + DescriptorName);
}

bool isText(const QString& path)
{
    static const QStringList suffixes = {"xml", "html", "htm", "txt"};
    return suffixes.contains(QFileInfo(path).suffix().toLower());
}

// XML types carry the encoding that the file declares, so that a client decoding
// by the header and one decoding by the declaration agree.
QByteArray contentType(const QString& path, const QByteArray& bytes)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("xml")) {
        static const QRegularExpression declared(
            QStringLiteral("^<\\?xml[^>]*encoding=[\"']([A-Za-z0-9._-]+)[\"']"));
        const QRegularExpressionMatch match = declared.match(QString::fromLatin1(bytes.left(200)));
        return "text/xml; charset=" + (match.hasMatch() ? match.captured(1).toLatin1() : "UTF-8");
    }
    if (suffix == QLatin1String("html") || suffix == QLatin1String("htm"))
        return "text/html; charset=utf-8";
    if (suffix == QLatin1String("txt"))
        return "text/plain; charset=utf-8";
    if (suffix == QLatin1String("gif"))
        return "image/gif";
    if (suffix == QLatin1String("ico"))
        return "image/x-icon";
    return "application/octet-stream";
}

// A file descriptor, closed with its holder.
struct Opened
{
    Opened(const QString& path, int flags)
        : fd(::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC))
    {
    }
    ~Opened()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Opened(const Opened&) = delete;
    Opened& operator=(const Opened&) = delete;

    const int fd;
};

// The path by which the kernel opened `opened`, every link resolved, so that no
// link can change between the check and the read; without /proc, the canonical
// path of `path`.
QString openedPath(const Opened& opened, const QString& path)
{
    char target[PATH_MAX];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(opened.fd);
    const ssize_t size = ::readlink(link.constData(), target, sizeof target);
    if (size > 0 && size < ssize_t(sizeof target))
        return QFile::decodeName(QByteArray(target, size));
    return QFileInfo(path).canonicalFilePath();
}

// Everything up to the end of the file; nothing past `limit` bytes.
std::optional<QByteArray> readAll(const Opened& file, qint64 expected, qint64 limit)
{
    QByteArray bytes(qsizetype(qMin(expected, limit)) + 1, Qt::Uninitialized); // sees the end
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled > limit)
                return std::nullopt;
            bytes.resize(qsizetype(qMin<qint64>(2 * filled, limit + 1)));
        }
        const ssize_t got = ::read(file.fd, bytes.data() + filled, size_t(bytes.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        filled += got;
    }
    bytes.truncate(filled);
    return bytes;
}

} // namespace

PublishedFiles::PublishedFiles(const QString& root, const QByteArray& urlPrefix,
                               const QString& baseUrl, const Placeholders& placeholders,
                               const ReleaseSigner* signer)
    : m_root(QDir(root).absolutePath()), m_urlPrefix(urlPrefix), m_baseUrl(baseUrl),
      m_placeholders(placeholders), m_descriptor(placeholders)
{
    if (signer)
        m_signature.emplace(*signer);
}

bool PublishedFiles::isPlainRelative(const QString& relativePath)
{
    return !relativePath.isEmpty() && !relativePath.startsWith(QLatin1Char('/')) &&
           !relativePath.contains(QLatin1Char('\\')) && !relativePath.contains(QChar(0)) &&
           !(QLatin1Char('/') + relativePath + QLatin1Char('/')).contains(QLatin1String("/../"));
}

std::optional<QByteArray> PublishedFiles::read(const QString& relativePath) const
{
    if (!isPlainRelative(relativePath))
        return std::nullopt;
    const QString path = m_root + QLatin1Char('/') + relativePath;
    // Not blocking on a pipe: only a regular file is served.
    const Opened file(path, O_RDONLY | O_NONBLOCK);
    struct stat info
    {
    };
    if (file.fd < 0 || ::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_size > MaxFileBytes)
        return std::nullopt;
    // A link may not lead out of the published folder.
    const Opened root(m_root, O_PATH | O_DIRECTORY);
    const QString rootPath = root.fd < 0 ? QString() : openedPath(root, m_root);
    if (rootPath.isEmpty() || !openedPath(file, path).startsWith(rootPath + QLatin1Char('/')))
        return std::nullopt;
    return readAll(file, info.st_size, MaxFileBytes);
}

std::optional<QByteArray> PublishedFiles::load(const QString& relativePath) const
{
    const std::optional<QByteArray> bytes = read(relativePath);
    return bytes && isText(relativePath) ? m_placeholders.fill(*bytes) : bytes;
}

std::optional<QByteArray> PublishedFiles::digest(const QString& relativePath) const
{
    if (!isPlainRelative(relativePath))
        return std::nullopt;
    // Kept by the path as named: while the file it leads to stays the same, so
    // does the outcome of the check that it lies inside the folder.
    return m_digests.digest(m_root + QLatin1Char('/') + relativePath,
                            [&] { return load(relativePath); });
}

std::optional<QByteArray> PublishedFiles::content(const QString& relativePath) const
{
    if (relativePath != DescriptorName || m_baseUrl.isEmpty())
        return load(relativePath);
    const std::optional<QByteArray> text = read(relativePath);
    if (!text)
        return std::nullopt;
    return m_descriptor.build(*text, [this](const QString& url) -> std::optional<QByteArray> {
        const QStringView base = withoutScheme(m_baseUrl);
        const QStringView named = withoutScheme(url);
        if (!named.startsWith(base, Qt::CaseInsensitive))
            return std::nullopt;
        const QString name = named.mid(base.size()).toString();
        return name == DescriptorName ? std::nullopt : digest(name);
    });
}

HttpResponse PublishedFiles::serve(const HttpRequest& request) const
{
    if (request.method != "GET" && request.method != "HEAD") {
        HttpResponse response = HttpResponse::text(405, "Method not allowed");
        response.addHeader("Allow", "GET, HEAD");
        return response;
    }
    if (!request.path.startsWith(m_urlPrefix))
        return HttpResponse::text(404, "Not found");
    const QString relative = QString::fromUtf8(request.path.mid(m_urlPrefix.size()));
    const QString signedPath = relative.chopped(qMin(relative.size(), SignatureSuffix.size()));
    if (m_signature && relative.endsWith(SignatureSuffix) && isDescriptor(signedPath)) {
        const std::optional<QByteArray> descriptor = content(signedPath);
        if (!descriptor)
            return HttpResponse::text(404, "Not found");
        HttpResponse response;
        response.contentType = "text/plain; charset=us-ascii";
        response.body = m_signature->sign(*descriptor).toBase64();
        response.addHeader("Cache-Control", "no-cache");
        return response;
    }
    const std::optional<QByteArray> bytes = content(relative);
    if (!bytes)
        return HttpResponse::text(404, "Not found");
    HttpResponse response;
    response.contentType = contentType(relative, *bytes);
    response.body = *bytes;
    response.addHeader("Cache-Control", "no-cache");
    return response;
}

} // namespace zrv::service
