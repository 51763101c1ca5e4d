#pragma once

// What a page does with a back-end step's messages: it shows them, in order, so that
// a recorder of message boxes sees them as the user would.

#include "config/Message.h"
#include "config/WizardLanguage.h"
#include "ui/MessageBox.h"

namespace zrv::test {

template <class Result> Result shown(Result result)
{
    for (const setup::Message& message : result.messages)
        msgBox(message.text, message.style, message.title, message.id);
    return result;
}

// A language of that name without a dictionary, or with the engine of words.
inline setup::WizardLanguage languageNamed(const QString& name,
                                           const setup::WizardLanguage& words = {})
{
    setup::WizardLanguage language = words;
    language.language = name;
    return language;
}

} // namespace zrv::test
