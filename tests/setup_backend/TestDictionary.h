#pragma once

// A dictionary service for the wizard's language: answers getWord by name from a table, as
// the language engine does (the empty string for a key it does not know).

#include "com/DispatchImpl.h"
#include "config/WizardLanguage.h"

#include <QHash>

namespace zrv::test {

class TestDictionary : public DispatchImpl<TestDictionary>
{
public:
    explicit TestDictionary(QHash<QString, QString> words) : m_words(std::move(words)) {}

    static const DispatchTable& dispatchTable()
    {
        static const DispatchTableOf<TestDictionary> table{
            DispatchMember<TestDictionary>{QStringLiteral("getWord"), 1, Method | PropertyGet, 1,
                                           [](TestDictionary& d, DispatchArguments& a) {
                                               return QVariant(d.m_words.value(a.string(0)));
                                           }},
        };
        return table;
    }

private:
    QHash<QString, QString> m_words;
};

// The words the back end's messages use, each its own key in brackets, loaded into
// a language for the life of the object.
class LoadedDictionary
{
public:
    LoadedDictionary()
    {
        QHash<QString, QString> table;
        for (const char* key : {"SysTrayAppTitle", "msgBoxServerNotFound", "msgBoxFileNotFound",
                                "msgBoxAccountNotFound", "connectionFailed"})
            table.insert(QString::fromLatin1(key),
                         QStringLiteral("[%1]").arg(QString::fromLatin1(key)));
        words.languageEngine = ComPtr<IDispatch>(TestDictionary::create(table));
    }
    LoadedDictionary(const LoadedDictionary&) = delete;
    LoadedDictionary& operator=(const LoadedDictionary&) = delete;

    setup::WizardLanguage words;
};

} // namespace zrv::test
