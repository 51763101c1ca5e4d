#pragma once

// A dictionary service for the back end's tests: getWord answers from a table, an
// unknown key with the empty text, as the language engine does.

#include "com/DispatchImpl.h"

#include <QMap>

namespace zrv::test {

class DictionaryStandIn final : public DispatchImpl<DictionaryStandIn>
{
public:
    explicit DictionaryStandIn(QMap<QString, QString> words) : m_words(std::move(words)) {}

    static const DispatchTable& dispatchTable()
    {
        static const DispatchTableOf<DictionaryStandIn> table{
            {QStringLiteral("getWord"), 1, Method | PropertyGet, 1,
             [](DictionaryStandIn& self, DispatchArguments& args) {
                 return QVariant(self.m_words.value(args.string(0)));
             }},
        };
        return table;
    }

private:
    QMap<QString, QString> m_words;
};

} // namespace zrv::test
