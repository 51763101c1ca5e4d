#pragma once

#include "DictionaryIndex.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace zrv {

struct IDispatch;
class XmlDocument;

// The dictionary service: one loaded dictionary of one language, answering its texts
// by key. Failures the operations do not handle themselves throw ComError.
class LanguageEngine
{
public:
    LanguageEngine();
    ~LanguageEngine();
    LanguageEngine(const LanguageEngine&) = delete;
    LanguageEngine& operator=(const LanguageEngine&) = delete;

    // Loads path + "outlookIntegration.xml": path is a Windows folder of the machine
    // ending with "\" (or a host folder ending with "/").
    void initLanguageFromHD(const QString& path);
    // Gives the labels and buttons of a form (an automation object) their texts.
    void translateForm(IDispatch* aForm) const;
    // Loads location + "outlookIntegration.xml" over HTTP.
    void initLanguageFromHTTP(const QString& location);
    QString getLanguageFileFromHTTP(const QString& location);
    // Writes the dictionary into the machine's system folder.
    void saveLanguage() const;

    // Throws ComError naming nameWord when its text holds a bad character reference.
    QString getWord(const QString& nameWord) const;
    // None when no dictionary was loaded.
    std::optional<QStringList> getlstLanguages() const;
    // Selects a language of the dictionary; sets aLanguage to "english" when absent.
    bool SetLanguage(QString& aLanguage);
    QString getCurrentLanguage() const { return m_currentLanguage; }

    QString getLanguageById(QString& langId) const;
    QString getLocalDefaultLanguage() const;

private:
    XmlDocument& createDocument();
    void indexDocument();
    const XmlDocument& requireDocument() const;

    QString m_currentLanguage;
    std::unique_ptr<XmlDocument> m_document;
    DictionaryIndex m_index;
};

} // namespace zrv
