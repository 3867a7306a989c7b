#pragma once
// The programs the game starts (the help's browser and the photo viewer through xdg-open, the
// file manager, the sound settings) run under their own names in the desktop's mixer: they get
// the game's environment without the variables that name the game's sound streams
// (NameSoundStreamsInEnvironment), which they would otherwise inherit.
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace pumo {

// The process's environment less the variables the game set to name its sound streams; a
// variable the player had set before the game started is kept.
QProcessEnvironment ChildEnvironment();

// Starts `program` with `arguments`, detached, without a shell, in ChildEnvironment. False when
// it did not start (not found, not executable).
bool StartChildProgram(const QString& program, const QStringList& arguments);

}  // namespace pumo
