/*
 * Renders a SignupPage into UTF-8 HTML in two template passes. The content template is filled with
 * the page's values plus the brand's mail and product names. The layout frame then receives that
 * filled content, the title, the hidden fields that steer the setup program's buttons and an error
 * paragraph when there is one.
 */
#include "SignupPage.h"

#include "HtmlTemplate.h"

namespace zrv::service {

namespace {

QString hiddenField(const QString& name, const QString& value)
{
    // Each field gets the same name and id; only the value is escaped, so names must stay fixed
    // literals like the ones passed in render.
    return QStringLiteral("<input type=\"hidden\" name=\"%1\" id=\"%1\" value=\"%2\">\n")
        .arg(name, HtmlTemplate::escape(value));
}

QString flag(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

QByteArray SignupPage::render(const MailBrand& brand) const
{
    QHash<QString, QString> all = values;
    all.insert(QStringLiteral("mailName"), brand.mailName);
    all.insert(QStringLiteral("productName"), brand.productName);
    const QString fields = hiddenField(QStringLiteral("submitCode"), QLatin1String(SubmitCode)) +
                           hiddenField(QStringLiteral("totalSteps"), totalSteps) +
                           hiddenField(QStringLiteral("scrollbar"), QStringLiteral("no")) +
                           hiddenField(QStringLiteral("currentStep"), currentStep) +
                           hiddenField(QStringLiteral("ButtonBack"), flag(backButton)) +
                           hiddenField(QStringLiteral("ButtonNext"), flag(nextButton));
    QHash<QString, QString> frame = all;
    frame.insert(QStringLiteral("title"), title);
    // The content is filled first, with the same values the frame gets, so its placeholders can
    // use the brand names too.
    frame.insert(QStringLiteral("content"), HtmlTemplate::fill(content, all));
    frame.insert(QStringLiteral("fields"), fields);
    // Without an error the "error" key is left out of the frame entirely rather than set to an
    // empty paragraph.
    if (!error.isEmpty())
        frame.insert(QStringLiteral("error"),
                     QStringLiteral("<p class=\"error\">%1</p>").arg(HtmlTemplate::escape(error)));
    return HtmlTemplate::fill(QStringLiteral("layout.html"), frame).toUtf8();
}

} // namespace zrv::service
