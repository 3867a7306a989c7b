// The command line through QCommandLineParser, with the video file taken back from argv.
#include "ui/command_line.h"

#include <QCommandLineParser>
#include <QStringList>
#include <vector>

#include "base/identity.h"

namespace pumo {

namespace {

const char kProgram[] = "pumo";

CommandLine Misused(const QString& why) {
  CommandLine c;
  c.action = CommandLine::Action::Misused;
  c.text = std::string(kProgram) + ": " + why.toStdString() + "\nTry '" + kProgram +
           " --help' for more information.\n";
  return c;
}

// The indices of the positional arguments, read straight off argv by the rules the parser
// follows: none of our options takes a value, so every argument is either an option or one of
// these.
std::vector<int> PositionalIndices(int argc, const char* const* argv) {
  std::vector<int> found;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") found.push_back(i);
  }
  return found;
}

// An unknown option as the player typed it: Qt names it without its dashes ("bogus" for
// "--bogus", and each letter of "-platform" on its own), which reads as if something else had
// been typed.
QString AsTyped(const QString& name, const QStringList& arguments) {
  const QString longForm = "--" + name;
  for (const QString& a : arguments.mid(1)) {
    if (a == QLatin1String("--")) break;
    if (a == longForm || a.startsWith(longForm + '=')) return longForm;
    // Short options run together: the whole word that holds the letter.
    if (!a.startsWith(QLatin1String("--")) && a.startsWith('-') && a.contains(name)) return a;
  }
  return "-" + name;
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "A virtual pet that lives on your webcam picture. Carry food to it with your hand in\n"
      "front of the camera (or with the mouse), stroke it, talk to it and photograph it; its\n"
      "life goes on minute by minute, also while the game is closed."));
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("Show this help and quit."));
  const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                   QStringLiteral("Show the version and quit."));
  parser.addOption(help);
  parser.addOption(version);
  parser.addPositionalArgument(
      QStringLiteral("video-file"),
      QStringLiteral("A video to play over and over in place of the camera. A name that "
                     "begins with \"-\" goes after \"--\"."),
      QStringLiteral("[[--] video-file]"));

  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  if (arguments.isEmpty()) arguments << QString::fromLatin1(kProgram);
  // A mistake anywhere on the line is told first, as QCommandLineParser::process and getopt
  // do: "--versoin --help" would otherwise hide the typing mistake.
  if (!parser.parse(arguments)) {
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty())
      return Misused(
          QStringLiteral("Unknown option '%1'.").arg(AsTyped(unknown.front(), arguments)));
    return Misused(parser.errorText());
  }

  CommandLine c;
  if (parser.isSet(help)) {
    // The parser's usage line names the program by argv[0] only when an application object
    // exists, which it does not yet; ours names it as the player types it.
    QString text = parser.helpText();
    text.replace(0, text.indexOf(QLatin1Char('\n')),
                 QStringLiteral("Usage: %1 [options] [[--] video-file]").arg(kProgram));
    text += QStringLiteral(
        "\nThe pet is kept in $XDG_DATA_HOME/pumo/ and the settings in $XDG_CONFIG_HOME/pumo/\n"
        "(a copy run from its build folder keeps both beside itself); see pumo(6).\n");
    c.action = CommandLine::Action::Help;
    c.text = text.toStdString();
    return c;
  }
  if (parser.isSet(version)) {
    c.action = CommandLine::Action::Version;
    c.text = std::string(kProgram) + " " + kApplicationVersion + "\n";
    return c;
  }
  const std::vector<int> positional = PositionalIndices(argc, argv);
  if (positional.size() > 1) {
    return Misused(
        QStringLiteral("one video file at most, but %1 were given").arg(positional.size()));
  }
  if (!positional.empty()) c.videoFile = argv[positional.front()];
  return c;
}

}  // namespace pumo
