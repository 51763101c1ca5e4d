#pragma once

#include "config/StepEnd.h"

#include <QString>

namespace zrv::setup {

// The dictionary location the descriptor gives for a language and release type.
struct LanguageFileLocation
{
    QString location; // empty when the descriptor could not be read
    StepEnd end = StepEnd::GoOn;
};

// Reads the "location" of the first entry under //setup/LANGUAGE/TYPE/languageFile.
// A descriptor that is not XML (or an empty 201/207 answer) shows "Failed to load
// descriptor file." and gives no location; no answer, an unworded status message or
// no such entry shows "language failure" and asks for the end of the program.
// page names the asking page in the ids of the messages.
LanguageFileLocation getLanguageFileLocation(const QString& descriptorUrl, const QString& language,
                                             const QString& releaseType, const QString& page);

// Saves at localPath (a path of the machine) the copy of the descriptor that this
// installation keeps: <setup><LANGUAGE> and, of the first two release elements of the
// wizard's language, the one named exactly as its typeVersion. A descriptor that is
// not XML shows "Failed to load descriptor file." and saves nothing; no answer, fewer
// than two release elements or a failed save shows "Release File  failure" and asks
// for the end of the program.
StepEnd saveSetupDescriptor(const QString& descriptorUrl, const QString& localPath,
                            const QString& page);

} // namespace zrv::setup
