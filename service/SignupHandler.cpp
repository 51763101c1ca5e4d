/*
 * Runs a multi-page sign-up. Step 1 posts an address and creates a session; each later step is
 * shown by GET and submitted by POST, and the password step creates the account. Sessions are read
 * from the shared store and written back around each step. reached limits how far a visitor may
 * jump, and done pins a finished sign-up to its last page. Every accepted POST answers with a
 * redirect to a GET page, and a validation error stored in the session is shown once on that page.
 */
#include "SignupHandler.h"

#include "MailBrands.h"
#include "ServiceProfile.h"

#include <QRegularExpression>

namespace zrv::service {

namespace {

const QByteArray StepUrl = "/services/signup/step.jsp";

struct Offer
{
    const char* name;
    int payingOption;
};

// Type 1 is the free offer and also the default for unknown numbers; types 2 to 4 are the paid
// ones, and payingOption is what the created account receives.
Offer offerOf(int type)
{
    switch (type) {
    case 2:
        return {"Max", 1};
    case 3:
        return {"Personal", 2};
    case 4:
        return {"Max trial", 1};
    default:
        return {"Free", 0};
    }
}

QString field(const QUrlQuery& form, const char* name)
{
    return form.queryItemValue(QLatin1String(name), QUrl::FullyDecoded);
}

QUrlQuery formOf(const HttpRequest& request)
{
    // Form encoding writes blanks as "+", which QUrlQuery does not decode.
    QByteArray body = request.body;
    // Form encoding sends a literal plus as %2B, so only the blanks are changed here.
    body.replace('+', "%20");
    return QUrlQuery(QString::fromUtf8(body));
}

HttpResponse toStep(const SignupSession& session, const QString& step)
{
    // The session id goes into the URL unchanged, and step names are ASCII such as "3.1".
    return HttpResponse::redirect(StepUrl + "?sid=" + session.id + "&step=" + step.toLatin1());
}

HttpResponse forbidden(const QString& address)
{
    return HttpResponse::redirect("/services/signup/forbidden.jsp?address=" +
                                  QUrl::toPercentEncoding(address));
}

bool isName(const QString& text)
{
    // Requires a letter first, then up to 39 letters, blanks, dots, apostrophes or dashes, for 1
    // to 40 characters in all.
    static const QRegularExpression pattern(QStringLiteral("^[\\p{L}][\\p{L} .'-]{0,39}$"));
    return pattern.match(text).hasMatch();
}

bool isCardNumber(QString digits)
{
    digits.remove(QLatin1Char(' '));
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{12,19}$"));
    if (!pattern.match(digits).hasMatch())
        return false;
    // Luhn check from the rightmost digit: every second digit is doubled, less 9 when that exceeds
    // 9. For 4111111111111111, eight undoubled 1s give 8, seven doubled 1s give 14 and the doubled
    // 4 gives 8, so the sum is 30 and the number passes.
    int sum = 0;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        int digit = digits.at(digits.size() - 1 - i).digitValue();
        if (i % 2 == 1)
            digit = digit * 2 > 9 ? digit * 2 - 9 : digit * 2;
        sum += digit;
    }
    return sum % 10 == 0;
}

// A page of the offers' content, outside any sign-up.
HttpResponse contentPage(const QString& title, const QString& content, const MailBrand& brand)
{
    SignupPage page;
    page.title = title;
    page.content = content;
    return HttpResponse::html(200, page.render(brand));
}

QString finalStep(int type)
{
    // Type 1 has no payment step, so its password page is step 3; the other types put it at 3.2.
    return type == 1 ? QStringLiteral("3") : QStringLiteral("3.2");
}

} // namespace

QStringList SignupHandler::steps(int type)
{
    // Both flows end with "4", the done page; paid types add 3.1 and 3.2 before it.
    if (type == 1)
        return {"1", "2", "3", "4"};
    return {"1", "2", "3", "3.1", "3.2", "4"};
}

HttpResponse SignupHandler::handle(const HttpRequest& request, const QString& language) const
{
    const QUrlQuery query(QString::fromUtf8(request.query));
    const MailBrand& brand = mailBrand(language);
    // HEAD is handled exactly like GET here.
    const bool read = request.method == "GET" || request.method == "HEAD";
    if (!read && request.method != "POST") {
        HttpResponse response = HttpResponse::text(405, "Method not allowed");
        response.addHeader("Allow", "GET, HEAD, POST");
        return response;
    }
    if (read && request.path == "/services/content/packs.jsp")
        return contentPage(QStringLiteral("Choose your %1 offer").arg(brand.mailName),
                           QStringLiteral("offers.html"), brand);
    if (read && request.path == "/services/content/terms.jsp")
        return contentPage(QStringLiteral("Terms of the offers"), QStringLiteral("terms.html"),
                           brand);
    if (read && request.path == "/services/signup/freestep1.jsp")
        return startPage(1, language, field(query, "TARGETCODE"), {}, {});
    if (read && request.path == "/services/signup/premiumstep1.jsp") {
        // p values 1 to 3 map to types 2 to 4; toInt gives 0 for missing or non-numeric text,
        // which falls under the 404.
        const int offer = field(query, "p").toInt();
        if (offer < 1 || offer > 3)
            return HttpResponse::text(404, "No such offer");
        return startPage(offer + 1, language, field(query, "TARGETCODE"), {}, {});
    }
    if (read && request.path == StepUrl)
        return showStep(query);
    if (request.method == "POST" && request.path == StepUrl)
        return submit(formOf(request), language);
    if (read && request.path == "/services/signup/forbidden.jsp") {
        SignupPage page;
        page.title = QStringLiteral("This address is taken");
        page.content = QStringLiteral("forbidden.html");
        page.values.insert(QStringLiteral("address"), field(query, "address"));
        page.nextButton = false;
        return HttpResponse::html(200, page.render(brand));
    }
    return HttpResponse::text(404, "Not found");
}

