#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <functional>

namespace zrv {

// The user's home folder, kept apart from the HOME of this process: a library that keeps
// files below HOME and offers no other setting (the browser engine's certificate store)
// is given a folder of the program's own, and the rest of the program, the programs it
// starts among it, still meet the user's.

// Points this process's HOME at folder; the first call keeps the user's.
void pointHomeAt(const QString& folder);

// The user's home folder as QDir::homePath() gave it before HOME was pointed elsewhere.
QString userHomePath();

// The environment with the user's HOME, for a program this process starts.
QProcessEnvironment withUserHome(QProcessEnvironment environment);

// Runs start with the user's HOME in this process's environment, for a start that takes
// its environment from the process and cannot be given another.
void runWithUserHome(const std::function<void()>& start);

} // namespace zrv
