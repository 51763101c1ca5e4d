#pragma once

#include "config/InstallTarget.h"
#include "config/WizardLanguage.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

namespace zrv {
class WebBrowser;
}

namespace zrv::setup {

// The protocol between the wizard and the service's web sign-up: starts the sign-up of
// a registration type, reads the hidden fields every sign-up page carries, runs the
// page's submit script, recognises error pages and captures the new account's
// password and address. The browser answers asynchronously, so every read takes a
// callback that runs once the value has been taken.
class StepsManager : public QObject
{
    Q_OBJECT

public:
    // Registration types.
    enum Type : qint16 { Free = 1, Max = 2, Personal = 3, TrialMax = 4 };

    // Sent with the first page of every sign-up.
    static const QString NoCacheHeaders;

    QString Password;
    QString email;
    bool ButtonBack = false;
    bool ButtonNext = false;
    float totalSteps = 0;

    // The sign-up of the language, on the service of the install target.
    StepsManager(const WizardLanguage& words, const InstallTarget& target)
        : m_words(words), m_target(target)
    {
    }

    // The start URL of a registration type; empty for an unknown type.
    QString registrationUrl(qint16 type) const;

    void initialize(WebBrowser* browser);
    // 1 to 4 start that sign-up; any other type does nothing.
    void goRegistration(qint16 type);
    void goFreeRegistration();
    void goFreeMax();
    void goFreePersonal();
    void goTrialMax();

    // Reads the current page's hidden fields; a missing or unreadable field keeps its
    // member's value.
    void pageAnalyzer(std::function<void()> done);
    float getSteps() const { return currentStep; }
    qint16 getTypeRegistration() const { return typeRegistration; }
    // True when the current location is one of the service's error pages.
    bool isPageError();
    // Runs the page's submit script in the page; false when it failed.
    void NextStep(std::function<void(bool succeeded)> done);
    // Captures the password from the current page; the answer is the last value taken,
    // empty on failure.
    void setPassword(std::function<void(const QString&)> done);
    QString GetPassword() const { return Password; }
    // Captures the new address from the current page's text.
    void setEmaill(std::function<void(const QString&)> done);
    QString getEmail() const;

private:
    void start(qint16 type);

    float currentStep = 0;
    qint16 typeRegistration = 0;
    bool pageError = false;
    QPointer<WebBrowser> oWebBrowser;
    QString submitCode;
    const WizardLanguage& m_words;
    const InstallTarget& m_target;
};

} // namespace zrv::setup
