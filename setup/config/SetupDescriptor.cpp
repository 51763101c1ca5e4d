/*
 * Fetches the release descriptor through fetchText, checks its signature against the service's
 * release key when one is set, and parses it. getLanguageFileLocation then reads a dictionary
 * location from the descriptor, while saveSetupDescriptor reduces it to one release and saves that
 * copy. Both sort the load into the same outcomes: a descriptor that is not XML keeps the wizard
 * going with a message, while a told end, a missing answer or a missing entry ends the program.
 * Every message goes back to the page in order.
 */
#include "config/SetupDescriptor.h"

#include "config/RemoteText.h"
#include "config/ServiceProfileSetting.h"
#include "crypto/ReleaseSignature.h"
#include "machine/Debug.h"
#include "machine/Machine.h"
#include "ui/MessageBox.h"
#include "xml/XmlDocument.h"

#include <stdexcept>

namespace zrv::setup {
namespace {

const QString ProductTitle = QStringLiteral("Zorva Inside");

// Ended: the user was told why the program ends (a descriptor that the release key does
// not prove, a server failure).
enum class DescriptorLoad { Loaded, NotXml, NoAnswer, Ended };

DescriptorLoad loadDescriptor(XmlDocument& document, const QString& url,
                              const WizardLanguage& words, const QString& page, Messages& messages)
{
    const FetchedText fetched = fetchText(url, words, page);
    // fetchText's messages are kept first, so they come before any message this function adds.
    messages += fetched.messages;
    if (fetched.serverFailure)
        return DescriptorLoad::Ended;
    if (fetched.failed)
        return DescriptorLoad::NoAnswer;
    // A descriptor that came must be the service's own before anything of it is read.
    const QByteArray key = serviceProfile().releaseKey();
    // With no release key, or with an empty body, the signature is not checked.
    if (!key.isEmpty() && !fetched.body.isEmpty()) {
        if (const QString refusal = ReleaseSignature::refusal(url, fetched.body, key);
            !refusal.isEmpty()) {
            trace(QStringLiteral("release descriptor refused: %1").arg(refusal));
            messages.append({page + QStringLiteral(".descriptorRefused"),
                             QStringLiteral("The release cannot be trusted: %1. Nothing was "
                                            "installed from it.")
                                 .arg(refusal),
                             MsgBox::OkOnly | MsgBox::Critical, ProductTitle});
            return DescriptorLoad::Ended;
        }
    }
    if (document.loadXML(fetched.text))
        return DescriptorLoad::Loaded;
    // The program's own title: an empty one.
    messages.append({page + QStringLiteral(".descriptorNotLoaded"),
                     QStringLiteral("Failed to load descriptor file."), MsgBox::OkOnly, QString()});
    return DescriptorLoad::NotXml;
}

// Adds the message under page + "." + purpose with the product's title, and always answers
// EndProgram, so callers can assign its result.
StepEnd endWith(const QString& message, const QString& purpose, const QString& page,
                Messages& messages)
{
    messages.append({page + u'.' + purpose, message, MsgBox::OkOnly, ProductTitle});
    return StepEnd::EndProgram;
}

// The first selected entry's location; throws when the descriptor has no such entry.
QString locationIn(const XmlDocument& descriptor, const QString& language,
                   const QString& releaseType)
{
    const XmlNode entry = descriptor.selectSingleNode(
        QStringLiteral("//setup/%1/%2/languageFile/*").arg(language, releaseType));
    if (!entry)
        throw std::runtime_error(
            "the descriptor has no dictionary entry for this language and type");
    return entry.attribute(QStringLiteral("location"));
}

// The text of the local copy; throws when the language has fewer than two release elements.
QString localCopyText(const XmlDocument& descriptor, const QString& language,
                      const QString& releaseType)
{
    const XmlNodeList releases =
        descriptor.selectNodes(QStringLiteral("//setup/%1/*").arg(language));
    if (releases.size() < 2)
        throw std::runtime_error("the language has fewer than two release elements");
    // Only the first two release elements are compared by name. With releases beta, release and
    // extra and releaseType "release", the copy is <setup><en>, then the release element's XML,
    // then </en></setup>. When neither of the two matches, the copy holds an empty language
    // element; when both match, both are kept.
    QString text = QStringLiteral("<setup><%1>").arg(language);
    for (const XmlNode& release : releases.first(2))
        if (release.nodeName() == releaseType)
            text += release.xml();
    return text + QStringLiteral("</%1></setup>").arg(language);
}

void saveLocalCopy(XmlDocument& document, const QString& language, const QString& releaseType,
                   const QString& localPath)
{
    // The copy's text is built from the fetched descriptor before loadXML replaces the document's
    // contents, so the saved file holds only the copy.
    if (!document.loadXML(localCopyText(document, language, releaseType)))
        throw std::runtime_error("the local copy does not parse");
    // localPath is mapped to the machine's own path before saving.
    document.save(Machine::current().mapPath(localPath));
}

} // namespace

LanguageFileLocation getLanguageFileLocation(const QString& descriptorUrl,
                                             const WizardLanguage& words,
                                             const QString& releaseType, const QString& page)
{
    LanguageFileLocation result;
    XmlDocument descriptor;
    const DescriptorLoad load =
        loadDescriptor(descriptor, descriptorUrl, words, page, result.messages);
    // A descriptor that is not XML ends nothing: location stays empty and end stays GoOn, with
    // only the parse message.
    if (load == DescriptorLoad::NotXml)
        return result;
    if (load == DescriptorLoad::Ended) {
        result.end = StepEnd::EndProgram;
        return result;
    }
    // NoAnswer skips this block and falls to the language failure below, as does a loaded
    // descriptor without the entry.
    if (load == DescriptorLoad::Loaded) {
        try {
            result.location = locationIn(descriptor, words.language, releaseType);
            return result;
        } catch (const std::exception& error) {
            trace(
                QStringLiteral("no dictionary location: %1").arg(QString::fromUtf8(error.what())));
        }
    }
    result.end = endWith(QStringLiteral("language failure"), QStringLiteral("languageFailure"),
                         page, result.messages);
    return result;
}

DescriptorCopy saveSetupDescriptor(const QString& descriptorUrl, const QString& localPath,
                                   const WizardLanguage& words, const QString& releaseType,
                                   const QString& page)
{
    DescriptorCopy result;
    XmlDocument document;
    const DescriptorLoad load =
        loadDescriptor(document, descriptorUrl, words, page, result.messages);
    if (load == DescriptorLoad::NotXml)
        return result;
    if (load == DescriptorLoad::Ended) {
        result.end = StepEnd::EndProgram;
        return result;
    }
    // As in getLanguageFileLocation, a missing answer or a failed copy falls through to the
    // release-file failure.
    if (load == DescriptorLoad::Loaded) {
        try {
            saveLocalCopy(document, words.language, releaseType, localPath);
            return result;
        } catch (const std::exception& error) {
            trace(QStringLiteral("no local descriptor copy: %1")
                      .arg(QString::fromUtf8(error.what())));
        }
    }
    result.end = endWith(QStringLiteral("Release File  failure"),
                         QStringLiteral("releaseFileFailure"), page, result.messages);
    return result;
}

} // namespace zrv::setup
