// Children of the game start from a copy of its environment with the stream names taken out; the
// game's own environment is never changed once threads run.
#include "ui/child_program.h"

#include <QProcess>

#include "audio/portaudio_input.h"

namespace pumo {

QProcessEnvironment ChildEnvironment() {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const std::string& name : SoundStreamNameVariables())
    environment.remove(QString::fromStdString(name));
  return environment;
}

bool StartChildProgram(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.setProgram(program);
  process.setArguments(arguments);
  process.setProcessEnvironment(ChildEnvironment());
  return process.startDetached();
}

}  // namespace pumo
