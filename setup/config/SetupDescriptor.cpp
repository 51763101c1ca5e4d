#include "config/SetupDescriptor.h"

#include "config/RemoteText.h"
#include "config/WizardState.h"
#include "machine/Machine.h"
#include "ui/MessageBox.h"
#include "xml/XmlDocument.h"

#include <stdexcept>

namespace zrv::setup {
namespace {

const QString ProductTitle = QStringLiteral("Zorva Inside");

enum class DescriptorLoad { Loaded, NotXml, NoAnswer };

DescriptorLoad loadDescriptor(XmlDocument& document, const QString& url, const QString& page)
{
    const FetchedText fetched = fetchText(url, page);
    if (fetched.failed)
        return DescriptorLoad::NoAnswer;
    if (document.loadXML(fetched.text))
        return DescriptorLoad::Loaded;
    // The program's own title: an empty one.
    msgBox(QStringLiteral("Failed to load descriptor file."), MsgBox::OkOnly, QString(),
           page + QStringLiteral(".descriptorNotLoaded"));
    return DescriptorLoad::NotXml;
}

StepEnd endWith(const QString& message, const QString& purpose, const QString& page)
{
    msgBox(message, MsgBox::OkOnly, ProductTitle, page + u'.' + purpose);
    return StepEnd::EndProgram;
}

// The first selected entry's location; throws when the descriptor has no such entry.
QString locationIn(const XmlDocument& descriptor, const QString& language, const QString& releaseType)
{
    const XmlNode entry = descriptor.selectSingleNode(
        QStringLiteral("//setup/%1/%2/languageFile/*").arg(language, releaseType));
    if (!entry)
        throw std::runtime_error("the descriptor has no dictionary entry for this language and type");
    return entry.attribute(QStringLiteral("location"));
}

// The text of the local copy; throws when the language has fewer than two release elements.
QString localCopyText(const XmlDocument& descriptor, const QString& language, const QString& releaseType)
{
    const XmlNodeList releases = descriptor.selectNodes(QStringLiteral("//setup/%1/*").arg(language));
    if (releases.size() < 2)
        throw std::runtime_error("the language has fewer than two release elements");
    QString text = QStringLiteral("<setup><%1>").arg(language);
    for (const XmlNode& release : releases.first(2))
        if (release.nodeName() == releaseType)
            text += release.xml();
    return text + QStringLiteral("</%1></setup>").arg(language);
}

void saveLocalCopy(XmlDocument& document, const QString& language, const QString& releaseType,
                   const QString& localPath)
{
    if (!document.loadXML(localCopyText(document, language, releaseType)))
        throw std::runtime_error("the local copy does not parse");
    document.save(Machine::current().mapPath(localPath));
}

} // namespace

LanguageFileLocation getLanguageFileLocation(const QString& descriptorUrl, const QString& language,
                                             const QString& releaseType, const QString& page)
{
    XmlDocument descriptor;
    const DescriptorLoad load = loadDescriptor(descriptor, descriptorUrl, page);
    if (load == DescriptorLoad::NotXml)
        return {};
    if (load == DescriptorLoad::Loaded) {
        try {
            return {locationIn(descriptor, language, releaseType)};
        } catch (const std::exception& error) {
            trace(QStringLiteral("no dictionary location: %1").arg(QString::fromUtf8(error.what())));
        }
    }
    return {{}, endWith(QStringLiteral("language failure"), QStringLiteral("languageFailure"), page)};
}

StepEnd saveSetupDescriptor(const QString& descriptorUrl, const QString& localPath, const QString& page)
{
    const WizardState& state = WizardState::instance();
    XmlDocument document;
    const DescriptorLoad load = loadDescriptor(document, descriptorUrl, page);
    if (load == DescriptorLoad::NotXml)
        return StepEnd::GoOn;
    if (load == DescriptorLoad::Loaded) {
        try {
            saveLocalCopy(document, state.language, state.typeVersion, localPath);
            return StepEnd::GoOn;
        } catch (const std::exception& error) {
            trace(QStringLiteral("no local descriptor copy: %1").arg(QString::fromUtf8(error.what())));
        }
    }
    return endWith(QStringLiteral("Release File  failure"), QStringLiteral("releaseFileFailure"), page);
}

} // namespace zrv::setup
