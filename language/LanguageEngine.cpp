#include "LanguageEngine.h"

#include "EngineErrors.h"
#include "FormTranslator.h"
#include "LanguageTable.h"
#include "machine/Machine.h"
#include "net/HttpRequest.h"
#include "ui/MessageBox.h"
#include "xml/XmlDocument.h"

namespace zrv {
namespace {

const QString FileName = QStringLiteral("outlookIntegration.xml");

std::filesystem::path dictionaryFile(const QString& path)
{
    const QString file = path + FileName;
    if (file.startsWith(QLatin1Char('/')))
        return file.toStdString();
    return Machine::current().mapPath(file);
}

void showStatusMessage(int status)
{
    const QString title = QStringLiteral("Zorva Integration");
    switch (status) {
    case 201:
    case 207:
        return;
    case 401:
        msgBox(QStringLiteral("mauvaise indentification"), MsgBox::OkOnly, title,
               QStringLiteral("LanguageEngine.status401"));
        return;
    case 404:
        msgBox(QStringLiteral("page introuvable"), MsgBox::OkOnly, title,
               QStringLiteral("LanguageEngine.status404"));
        return;
    default:
        msgBox(QStringLiteral("Serveur en maintenance"), MsgBox::OkOnly, title,
               QStringLiteral("LanguageEngine.status"));
        return;
    }
}

} // namespace

LanguageEngine::LanguageEngine() = default;
LanguageEngine::~LanguageEngine() = default;

XmlDocument& LanguageEngine::createDocument()
{
    m_index = DictionaryIndex();
    m_document = std::make_unique<XmlDocument>();
    m_document->setAsync(false);
    m_document->setValidateOnParse(false);
    m_document->setResolveExternals(false);
    m_document->setPreserveWhiteSpace(true);
    return *m_document;
}

void LanguageEngine::indexDocument()
{
    for (const XmlNode& entry : m_document->selectNodes(QStringLiteral("//outlookIntegration/*")))
        m_index.add(entry.localName(), entry.text());
}

const XmlDocument& LanguageEngine::requireDocument() const
{
    if (!m_document)
        throw EngineError::objectNotSet();
    return *m_document;
}

void LanguageEngine::initLanguageFromHD(const QString& path)
{
    m_currentLanguage = QStringLiteral("english");
    XmlDocument& doc = createDocument();
    bool loaded = false;
    try {
        loaded = doc.load(dictionaryFile(path));
    } catch (const PathError&) {
        // A folder outside the machine holds no dictionary: the same as a missing file.
    }
    if (loaded)
        indexDocument();
    else
        msgBox(QStringLiteral("Failed to load language file. >-< ") + path, MsgBox::OkOnly,
               componentName(), QStringLiteral("LanguageEngine.fileFailed"));
}

void LanguageEngine::translateForm(IDispatch* aForm) const
{
    zrv::translateForm(aForm, [this](const QString& key) { return getWord(key); });
}

void LanguageEngine::initLanguageFromHTTP(const QString& location)
{
    XmlDocument& doc = createDocument();
    const QString text = getLanguageFileFromHTTP(location);
    if (doc.loadXML(text))
        indexDocument();
    else
        msgBox(QStringLiteral("Failed to load language file."), MsgBox::OkOnly, componentName(),
               QStringLiteral("LanguageEngine.downloadFailed"));
}

QString LanguageEngine::getLanguageFileFromHTTP(const QString& location)
{
    QString reason;
    try {
        HttpRequest request;
        request.open(QStringLiteral("GET"), location + FileName, false);
        request.send();
        const int status = request.status();
        if (status == 200)
            return request.responseText();
        showStatusMessage(status);
        reason = QStringLiteral("HTTP status %1").arg(status);
    } catch (const std::exception& error) {
        reason = QString::fromStdString(error.what());
    }
    msgBox(QStringLiteral("Probleme de connexion"), MsgBox::OkOnly, componentName(),
           QStringLiteral("LanguageEngine.connection"));
    throw EngineError::raise(EngineError::DownloadFailure,
                             QStringLiteral("Probleme de connexion: ") + reason);
}

void LanguageEngine::saveLanguage() const
{
    const XmlDocument& doc = requireDocument();
    const Machine& machine = Machine::current();
    const QString file = machine.specialFolder(37) + QStringLiteral("\\outlookIntegration.XML");
    try {
        doc.save(machine.mapPath(file));
    } catch (const PathError& error) {
        throw EngineError::raise(EngineError::PathNotFound, QString::fromStdString(error.what()));
    }
}

QString LanguageEngine::getWord(const QString& nameWord) const
{
    requireDocument();
    try {
        return m_index.word(nameWord);
    } catch (const ComError& error) {
        // Of the many texts a caller looks up, the error names the one that is wrong.
        throw ComError(
            error.number(), error.source(),
            QStringLiteral("%1 in the text of \"%2\"").arg(error.description(), nameWord));
    }
}

std::optional<QStringList> LanguageEngine::getlstLanguages() const
{
    if (!m_document)
        return std::nullopt;
    QStringList languages;
    for (const XmlNode& language : m_document->selectNodes(QStringLiteral("//languages/*")))
        languages.append(language.localName());
    return languages;
}

bool LanguageEngine::SetLanguage(QString& aLanguage)
{
    const QString wanted = aLanguage.toUpper();
    for (const QString& language : getlstLanguages().value_or(QStringList())) {
        if (language.toUpper() == wanted) {
            m_currentLanguage = wanted;
            return true;
        }
    }
    aLanguage = QStringLiteral("english");
    return false;
}

QString LanguageEngine::getLanguageById(QString& langId) const
{
    return languageById(langId);
}

QString LanguageEngine::getLocalDefaultLanguage() const
{
    return localDefaultLanguage(Machine::current().defaultLanguageId());
}

} // namespace zrv
