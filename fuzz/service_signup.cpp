// The sign-up site of one language: the input is a request, "METHOD TARGET", a line
// break and the body (a posted form). "{sid1}" to "{sid4}" in it become the ids of
// sign-ups of the four types in progress, each free to take any step, so that every
// step's form is read. Their addresses are taken, so no account is ever created and
// every input meets the same service. No answer may carry a line break in a header or
// a piece of the request unescaped in a page.

#include "FuzzCheck.h"
#include "ServiceProfile.h"
#include "SignupHandler.h"

#include <QTemporaryDir>
#include <cstdint>

using namespace zrv::service;

namespace {

const QString Language = QStringLiteral("english");
// Markup that no page holds of its own: seen in a page, it came from the request.
const QByteArray Marker = "<fuzz";

AccountStore& accounts()
{
    static QTemporaryDir dir;
    static AccountStore store;
    static const bool ready = [] {
        bool created = false;
        QString error;
        const QString country = zrv::ServiceProfile::countryOfLanguage(Language);
        const MailBrand& brand = mailBrand(Language);
        return store.open(dir.filePath(QStringLiteral("accounts.db")), &created, &error) &&
               store.addAll(
                   {{{QStringLiteral("taken@") + brand.freeDomain, country, 0, false}, "secret", 1},
                    {{QStringLiteral("taken@") + brand.premiumDomain, country, 1, false},
                     "secret",
                     1}},
                   &error);
    }();
    zrv::fuzz::require(ready, "the account store opens");
    return store;
}

HttpRequest requestOf(QByteArray input, SignupSessions& sessions)
{
    for (int type = 1; type <= 4; ++type) {
        const QByteArray placeholder = "{sid" + QByteArray::number(type) + '}';
        if (!input.contains(placeholder))
            continue;
        SignupSession session;
        session.type = type;
        session.language = Language;
        session.login = QStringLiteral("taken");
        session.domain =
            type == 1 ? mailBrand(Language).freeDomain : mailBrand(Language).premiumDomain;
        session.reached = int(SignupHandler::steps(type).size()) - 2;
        input.replace(placeholder, sessions.create(session));
    }
    HttpRequest request;
    const qsizetype lineEnd = input.indexOf('\n');
    const QByteArray line = input.left(lineEnd < 0 ? input.size() : lineEnd);
    request.body = lineEnd < 0 ? QByteArray() : input.mid(lineEnd + 1);
    const qsizetype space = line.indexOf(' ');
    request.method = line.left(space < 0 ? line.size() : space);
    request.target = space < 0 ? QByteArray() : line.mid(space + 1);
    const qsizetype mark = request.target.indexOf('?');
    request.path =
        QByteArray::fromPercentEncoding(mark < 0 ? request.target : request.target.left(mark));
    request.query = mark < 0 ? QByteArray() : request.target.mid(mark + 1);
    return request;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SignupSessions sessions;
    const SignupHandler handler(accounts(), sessions);
    const HttpRequest request =
        requestOf(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), sessions);
    const HttpResponse response = handler.handle(request, Language);
    for (const auto& [name, value] : response.headers)
        zrv::fuzz::require(!value.contains('\r') && !value.contains('\n'),
                           "no line break in a header");
    zrv::fuzz::require(!response.contentType.startsWith("text/html") ||
                           !response.body.contains(Marker),
                       "request text in a page is escaped");
    return 0;
}