HttpResponse SignupHandler::startPage(int type, const QString& language, const QString& targetCode,
                                      const QString& login, const QString& error) const
{
    const MailBrand& brand = mailBrand(language);
    SignupPage page;
    page.title = QStringLiteral("Choose your address");
    page.content = QStringLiteral("step-address.html");
    // The address form carries type and target code, so submitAddress can rebuild the same page
    // after an error.
    page.values = {{"type", QString::number(type)},
                   {"targetCode", targetCode},
                   {"login", login},
                   {"domain", type == 1 ? brand.freeDomain : brand.premiumDomain},
                   {"offer", QLatin1String(offerOf(type).name)}};
    page.error = error;
    return HttpResponse::html(200, page.render(brand));
}

SignupPage SignupHandler::stepPage(const SignupSession& session, const QString& step) const
{
    SignupPage page;
    page.currentStep = step;
    // The done page alone has no back button.
    page.backButton = step != QLatin1String("4");
    page.error = session.error;
    page.values = {{"sid", QString::fromLatin1(session.id)},
                   {"step", step},
                   {"address", session.address()},
                   {"firstName", session.firstName},
                   {"offer", QLatin1String(offerOf(session.type).name)}};
    if (step == QLatin1String("2")) {
        page.title = QStringLiteral("About you");
        page.content = QStringLiteral("step-name.html");
    } else if (step == finalStep(session.type)) {
        page.title = QStringLiteral("Choose your password");
        page.content = QStringLiteral("step-password.html");
        // The terms checkbox appears only for paid types, matching the check in createAccount.
        if (session.type != 1)
            page.values.insert(QStringLiteral("terms"),
                               QStringLiteral("<p><label><input type=\"checkbox\" name=\"terms\" "
                                              "value=\"yes\"> I accept the terms of the %1 "
                                              "offer.</label></p>")
                                   .arg(QLatin1String(offerOf(session.type).name)));
    } else if (step == QLatin1String("3")) {
        page.title = QStringLiteral("Your offer");
        page.content = QStringLiteral("step-offer.html");
    } else if (step == QLatin1String("3.1")) {
        page.title =
            session.type == 4 ? QStringLiteral("Your free trial") : QStringLiteral("Payment");
        page.content = session.type == 4 ? QStringLiteral("step-trial.html")
                                         : QStringLiteral("step-payment.html");
    } else {
        page.title = QStringLiteral("Your new address is ready");
        page.content = QStringLiteral("step-done.html");
    }
    return page;
}

HttpResponse SignupHandler::showStep(const QUrlQuery& query) const
{
    // A missing or unknown sid shows the expired page with status 404, in the default brand
    // because no language is known.
    std::optional<SignupSession> session = m_sessions.find(field(query, "sid").toLatin1());
    if (!session) {
        SignupPage page;
        page.title = QStringLiteral("This sign-up has expired");
        page.content = QStringLiteral("expired.html");
        page.nextButton = false;
        return HttpResponse::html(404, page.render(mailBrand({})));
    }
    const QStringList flow = steps(session->type);
    const QString step = field(query, "step");
    const qsizetype index = flow.indexOf(step);
    // A finished sign-up only ever shows its last page.
    if (session->done && step != flow.last())
        return toStep(*session, flow.last());
    // Unknown steps, and steps beyond reached, redirect to the furthest step reached; with reached
    // 1, a request for step 3 goes to flow[1], step "2".
    if (index < 0 || index > session->reached)
        return toStep(*session, flow.at(session->reached));
    // The page is rendered before the error is cleared, so the error shows exactly once; the
    // cleared session is then stored.
    const QByteArray page = stepPage(*session, step).render(mailBrand(session->language));
    if (!session->error.isEmpty()) {
        session->error.clear();
        m_sessions.update(*session);
    }
    return HttpResponse::html(200, page);
}

