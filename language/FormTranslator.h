#pragma once

#include "com/ComInterfaces.h"

#include <QString>
#include <functional>

namespace zrv {

using WordLookup = std::function<QString(const QString& key)>;

// translateForm: every label and button of a form, skinned or standard, gets the text
// that getWord gives for its name, empty ones included. The form is an automation
// object wrapping a Qt widget. The first failure stops the walk and is thrown:
// controls before it keep their new texts, those after it their old ones.
void translateForm(IDispatch* aForm, const WordLookup& getWord);

} // namespace zrv
