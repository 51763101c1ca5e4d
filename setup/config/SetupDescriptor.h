#pragma once

#include "config/Message.h"
#include "config/StepEnd.h"
#include "config/WizardLanguage.h"

#include <QString>

namespace zrv::setup {

// The dictionary location the descriptor gives for a language and release type.
struct LanguageFileLocation
{
    QString location; // empty when the descriptor could not be read
    StepEnd end = StepEnd::GoOn;
    Messages messages; // for the page to show, in order
};

// How saving the descriptor's copy ended.
struct DescriptorCopy
{
    StepEnd end = StepEnd::GoOn;
    Messages messages; // for the page to show, in order
};

// Reads the "location" of the first entry under //setup/LANGUAGE/TYPE/languageFile,
// LANGUAGE being that of words (whose dictionary words the server's status messages).
// A descriptor that is not XML (or an empty 201/207 answer) says "Failed to load
// descriptor file." and gives no location; no answer, an unworded status message or
// no such entry says "language failure" and asks for the end of the program; a server
// failure before any dictionary is loaded says so in the install's language instead.
// page names the asking page in the ids of the messages.
LanguageFileLocation getLanguageFileLocation(const QString& descriptorUrl,
                                             const WizardLanguage& words,
                                             const QString& releaseType, const QString& page);

// Saves at localPath (a path of the machine) the copy of the descriptor that this
// installation keeps: <setup><LANGUAGE> and, of the first two release elements of the
// language of words, the one named exactly as releaseType. A descriptor that is not
// XML says "Failed to load descriptor file." and saves nothing; no answer, fewer than
// two release elements or a failed save says "Release File  failure" and asks for the
// end of the program.
DescriptorCopy saveSetupDescriptor(const QString& descriptorUrl, const QString& localPath,
                                   const WizardLanguage& words, const QString& releaseType,
                                   const QString& page);

} // namespace zrv::setup
