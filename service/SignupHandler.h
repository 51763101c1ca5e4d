#pragma once

#include "AccountStore.h"
#include "HttpMessage.h"
#include "SignupPage.h"
#include "SignupSessions.h"

#include <QUrlQuery>

namespace zrv::service {

// The sign-up site of one language's domain: the offer comparison and the four
// sign-up flows (1 free, 2 Max, 3 Personal, 4 trial of Max). Each form is posted
// to step.jsp, which answers with a redirect to the next page (so that the
// browser's Back never posts a form again). Free: steps 1 (address), 2 (name),
// 3 (password, creates the account), 4 (the new address). Paid: 1, 2, 3 (offer),
// 3.1 (payment, or nothing for the trial), 3.2 (password, creates the account), 4.
class SignupHandler
{
public:
    SignupHandler(AccountStore& accounts, SignupSessions& sessions)
        : m_accounts(accounts), m_sessions(sessions)
    {
    }

    HttpResponse handle(const HttpRequest& request, const QString& language) const;

    static QStringList steps(int type);

private:
    HttpResponse startPage(int type, const QString& language, const QString& targetCode,
                           const QString& login, const QString& error) const;
    HttpResponse showStep(const QUrlQuery& query) const;
    HttpResponse submit(const QUrlQuery& form, const QString& language) const;
    HttpResponse submitAddress(const QUrlQuery& form, const QString& language) const;
    // Checks one step's fields into the session; returns an error text or nothing.
    QString takeStep(SignupSession& session, const QString& step, const QUrlQuery& form,
                     bool* taken) const;
    QString createAccount(SignupSession& session, const QUrlQuery& form, bool* taken) const;
    SignupPage stepPage(const SignupSession& session, const QString& step) const;

    AccountStore& m_accounts;
    SignupSessions& m_sessions;
};

} // namespace zrv::service
