#pragma once

// A dictionary service for the wizard state: answers getWord by name from a table, as
// the language engine does (the empty string for a key it does not know).

#include "com/DispatchImpl.h"
#include "config/WizardState.h"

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
// the wizard state for the life of the object; the state has no dictionary after it.
class LoadedDictionary
{
public:
    LoadedDictionary()
    {
        QHash<QString, QString> words;
        for (const char* key : {"SysTrayAppTitle", "msgBoxServerNotFound", "msgBoxFileNotFound",
                                "msgBoxAccountNotFound", "connectionFailed"})
            words.insert(QString::fromLatin1(key), QStringLiteral("[%1]").arg(QString::fromLatin1(key)));
        setup::WizardState::instance().languageEngine = ComPtr<IDispatch>(TestDictionary::create(words));
    }
    ~LoadedDictionary() { setup::WizardState::instance().languageEngine.reset(); }
    LoadedDictionary(const LoadedDictionary&) = delete;
    LoadedDictionary& operator=(const LoadedDictionary&) = delete;
};

} // namespace zrv::test
