#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

namespace zrv::test {

// Takes the place of the desktop's URL opener for http and https while it lives, and
// keeps every address it was given instead of opening a browser.
class OpenedUrls : public QObject
{
    Q_OBJECT

public:
    OpenedUrls();
    ~OpenedUrls() override;

    const QList<QUrl>& urls() const { return m_urls; }

public slots:
    void open(const QUrl& url);

private:
    QList<QUrl> m_urls;
};

} // namespace zrv::test