HttpResponse SignupHandler::submitAddress(const QUrlQuery& form, const QString& language) const
{
    // toInt gives 0 on bad input, which the range check refuses.
    const int type = field(form, "type").toInt();
    if (type < 1 || type > 4)
        return HttpResponse::text(400, "Unknown sign-up type");
    const QString targetCode = field(form, "TARGETCODE");
    const QString login = field(form, "login").trimmed().toLower();
    // A bad login shows the form again directly, with the typed text, instead of redirecting.
    if (login.size() < 3 || login.size() > 30 || !AccountStore::isValidLocalPart(login))
        return startPage(type, language, targetCode, login,
                         QStringLiteral("Please choose a name of 3 to 30 letters, digits, dots, "
                                        "dashes or underscores."));
    const MailBrand& brand = mailBrand(language);
    SignupSession session;
    session.type = type;
    session.language = brand.language;
    session.targetCode = targetCode;
    session.login = login;
    session.domain = type == 1 ? brand.freeDomain : brand.premiumDomain;
    // reached 1 opens step 2 (flow index 1) and nothing beyond it.
    session.reached = 1;
    // Checked before a session is created, so a taken address leaves no session behind.
    if (m_accounts.find(session.address()))
        return forbidden(session.address());
    session.id = m_sessions.create(session);
    return toStep(session, QStringLiteral("2"));
}

QString SignupHandler::createAccount(SignupSession& session, const QUrlQuery& form,
                                     bool* taken) const
{
    const QString password = field(form, "password");
    // The length is counted in UTF-16 code units.
    if (password.size() < 6 || password.size() > 35)
        return QStringLiteral("Your password needs 6 to 35 characters.");
    if (password != field(form, "password1"))
        return QStringLiteral("The two passwords differ. Please type the same password twice.");
    if (session.type != 1 && field(form, "terms") != QLatin1String("yes"))
        return QStringLiteral("Please accept the terms of the offer.");
    // Checked again because the address can be taken after step 1; taken tells submit to redirect
    // to the forbidden page.
    if (m_accounts.find(session.address())) {
        *taken = true;
        return QStringLiteral("taken");
    }
    // The country comes from the session's language, the paying option from the offer, and the
    // Base64 token flag is off.
    Account account{session.address(), ServiceProfile::countryOfLanguage(session.language),
                    offerOf(session.type).payingOption, false};
    QString error;
    QByteArray secret = password.toUtf8();
    const bool added = m_accounts.add(account, secret, &error);
    secret.fill('\0');
    if (!added)
        return error;
    // done is set only on success, so a failed add keeps the visitor on the password step with the
    // error.
    session.done = true;
    return {};
}

QString SignupHandler::takeStep(SignupSession& session, const QString& step, const QUrlQuery& form,
                                bool* taken) const
{
    // Tested first because for type 1 the final step is "3", which would otherwise take the
    // newsletter branch.
    if (step == finalStep(session.type))
        return createAccount(session, form, taken);
    if (step == QLatin1String("2")) {
        session.firstName = field(form, "firstname").trimmed();
        session.lastName = field(form, "lastname").trimmed();
        if (!isName(session.firstName) || !isName(session.lastName))
            return QStringLiteral("Please enter your first and last name.");
    } else if (step == QLatin1String("3")) {
        session.newsletter = field(form, "newsletter") == QLatin1String("yes");
    } else if (step == QLatin1String("3.1") && session.type != 4) {
        // The card is checked for form only and never kept.
        if (!isName(field(form, "cardholder").trimmed()) ||
            !isCardNumber(field(form, "cardnumber")))
            return QStringLiteral("Please check the card holder and the card number.");
    }
    // An empty string means the step passed.
    return {};
}

HttpResponse SignupHandler::submit(const QUrlQuery& form, const QString& language) const
{
    const QString step = field(form, "step");
    // Step 1 has no session yet, so it bypasses the lookup.
    if (step == QLatin1String("1"))
        return submitAddress(form, language);
    std::optional<SignupSession> session = m_sessions.find(field(form, "sid").toLatin1());
    // With no session, showStep finds none for the form's sid either and renders the expired page.
    if (!session)
        return showStep(form);
    const QStringList flow = steps(session->type);
    const qsizetype index = flow.indexOf(step);
    // Refuses unknown steps, index 0, steps not yet reached and the done page. For type 2 with
    // reached 2, a post for "3.1" (index 3) redirects to flow[2], step "3".
    if (session->done || index < 1 || index > session->reached || index == flow.size() - 1)
        return toStep(*session, flow.at(session->done ? flow.size() - 1 : session->reached));
    bool taken = false;
    session->error = takeStep(*session, step, form, &taken);
    if (taken) {
        // "taken" is only a marker from createAccount, so it is cleared before the session is
        // saved and never shown.
        session->error.clear();
        m_sessions.update(*session);
        return forbidden(session->address());
    }
    if (session->error.isEmpty())
        session->reached = qMax(session->reached, int(index) + 1);
    m_sessions.update(*session);
    // index is below the last position here, so index + 1 always exists; a failure returns to the
    // same step, where the stored error is shown.
    return toStep(*session, session->error.isEmpty() ? flow.at(index + 1) : step);
}

} // namespace zrv::service
