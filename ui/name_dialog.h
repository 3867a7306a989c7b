#pragma once
// The name dialog of a new pet.
//
// The name is kept in Shift-JIS, at most 16 bytes. A character Shift-JIS cannot hold is
// refused and the part of a typed or pasted text past 16 bytes is cut; either way the player
// is told so on a hint line under the edit box, so nothing vanishes silently.
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <string>

namespace pumo {

// What the edit box keeps of an edit: `typed` is the box's text after the edit, `typedCursor`
// the cursor there, `lastGood` the text kept before it. Characters Shift-JIS cannot hold are
// left out (the first one is named in `refused`); a text still over the byte limit loses
// characters just before the cursor, where they were typed or pasted, and when that cannot
// bring it within the limit the edit is undone to `lastGood`. `cursor` is where the cursor
// goes in `text`, between 0 and its length.
struct FittedName {
  QString text;
  int cursor = 0;
  QString refused;
  bool overflow = false;
};
FittedName FitPetName(const QString& typed, int typedCursor, const QString& lastGood, int maxBytes);

class NameDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kMaxNameBytes = 16;  // in code page 932
  // Size of the dialog while no hint shows; a hint adds its own height below the edit box.
  static constexpr int kWidth = 197, kHeight = 95;
  explicit NameDialog(QWidget* parent = nullptr);
  // The chosen name, valid after the dialog has closed (however it was closed).
  QString petName;

  QLabel* promptLabel;
  QLineEdit* nameEdit;
  QPushButton* okButton;
  // Why the last edit was not taken as typed: "「ë」は名前に使えません" for a refused
  // character (the first one, when several came at once), an overflow notice for a name cut
  // at 16 bytes. Hidden while the last edit was taken as typed. Plain text.
  QLabel* hintLabel;

  // OK, Enter and the close box keep what was typed; an empty box gives the default name.
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;
  // The dialog has no Cancel button, so Escape does nothing.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void NameEdited(const QString& text);
  // Shows the hint line (growing the dialog by its height), or hides it for an empty text.
  void ShowHint(const QString& hint);
  QString lastGood_;
};

// Shows the dialog modally and returns the name as UTF-8.
std::string AskPetName();

}  // namespace pumo
